/*
 * Hands values read from the processor to the open design and runs the design's table builds,
 * compares, rebuilds and display-list steps. values_gate decides for every value forwarder whether
 * values reach the design, are dropped, or are dropped with a once-only "No working edit window."
 * report. Builds, the MCU compare and the display steps act only while a single-processor design
 * has its window open.
 */
#include "comm/open_design_link.h"

#include "platform/debug_log.h"

#include <QList>
#include <vector>

namespace {
constexpr int kSingleDesign = 1;
constexpr int kNoDesign = 2;

// Copies the first n words into a list; a zero or negative count gives an empty list without
// reading the pointer.
QList<quint16> words(const uint16_t* p, int n) { return n > 0 ? QList<quint16>(p, p + n) : QList<quint16>(); }
} // namespace

bool OpenDesignLink::single_design_kind() const { return design_ && design_->editor_kind() == kSingleDesign; }

bool OpenDesignLink::single_design() const
{
    return design_ && design_->editor_kind() == kSingleDesign && design_->design_window_open();
}

int OpenDesignLink::values_gate()
{
    // Without a design port the gate treats the link as having no design, so the missing edit
    // window is reported.
    const int kind = design_ ? design_->editor_kind() : kNoDesign;
    // Any open design kind clears the once-only flag, so losing the design later reports again.
    if (kind != kNoDesign)
        no_design_reported_ = false;
    if (kind == kSingleDesign)
        return 1;
    if (kind == kNoDesign) {
        // Once while values keep coming without a design, not once per reply.
        if (!no_design_reported_) {
            no_design_reported_ = true;
            reports_.report_error(LinkError::NoWorkingEditWindow);
        }
        return -1;
    }
    // Any other editor kind drops the values silently.
    return 0;
}

int OpenDesignLink::forward_mcu_values(int unit, const uint16_t* addresses, const uint16_t* values, int count)
{
    if (values_gate() != 1)
        return 0;
    // The gate is checked first, so dropped values give 0 even for a nonzero unit; only values
    // that pass the gate give -1 for another unit.
    if (unit != 0)
        return -1;
    // The signal goes out before the design receives the words, one mcu_value call per address and
    // value pair.
    emit mcu_values_received(unit, words(addresses, count), words(values, count));
    for (int i = 0; i < count; ++i)
        design_->mcu_value(addresses[i], values[i]);
    return 0;
}

int OpenDesignLink::forward_display_values(int count, int first_position, const QByteArray& values)
{
    if (values_gate() != 1)
        return 0;
    emit display_values_received(count, first_position, values);
    design_->display_values(count, first_position, values);
    return 0;
}

int OpenDesignLink::forward_dsp_values(int unit, const uint16_t* addresses, const uint16_t* values, int count)
{
    if (values_gate() != 1 || unit != 0)
        return 0;
    // While the DSP test runs, the words only go to the signal with their bytes swapped (0x1234
    // becomes 0x3412), and the design's variables are not set.
    if (design_->dsp_test_running()) {
        QList<quint16> swapped;
        for (int i = 0; i < count; ++i)
            swapped.append(quint16((values[i] >> 8) | (values[i] << 8)));
        emit dsp_values_received(words(addresses, count), swapped);
        return 0;
    }
    design_->set_variables(addresses, values, count);
    return 0;
}

// Returns true whether or not anything was built; out is left untouched when no single-processor
// design has its window open.
bool OpenDesignLink::forward_build_dsp_table(int, QByteArray* out)
{
    if (single_design())
        design_->build_dsp_table(out);
    return true;
}

bool OpenDesignLink::forward_build_mcu_table(QByteArray* out)
{
    if (single_design())
        design_->build_mcu_table(out);
    return true;
}

bool OpenDesignLink::forward_build_display_table(QByteArray* out)
{
    if (single_design())
        design_->build_display_table(out);
    return true;
}

bool OpenDesignLink::forward_compare_dsp_table(int dsp, const QByteArray& table, int length)
{
    // For any other editor kind this returns false with no log line; a single-processor design
    // whose window is closed logs False.
    if (!design_ || design_->editor_kind() != kSingleDesign)
        return false;
    const bool same = design_->design_window_open() && design_->compare_dsp_table(dsp, table, length);
    platform::debug_log(QStringLiteral("call dsp compare = ") + (same ? QStringLiteral("True") : QStringLiteral("False")));
    return same;
}

bool OpenDesignLink::forward_compare_mcu_table(const QByteArray& table, int length)
{
    return single_design() && design_->compare_mcu_table(table, length);
}

// Whatever the open document, the rebuild opens a new single-processor design for the tables.
bool OpenDesignLink::reverse_dsp_table(const QByteArray& table, int length)
{
    return design_ && design_->reverse_dsp_table(table, length);
}

bool OpenDesignLink::reverse_mcu_table(const QByteArray& table, int length)
{
    return design_ && design_->reverse_mcu_table(table, length);
}

void OpenDesignLink::forward_display_resend(const QString& name)
{
    if (single_design())
        design_->display_resend(name);
}

void OpenDesignLink::forward_clear_display_list()
{
    if (single_design())
        design_->clear_display_list();
}
