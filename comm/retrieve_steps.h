#pragma once
// Retrieving a preset from the processor: on line on the first identified port when off line,
// the versions compared, the DSP table asked for (C4 40 01 p) and then the MCU table
// (C4 40 00 p), the open design rebuilt from them through the link's design port, then on
// line for operation. Every wait is bounded by ticks of the link's ReStore_Timer (500 ms):
// kRetrieveLinkTicks for the link and the versions, kRetrieveTableTicks for each table.
// "Retrieve all presets" runs one retrieve per preset slot from the current one
// (Preset_All_Timer, 1000 ms), off line between them, and holds the port from its start to its
// last retrieve's end. Both start only while no other operation holds the port (PortUse).
//
// A model of the link layer: it owns its two timers, on the link's clock (tests tick them), and
// reports log lines, messages and requests to other windows by signals.
#include "comm/link_errors.h"
#include "comm/link_state.h"
#include "comm/port_use.h"

#include <QObject>
#include <QString>

class ClientLink;
class DesignSync;
class LinkDiagnostics;
class LinkSession;
class OpenDesignLink;
class PortScanner;

namespace platform {
class ClockTimer;
} // namespace platform

constexpr int kRetrieveLinkTicks = 10;   // 5 s
constexpr int kRetrieveTableTicks = 15;  // 7.5 s, and a streaming table's time on the line
constexpr int kRetrieveStepMs = 500;     // ReStore_Timer
constexpr int kPresetAllStepMs = 1000;   // Preset_All_Timer

class RetrieveSteps : public QObject {
    Q_OBJECT
public:
    // The link outlives the model; it uses the link's synchronisation (versions, uploaded
    // tables), the design's side (rebuild, preset slot), the port list and the upload lamps.
    explicit RetrieveSteps(LinkSession& link, QObject* parent = nullptr);
    ~RetrieveSteps() override;

    // "Retrieve preset": the link busy with the rebuild, the save question asked, the retrieve
    // started with its timer. Refused (port_in_use) while another operation holds the
    // port or a retrieve runs.
    void retrieve_one();
    // "Retrieve all presets" (after the user's Yes): from the current slot through the others.
    // Refused while another operation holds the port; it waits for an MCU update that runs.
    void retrieve_all(int current_slot);
    // From "Retrieve all presets" until its last retrieve ended.
    bool retrieve_all_running() const;
    // TCOM_Form::start_retrieve: on line (or the first identified port opened), the versions
    // asked for, the retrieve marks set. The caller starts ReStore_Timer.
    void start_retrieve();
    void ReStore_TimerTimer();
    void Preset_All_TimerTimer();

    bool running() const;

    // The preset slot (0..2) of the retrieve that runs for "Retrieve all presets"; -1 when
    // none does.
    int retrieve_all_slot() const;
    // A box about a preset's retrieve waits for the user's answer: the next preset of
    // "Retrieve all presets" does not begin before every box held so is answered (released).
    void hold_next_preset() { ++unanswered_boxes_; }
    void release_next_preset();

    // Fields of the sequence, by their names.
    int32_t retrieve_ticks = 0;
    uint8_t retrieve_done = 0;
    uint8_t retrieve_requested = 0;
    uint8_t retrieve_dsp_done = 0;
    uint8_t retrieve_mcu_done = 0;
    int all_presets_slot = 0;
    int all_presets_start_slot = 0;

    // The retrieve's steps and the pause between the presets of "Retrieve all presets".
    platform::ClockTimer* ReStore_Timer;
    platform::ClockTimer* Preset_All_Timer;

signals:
    // A line of the "System Status" log.
    void status_line(const QString& text, int colour);
    // A message for a box (shown once the tick has returned).
    void error(LinkError code, const QString& detail = QString());
    // Refused while another operation holds the port (the window words it).
    void port_in_use(const port_refusal_s& refusal);
    void sample_rate_enabled(bool on);
    // The rebuilt design is on line: panels to control mode, the mode window's "Control".
    void operation_started();
    // The main window's Yes/No question about saving the open design.
    void save_question();
    // "Retrieve all presets" moves the program to this preset slot.
    void preset_select_requested(int slot);

private:
    bool retrieve_all_active_ = false; // the all-presets run goes on (from its first preset to its last)
    QString identified_port() const;
    // Ticks a table may take from its request: longer while a long table streams.
    int table_wait_ticks() const;
    // The end of a retrieve that did not get both tables in.
    void end_failed(const QString& log_line);
    void clear_marks();
    void rebuild();

    ClientLink& link_;
    DesignSync& sync_;
    OpenDesignLink& design_;
    PortScanner& ports_;
    LinkDiagnostics& lamps_;
    // The retrieve failed (a table did not come, the processor holds no preset): the link
    // goes off line at its end. Cleared by the return to off line.
    bool failed_ = false;
    bool run_of_retrieve_all_ = false; // the retrieve is one of "Retrieve all presets"
    int unanswered_boxes_ = 0;         // boxes that hold the next preset back
};
