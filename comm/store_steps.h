#pragma once
// The steps of "Store to processor": compile check, communication check (the link opened on
// the first identified port when off line, then the version words compared), "Store to DSP"
// and "Store to MCU" (the link's table store sends the tables and follows the processor's
// answers), then a short pause before the panels go into control mode. Every step that waits
// is bounded: the link and the versions by kStoreLinkTicks ticks of Timer1, each table by the
// table store's answer time-out. "Store all presets" runs one store per preset slot, starting
// with the current one, off line between them; it holds the port from its start to its last
// run's end, and a preset that is not stored ends it there. A store and "Store all presets"
// start only while no other operation holds the port (PortUse).
//
// The model holds the texts the window shows (caption, the four status texts, the details
// lines) and reports every change by a signal; the window shows them and asks the questions
// it is told to. Timer handlers call Timer1Timer() and AllStoreTimerTimer(), which tests call
// through the link's manual clock.
#include "comm/link_errors.h"
#include "comm/link_state.h"
#include "comm/port_use.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class ClientLink;
class DesignSync;
class LinkSession;
class OpenDesignLink;
class PortScanner;
class TableStore;

namespace platform {
class ClockTimer;
}

enum class StoreRow { Compile, Communication, Dsp, Mcu };
constexpr int kStoreRows = 4;

constexpr int kStoreStepMs = 500;       // Timer1
constexpr int kStoreAllStepMs = 1000;   // AllStoreTimer
constexpr int kStoreLinkTicks = 10;     // for the link to come on line, and for the versions
constexpr int kStoreFinalTicks = 3;     // pause after the MCU table before control mode

class StoreSteps : public QObject {
    Q_OBJECT
public:
    // The link (and its design port) outlives the model.
    explicit StoreSteps(LinkSession& link, QObject* parent = nullptr);
    ~StoreSteps() override;

    // TConfigForm::start_store: a run for the preset slot (0..2). The compile question is
    // asked through compile_question(), whose receiver answers with compile_answer() before
    // returning. Refused (port_in_use) while another operation holds the port.
    void start_store(int slot);
    // OK (true) of the compile question: "Store all presets" stops and the Compile dialog is
    // asked for; Cancel (false): a details line.
    void compile_answer(bool compile_now);
    // The step machine (Timer1, 500 ms) and the all-presets run (AllStoreTimer, 1000 ms).
    void Timer1Timer();
    void AllStoreTimerTimer();
    // "Store all presets": from the current slot (the first without switching), through the
    // other two in turn. Refused while another operation holds the port; it waits for an MCU
    // update that runs.
    void start_store_all(int current_slot);
    // From "Store all presets" until its last run ended.
    bool store_all_running() const;
    // The status dialog's "Store" and "Overwrite" while on line: a run put straight at its
    // "Store to DSP" step (compiled design), or ended at the compile check.
    void store_on_line(int slot);
    // FormClose: the status texts become "-" and the details are cleared.
    void form_closed();

    // Runs one expiry of an enabled timer of the model; false when it is stopped.

    // A run is going on (from start_store to its end).
    bool running() const { return running_; }
    const QString& caption() const { return caption_; }
    const QString& row(StoreRow r) const { return rows_[size_t(r)]; }
    const QStringList& details() const { return details_; }

    // Fields of the step machine, by their names.
    int step_dots = 0;
    int tick_count = 0;
    uint8_t waiting_for_link = 0;
    uint8_t checking_versions = 0;
    uint8_t storing_dsp = 0;
    uint8_t storing_mcu = 0;
    uint8_t finished = 0;
    // "Store all presets".
    int all_presets_slot = 0;
    int all_presets_start_slot = 0;

    platform::ClockTimer* Timer1;
    platform::ClockTimer* AllStoreTimer;

signals:
    void caption_changed(const QString& caption);
    void row_changed(StoreRow row, const QString& text);
    void details_added(const QString& line);
    void details_cleared();
    // The details panel closes at the end of a run; it opens at the end of a failed run that
    // stopped "Store all presets", which the details say.
    void details_collapsed();
    void details_opened();
    // "Store" and "Close" are enabled (true) or disabled during a run.
    void buttons_enabled(bool on);
    // The window shows itself.
    void show_requested();
    // The window asks "Preset not compiled. \nYou must compile before storing" (OK/Cancel) and
    // answers with compile_answer().
    void compile_question();
    // The status dialog's variant of it (Yes/No), answered the same way.
    void never_compiled_question();
    // The Compile dialog is to be shown.
    void compile_dialog_requested();
    // A message for a box (the window shows it once the tick has returned).
    void error(LinkError code, const QString& detail = QString());
    // Refused while another operation holds the port (the window words it).
    void port_in_use(const port_refusal_s& refusal);
    // A line of the "System Status" log.
    void status_line(const QString& text, int colour);
    // The main window's sample-rate selector.
    void sample_rate_enabled(bool on);
    // The store succeeded: the panels register their meters and go into control mode.
    void operation_started();
    // "Store all presets" moves the program to this preset slot (preset_manager_select).
    void preset_select_requested(int slot);
    void running_changed(bool running);

private:
    bool store_all_active_ = false; // the all-presets run goes on (from its first preset to its last)
    void set_row(StoreRow r, const QString& text);
    void add_details(const QString& line);
    void advance_progress_label(StoreRow r);
    // The first port the probe identified a processor on (device type neither "Null" nor
    // "???"); empty when there is none.
    QString identified_port() const;
    void fail_link();
    // End of a run: buttons and sample-rate selector enabled; the state of the run reset.
    void end_run();
    void reset_run();
    void set_running(bool on);
    // The caption of a run for the slot, and the first line of its details.
    void name_run(int slot);
    // A run for the slot, of a store or of "Store all presets".
    void start_run(int slot);
    // A run of "Store all presets" failed: it ends.
    void stop_store_all();
    void bind(platform::ClockTimer* t, void (StoreSteps::*handler)());

    ClientLink& link_;
    DesignSync& sync_;
    OpenDesignLink& design_;
    PortScanner& ports_;
    TableStore& tables_;
    QString caption_;
    std::array<QString, kStoreRows> rows_;
    QStringList details_;
    bool running_ = false;
    bool run_of_store_all_ = false; // the run is one of "Store all presets"
    int run_slot_ = 0;
};
