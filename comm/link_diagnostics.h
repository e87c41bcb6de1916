#pragma once
// What the link window shows of the link beside the protocol: the frame log ("SAVE CMD",
// "CMD CLEAR"), the lamps of the "System State Flag" panel and the window's two check boxes
// for the connection memo. The session owns one; the window follows its signals.
#include "comm/link_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class FrameEngine;

class LinkDiagnostics : public QObject {
    Q_OBJECT
public:
    // The engine says whether frame logging is on; it outlives this.
    LinkDiagnostics(FrameEngine& engine, QObject* parent = nullptr);

    // --- frame log
    // One line of the frame log (only while frame logging is on).
    void log_line(const QString& text);
    bool frame_log_on() const;
    void set_frame_log_on(bool on);
    const QStringList& frame_log_lines() const { return lines_; }
    // "SAVE CMD": the lines as CMD_MSG.TXT in the program folder (only while logging).
    bool save_frame_log() const;
    // "CMD CLEAR" (only while logging).
    void clear_frame_log();

    // --- lamps of the "System State Flag" panel
    struct led_s {
        bool lit = false;
        int type = 1;
    };
    const led_s& led(LinkLed which) const { return leds_[size_t(which)]; }
    void set_led(LinkLed which, bool lit);
    void set_led_type(LinkLed which, int type);

    // --- check boxes of the link window: port dumps and table checks ("connection messages")
    // and uploaded tables ("Upload table show") go to the connection memo.
    bool connection_messages() const { return connection_messages_; }
    void set_connection_messages(bool on) { connection_messages_ = on; }
    bool upload_table_show() const { return upload_table_show_; }
    void set_upload_table_show(bool on) { upload_table_show_ = on; }

signals:
    void frame_logged(const QString& line);
    // The return to off line: the link window prepares its frame log again.
    void frame_log_reset();
    void led_changed(LinkLed led, bool lit, int type);

private:
    FrameEngine& engine_;
    QStringList lines_;
    std::array<led_s, kLinkLedCount> leds_{};
    bool connection_messages_ = false;
    bool upload_table_show_ = false;
};
