/*
 * Routes what the serial link reports and asks for to receivers that other windows register, gated
 * by the open document's kind. Value, image and table hooks act only for a single-processor design
 * whose window sits in the single-design slot. Address-access results go to the test and options
 * receivers for any document kind. Every receiver in the shared CommHookReceivers is a
 * std::function that may be empty and is checked before each call, so a hook without a receiver
 * does nothing.
 */
#include "app/comm_hooks.h"

#include "comm/address_access.h"
#include "core/design_context.h"
#include "core/ui/shell_objects.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/vcl_timer.h"

#include <QWidget>

// Non-zero only while the developer test window waits on its own access; the test receivers get no
// traffic otherwise.
uint8_t test_access_pending = 0;

CommHookReceivers& comm_hook_receivers()
{
    // One set of receivers for the program, made on first use, so windows can register in any
    // order.
    static CommHookReceivers r;
    return r;
}

namespace {
// Width in bytes of the file-name field that copy_file_name_padded fills.
constexpr int kFileNameField = 30;

// The open document's kind (none while the shell has not given its design data).
document_kind editor_kind()
{
    // context stays null until the shell hands over design data, and that reads as no design.
    const DesignContext* d = window_objects().context;
    return d ? d->editor_kind : document_kind::no_design;
}

// The window of slot 4 of the design-window table.
QWidget* single_design_window()
{
    const DesignWindowTable* t = window_objects().design_windows;
    // Null when the table is not set yet or the slot is empty.
    return t ? t->slot(kSingleDesignSlot) : nullptr;
}

// Both must hold: the kind can already say single design while the slot has no window.
bool single_design() { return editor_kind() == document_kind::single_design && single_design_window() != nullptr; }

void no_window_message()
{
    platform::message_box(QStringLiteral("Error"), QStringLiteral("No working edit window."), platform::MsgIcon::Stop);
}

// 1 act, 0 silent, -1 message shown.
int value_hook_gate()
{
    if (editor_kind() == document_kind::single_design)
        return 1;
    // The message comes only when no document is open at all; a BRIX system is dropped without
    // one.
    if (editor_kind() == document_kind::no_design) {
        no_window_message();
        return -1;
    }
    return 0;
}
} // namespace

int forward_mcu_values(int unit, const uint16_t* addresses, const uint16_t* values, int count)
{
    // Both the dropped and the message cases return 0, so the link sees success whether or not the
    // values were used.
    if (value_hook_gate() != 1)
        return 0;
    // Only unit 0 is taken. The check comes after the gate, so with no design the link gets 0
    // rather than -1.
    if (unit != 0)
        return -1;
    auto& r = comm_hook_receivers();
    // Each address/value pair goes to up to three receivers in this order: test logger, options
    // window, design window. A count of 0 does nothing.
    for (int i = 0; i < count; ++i) {
        if (test_access_pending && r.test_mcu_in)
            r.test_mcu_in(addresses[i], values[i]);
        if (r.option_reply_value)
            r.option_reply_value(addresses[i], values[i]);
        if (r.design_mcu_in)
            r.design_mcu_in(addresses[i], values[i]);
    }
    return 0;
}

int forward_display_values(int count, int first_position, const QByteArray& values)
{
    if (value_hook_gate() != 1)
        return 0;
    if (comm_hook_receivers().design_display_values)
        comm_hook_receivers().design_display_values(count, first_position, values);
    return 0;
}

int forward_dsp_values(int unit, const uint16_t* addresses, const uint16_t* values, int count)
{
    if (value_hook_gate() != 1)
        return 0;
    // Other units are dropped with 0, unlike in forward_mcu_values.
    if (unit != 0)
        return 0;
    auto& r = comm_hook_receivers();
    const DesignContext* design = window_objects().context;
    // During a DSP test each word has its two bytes swapped before display and check, e.g. 0x1234
    // becomes 0x3412. Outside a test the unswapped arrays go whole to design_set_variable.
    if (design && design->dsp_test_running) {
        for (int i = 0; i < count; ++i) {
            const uint16_t swapped = uint16_t((values[i] >> 8) | (values[i] << 8));
            if (r.design_display_value)
                r.design_display_value(addresses[i], swapped);
            if (r.dsp_test_check_read)
                r.dsp_test_check_read(addresses[i], swapped);
        }
        return 0;
    }
    if (r.design_set_variable)
        r.design_set_variable(addresses, values, count);
    return 0;
}

bool forward_build_dsp_table(int, QByteArray* out)
{
    if (single_design() && comm_hook_receivers().design_dsp_image)
        comm_hook_receivers().design_dsp_image(out);
    // Success is reported even when no image was built and out was left untouched.
    return true;
}

bool forward_build_mcu_table(QByteArray* out)
{
    if (single_design() && comm_hook_receivers().design_mcu_image)
        comm_hook_receivers().design_mcu_image(out);
    return true;
}

bool forward_build_display_table(QByteArray* out)
{
    if (single_design() && comm_hook_receivers().design_display_image)
        comm_hook_receivers().design_display_image(out);
    return true;
}

bool forward_compare_dsp_table(int dsp, const QByteArray& table, int length)
{
    // Unlike the build hooks, this reports false when no single design is open, so a compare never
    // passes without a design.
    if (editor_kind() != document_kind::single_design)
        return false;
    bool same = false;
    if (single_design_window() && comm_hook_receivers().design_compare_dsp)
        same = comm_hook_receivers().design_compare_dsp(dsp, table, length);
    // Logged on each call for a single design, also when no window or receiver made the compare
    // and the result stays false.
    platform::debug_log(QStringLiteral("call dsp compare = ") + (same ? QStringLiteral("True") : QStringLiteral("False")));
    return same;
}

bool forward_compare_mcu_table(const QByteArray& table, int length)
{
    if (!single_design() || !comm_hook_receivers().design_compare_mcu)
        return false;
    return comm_hook_receivers().design_compare_mcu(table, length);
}

bool reverse_dsp_table(const QByteArray& table, int length)
{
    if (!single_design() || !comm_hook_receivers().design_rebuild_dsp)
        return false;
    return comm_hook_receivers().design_rebuild_dsp(table, length);
}

bool reverse_mcu_table(const QByteArray& table, int length)
{
    if (!single_design() || !comm_hook_receivers().design_rebuild_mcu)
        return false;
    return comm_hook_receivers().design_rebuild_mcu(table, length);
}

void forward_display_resend(const QString&, int)
{
    if (single_design() && comm_hook_receivers().design_resend_display_add)
        comm_hook_receivers().design_resend_display_add();
}

void forward_clear_display_list()
{
    if (!single_design())
        return;
    // A registered receiver comes first. Without one, the list of the design in the slot is
    // cleared directly, provided the window is a TDSPDForm.
    if (comm_hook_receivers().design_clear_display_list)
        comm_hook_receivers().design_clear_display_list();
    else if (auto* form = dynamic_cast<TDSPDForm*>(single_design_window()))
        form->design().display_list.clear();
}

void forward_read_variables()
{
    if (single_design() && comm_hook_receivers().design_read_variable)
        comm_hook_receivers().design_read_variable();
}

// These hooks give fixed answers: no pins connected, nothing to close, no constant bits.
bool forward_param_pins_connected(int) { return false; }
void forward_close_elements() {}
void* find_module(int, int32_t module_id)
{
    // The search runs in the design of the slot's window, with the id taken as unsigned. The
    // result is null for any other kind or for a window that is not a TDSPDForm.
    if (editor_kind() != document_kind::single_design)
        return nullptr;
    auto* form = dynamic_cast<TDSPDForm*>(single_design_window());
    return form ? form->design().find_module(uint32_t(module_id)) : nullptr;
}
bool forward_dsp_constant_bits(uint16_t, uint16_t*, uint16_t*) { return false; }

void on_address_access_failed()
{
    auto& r = comm_hook_receivers();
    // The test logger is called first, then the options window, as in the value hooks.
    if (test_access_pending && r.test_access_failed)
        r.test_access_failed();
    if (r.option_reply_failed)
        r.option_reply_failed();
}

void on_address_write_done(uint16_t mcu_address)
{
    auto& r = comm_hook_receivers();
    if (test_access_pending && r.test_write_logged)
        r.test_write_logged(mcu_address);
    if (r.option_reply_written)
        r.option_reply_written(mcu_address);
}

void request_update_version(platform::VclTimer* update_timer)
{
    // A read of one address, with a single zero value slot.
    const uint16_t addresses[1] = {0x101E};
    const uint16_t values[1] = {0};
    QString failure;
    // The link is taken first. A failed take and a failed access both end in a release and a
    // message.
    if (rs232_acquire_link() != 0)
        failure = QStringLiteral("Update not successful. Please try again. ");
    else if (rs232_address_access(addresses, values, 1, 0) != 0)
        failure = QStringLiteral("Read address error. Please try again. ");
    // On success the link is not released here; the timer is enabled to wait for the reply.
    if (failure.isEmpty()) {
        if (update_timer)
            update_timer->set_enabled(true);
        return;
    }
    rs232_release_link();
    platform::message_box(QStringLiteral("Error"), failure, platform::MsgIcon::None, platform::MsgButtons::OK);
    // The refusal hook runs after the message box call returns.
    if (comm_hook_receivers().update_refused)
        comm_hook_receivers().update_refused();
}

void copy_file_name_padded(const QByteArray& path, uint8_t field[30])
{
    // Only a backslash splits folders here. For example, "C:\x\demo.dsp" gives "demo.dsp" in bytes
    // 0..7 and zeros in bytes 8..29. A name of 30 bytes or more fills the field with its first 30
    // bytes and no zero.
    const qsizetype cut = path.lastIndexOf('\\');
    const QByteArray name = cut < 0 ? path : path.mid(cut + 1);
    const qsizetype n = std::min<qsizetype>(kFileNameField, name.size());
    for (int i = 0; i < kFileNameField; ++i)
        field[i] = i < n ? uint8_t(name[i]) : 0;
}

QByteArray copy_file_name_padded(const QByteArray& path)
{
    uint8_t field[kFileNameField];
    copy_file_name_padded(path, field);
    // The array holds all 30 bytes, padding zeros included.
    return QByteArray(reinterpret_cast<const char*>(field), kFileNameField);
}
