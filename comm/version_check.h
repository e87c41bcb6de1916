#pragma once
// "Version Check": the processor's version words read over a link of their own and set beside
// the versions this build works with (the one version table of comm/link_sync.h). A check
// always opens the link on the remembered port, asks for the hardware-kind word and the
// version area, waits at most kVersionCheckTicks ticks of Timer1 (200 ms) for the last
// version word and always ends by going off line.
//
// The model holds the texts of both columns and reports by signals; the window shows them and
// the messages. Timer1's handler calls Timer1Timer(), which tests run through the link's
// manual clock.
#include "comm/link_errors.h"
#include "comm/link_state.h"
#include "comm/link_sync.h"
#include "comm/port_use.h"

#include <QObject>
#include <QString>
#include <array>

class ClientLink;
class DesignSync;
class LinkSession;
class PortScanner;

namespace platform {
class ClockTimer;
}

constexpr int kVersionCheckTimerMs = 200;
constexpr int kVersionCheckTicks = 50;          // Timer1 ticks for the version words (10 s)
constexpr uint8_t kAdvancedHardwareKind = 0x95; // low byte of word 0x101E on the advanced hardware

// One field of the "Current" column: the text and whether it differs from the compatible one.
struct version_field_s {
    QString text;
    bool mismatch = false;
};
using version_fields_t = std::array<version_field_s, kVersionRows>;

// Three words as decimal numbers joined by "." ("1.1.17664").
QString version_words_text(const std::array<uint16_t, 3>& words);
// The program version shown as "AP Ver.": the file version without its last dotted field
// ("1.9.1.318" gives "1.9.1"); a text without a dot stays as it is.
QString program_version_text(const QString& file_version);
// The "Compatible" column, in table order ("Control Ver." first).
std::array<QString, kVersionRows> compatible_version_texts(bool advanced_hardware);
// The "Current" column from the processor's words, the mismatch code of their compare and the
// hardware kind: "Control Ver." gets " - Advanced" for kind 0x95, else " - Standard"; a row
// whose bit is set in the mismatch code is marked.
version_fields_t current_version_fields(const device_versions_t& versions, uint8_t mismatch, uint8_t hardware_kind);

class VersionCheck : public QObject {
    Q_OBJECT
public:
    // The link outlives the model.
    explicit VersionCheck(LinkSession& link, QObject* parent = nullptr);
    ~VersionCheck() override;

    // "Check": opens the link on the remembered port and asks for the words; a port that
    // cannot be opened ends the check at once with "Can't connect to device". Refused
    // (port_in_use) while another operation holds the port.
    void check();
    // Timer1 (200 ms): waits for the version words, then goes off line and shows them or
    // reports "Can't connect to device".
    void Timer1Timer();
    // Stops Timer1 and ends the connection (D0 02).
    void go_off_line();
    // Fills the "Current" column from the link's version words (show_current_versions).
    void show_current_versions();

    // Runs one expiry of Timer1 when it is enabled; false when it is stopped.

    // A check is going on (from "Check" until Timer1 ends it).
    bool running() const { return running_; }
    const QString& program_version() const { return program_version_; }
    const std::array<QString, kVersionRows>& compatible() const { return compatible_; }
    // Empty texts until a check has succeeded; a failed check keeps the previous ones.
    const version_fields_t& current() const { return current_; }

    int32_t wait_ticks = 0;
    platform::ClockTimer* Timer1;

signals:
    // "Check" is enabled (true) or disabled while a check runs.
    void check_enabled(bool on);
    // The "Current" column has new texts.
    void current_changed();
    // A message for a box.
    void error(LinkError code, const QString& detail = QString());
    // Refused while another operation holds the port (the window words it).
    void port_in_use(const port_refusal_s& refusal);

private:
    void finish();

    ClientLink& link_;
    DesignSync& sync_;
    PortScanner& ports_;
    QString program_version_;
    std::array<QString, kVersionRows> compatible_;
    version_fields_t current_;
    bool running_ = false;
};
