#pragma once
// The open design's side of the link, a client of the link session: the design port and the
// user port the shell hands over, the values read from the processor for the design (behind
// the "No working edit window." gate), and the design's images, compares, rebuilds and
// display-list steps, asked for only while a single-processor design has its window open.
#include "comm/link_design_port.h"
#include "comm/link_reports.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>


class OpenDesignLink : public QObject {
    Q_OBJECT
public:
    // Its messages go to `reports`, which outlives it.
    explicit OpenDesignLink(LinkReports& reports) : reports_(reports) {}

    // The shell hands over its design right after making the link; until then the link
    // acts as if no design were open.
    void set_design_port(LinkDesignPort& port) { design_ = &port; }
    LinkDesignPort* design_port() const { return design_; }
    // The user the mismatch decision asks about; none: allowed.
    void set_user_port(const LinkUserPort* user) { user_ = user; }
    bool user_may_modify_design() const { return !user_ || user_->may_modify_design(); }
    // The preset slot of the open design (0 without one).
    int current_preset_slot() const { return design_ ? design_->current_preset_slot() : 0; }
    // The open document is a single-processor design (its window open or not).
    bool single_design_kind() const;
    // A single-processor design has its window open.
    bool single_design() const;

    // Values for the open single-processor design: MCU words of unit 0 (-1 for another
    // unit), display values, DSP words read back. With no design open the link reports
    // "No working edit window." (once until a design opens or the link goes off line); a
    // BRIX system drops them silently. Result 0 otherwise.
    int forward_mcu_values(int unit, const uint16_t* addresses, const uint16_t* values, int count);
    int forward_display_values(int count, int first_position, const QByteArray& values);
    int forward_dsp_values(int unit, const uint16_t* addresses, const uint16_t* values, int count);
    // Images, compares and rebuilds of the single-processor design whose window is open
    // (nothing, or false, otherwise).
    bool forward_build_dsp_table(int dsp, QByteArray* out);
    bool forward_build_mcu_table(QByteArray* out);
    bool forward_build_display_table(QByteArray* out);
    bool forward_compare_dsp_table(int dsp, const QByteArray& table, int length);
    bool forward_compare_mcu_table(const QByteArray& table, int length);
    bool reverse_dsp_table(const QByteArray& table, int length);
    bool reverse_mcu_table(const QByteArray& table, int length);
    void forward_display_resend(const QString& system_file_name);
    void forward_clear_display_list();

    // The return to off line: "No working edit window." may be reported again.
    void reset_off_line() { no_design_reported_ = false; }

signals:
    // Values read for the design, for the windows that asked for them (the developer test
    // window, the options window): MCU words of unit 0; display values; DSP words read back
    // while the DSP test runs (bytes exchanged, as that window reads them).
    void mcu_values_received(int unit, const QList<quint16>& addresses, const QList<quint16>& values);
    void display_values_received(int count, int first_position, const QByteArray& values);
    void dsp_values_received(const QList<quint16>& addresses, const QList<quint16>& values);

private:
    // 1 values go to the design, 0 dropped, -1 dropped and "No working edit window." reported.
    int values_gate();

    LinkReports& reports_;
    LinkDesignPort* design_ = nullptr;
    const LinkUserPort* user_ = nullptr;
    bool no_design_reported_ = false;
};
