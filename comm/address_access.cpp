#include "comm/address_access.h"

#include "comm/commands.h"
#include "comm/link_state.h"
#include "comm/request_queue.h"
#include "app/comm_hooks.h"
#include "core/design_context.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QThread>
#include <QWidget>
#include <map>

uint8_t access_busy = 0;
uint8_t access_read_pending = 0;
uint8_t access_write_pending = 0;
uint8_t request_waits = 0;
uint16_t access_address = 0;
uint8_t access_mode = 0;
uint8_t await_on_line = 0;
uint8_t await_reply = 0;
uint8_t access_finished = 0;
int32_t online_wait_ticks = 0;
int32_t reply_wait_ticks = 0;
std::deque<pending_address_s> access_pending;
uint8_t link_was_on_line = 0;
uint8_t link_opened_for_operation = 0;
std::deque<pending_address_s> dsp_read_pending;
std::deque<pending_address_s> dsp_read_done;
int32_t adr_ticks = 0;
uint8_t preset_change_pending = 0;
uint8_t forward_preset_report = 0;

LinkControl& link_control()
{
    static LinkControl c;
    return c;
}

namespace {
// The open design's preset slot (0 while the shell has not given the design).
int link_preset_slot()
{
    const DesignContext* d = link_control().design;
    return d ? d->current_preset_slot : 0;
}

void trace(const QString& line)
{
    auto& c = link_control();
    if (c.trace && c.access_trace_on && c.access_trace_on())
        c.trace(line);
}

void cmdwait(bool on)
{
    if (link_control().cmdwait)
        link_control().cmdwait(on);
}

void clear_supervision()
{
    await_on_line = 0;
    await_reply = 0;
    access_finished = 0;
}

void status_log(const QString& line)
{
    if (link_control().status_log)
        link_control().status_log(line);
    else
        platform::debug_log(line);
}

void go_off_line()
{
    if (link_control().go_off_line)
        link_control().go_off_line();
}
} // namespace

void rs232_clear_access_state()
{
    access_busy = access_read_pending = access_write_pending = request_waits = 0;
    access_address = 0;
    access_mode = 0;
    clear_supervision();
    online_wait_ticks = reply_wait_ticks = 0;
    access_pending.clear();
    dsp_read_pending.clear();
    dsp_read_done.clear();
    adr_ticks = 0;
    wait_sequence = 0xFFFF;
}

uint8_t rs232_address_access(const uint16_t* addresses, const uint16_t* values, int count, int write)
{
    if (link_control().start_delay_ms > 0)
        QThread::msleep(static_cast<unsigned long>(link_control().start_delay_ms));
    if (write != 0 && write != 1)
        return 2;
    if (count <= 0)
        return 3;
    if (access_busy)
        return 4;
    access_busy = 1;
    access_read_pending = access_write_pending = 0;
    clear_supervision();
    request_waits = 0;
    wait_sequence = 0xFFFF;
    online_wait_ticks = reply_wait_ticks = 0;
    access_mode = 1;
    trace(QStringLiteral("1 Address access run success!"));
    trace(QStringLiteral("1 mode change (%1)").arg(access_mode));
    if (write) {
        request_waits = 1;
        access_address = addresses[0];
    } else {
        for (int i = 0; i < count; ++i)
            access_pending.push_front(pending_address_s{addresses[i], 0});
    }
    rs232_queue_mcu_access(addresses, values, count, write);
    await_on_line = 1;
    cmdwait(true);
    trace(QStringLiteral("1 wait clock on"));
    return 0;
}

void rs232_queue_mcu_access(const uint16_t* addresses, const uint16_t* values, int count, int write)
{
    FrameEngine* e = link_engine();
    if (count <= 0)
        return;
    if (write)
        access_write_pending = 1;
    else
        access_read_pending = 1;
    if (!e)
        return;
    if (write) {
        int i = count - 1;
        while (i >= 0) {
            QByteArray block;
            block.append(char(4));
            block.append(char(addresses[i] >> 8));
            block.append(char(addresses[i] & 0xFF));
            block.append(char(values[i] >> 8));
            block.append(char(values[i] & 0xFF));
            if (i >= 1) {
                block.append(char(addresses[i - 1] >> 8));
                block.append(char(addresses[i - 1] & 0xFF));
                block.append(char(values[i - 1] >> 8));
                block.append(char(values[i - 1] & 0xFF));
                i -= 2;
            } else {
                i -= 1;
            }
            rs232_queue_write_addresses(*e, block);
        }
        // Goes out with wait_for_reply when a supervised write asked for it.
        rs232_queue_control(*e, 0x20, 0x00);
    } else {
        read_space = 4;
        rs232_queue_read_addresses(*e, addresses, count);
    }
}

uint8_t rs232_send_request(uint8_t code, const uint8_t* payload, int length)
{
    if (code != 0xA0 && code != 0xC4)
        return 2;
    if (length <= 0)
        return 3;
    if (access_busy)
        return 4;
    access_busy = 1;
    access_write_pending = 0;
    clear_supervision();
    request_waits = 0;
    wait_sequence = 0xFFFF;
    online_wait_ticks = reply_wait_ticks = 0;
    if (length != 2) {
        access_busy = 0;
        return 2;
    }
    request_waits = 1;
    access_write_pending = 1;
    access_mode = 2;
    access_address = code;
    if (FrameEngine* e = link_engine()) {
        if (code == 0xA0)
            rs232_queue_a0_request(*e, payload[0], payload[1]);
        else
            rs232_queue_control(*e, payload[0], payload[1]);
    }
    await_on_line = 1;
    cmdwait(true);
    return 0;
}

void rs232_access_on_ack(uint8_t echo)
{
    if (echo != wait_sequence || !access_busy || !access_write_pending || access_mode == 0)
        return;
    const uint8_t mode = access_mode;
    trace(QStringLiteral("3 get wait cmd (%1)").arg(mode));
    wait_sequence = 0xFFFF;
    cmdwait(false);
    trace(QStringLiteral("3 wait time close"));
    access_busy = access_read_pending = access_write_pending = 0;
    clear_supervision();
    request_waits = 0;
    reply_wait_ticks = 0;
    access_pending.clear();
    trace(QStringLiteral("3 mode 1 wait write cmd success"));
    access_mode = 0;
    trace(QStringLiteral("3 mode change (%1)").arg(access_mode));
    if (mode == 1) {
        on_address_write_done(access_address);
        comm_interface_sender_free();
    } else if (mode == 2) {
        comm_interface_on_reply(uint8_t(access_address & 0xFF));
    }
}

bool rs232_access_reads(uint16_t address)
{
    for (const auto& p : access_pending)
        if (p.address == address)
            return true;
    return false;
}

bool rs232_access_on_reply(const uint16_t* addresses, int count)
{
    trace(QStringLiteral("4 get read cmd"));
    for (int i = 0; i < count; ++i) {
        for (auto it = access_pending.begin(); it != access_pending.end(); ++it) {
            if (it->address != addresses[i])
                continue;
            access_pending.erase(it);
            cmdwait(false);
            trace(QStringLiteral("4 wait time close"));
            access_busy = access_read_pending = access_write_pending = 0;
            clear_supervision();
            request_waits = 0;
            reply_wait_ticks = 0;
            wait_sequence = 0xFFFF;
            access_pending.clear();
            trace(QStringLiteral("4 read cmd success"));
            comm_interface_sender_free();
            return true;
        }
    }
    return false;
}

void rs232_dsp_reply(const uint16_t* addresses, const uint16_t* values, int count)
{
    for (int i = 0; i < count && i < 2; ++i) {
        for (auto it = dsp_read_pending.begin(); it != dsp_read_pending.end(); ++it) {
            if (it->address == addresses[i]) {
                pending_address_s node = *it;
                node.value = values[i];
                dsp_read_pending.erase(it);
                dsp_read_done.push_back(node);
                break;
            }
        }
    }
}

void rs232_supervision_tick()
{
    cmdwait(false);
    trace(QStringLiteral("2 wait on time"));
    const uint8_t mode = access_mode;
    auto report_failure = [mode] {
        if (mode == 1)
            on_address_access_failed();
        else if (mode == 2)
            comm_interface_connect_error();
    };
    if (await_on_line) {
        if (device_on_line) {
            await_on_line = 0;
            await_reply = 1;
            trace(QStringLiteral("2 mode 2 online success"));
        } else if (online_wait_ticks >= kOnLineWaitTicks) {
            online_wait_ticks = 0;
            await_on_line = 0;
            access_finished = 1;
            trace(mode == 1 ? QStringLiteral("2 mode 1 online fail") : QStringLiteral("2 mode 2 online fail"));
            report_failure();
        } else {
            ++online_wait_ticks;
        }
    } else if (await_reply) {
        if (reply_wait_ticks >= kReplyWaitTicks) {
            trace(mode == 1 ? QStringLiteral("2 mode 1 wait cmd fail") : QStringLiteral("2 mode 2 wait cmd fail"));
            report_failure();
            await_reply = 0;
            access_finished = 1;
        } else {
            ++reply_wait_ticks;
        }
    } else {
        trace(QStringLiteral("2 wait time error"));
        access_finished = 1;
    }
    if (!access_finished) {
        trace(QStringLiteral("2 wait on time end"));
        cmdwait(true);
        return;
    }
    if (device_on_line && !link_was_on_line && link_opened_for_operation)
        go_off_line();
    access_busy = access_read_pending = access_write_pending = 0;
    clear_supervision();
    request_waits = 0;
    background_operation = 0;
    link_was_on_line = 0;
    link_opened_for_operation = 0;
    reply_wait_ticks = 0;
    access_mode = 0;
    wait_sequence = 0xFFFF;
    trace(QStringLiteral("2 mode change (%1)").arg(access_mode));
    access_pending.clear();
    trace(QStringLiteral("2 wait time close"));
    comm_interface_sender_free();
}

void rs232_read_dsp_values(int dsp, const uint16_t* addresses, int count)
{
    read_space = dsp + 2;
    if (link_control().adr_timer)
        link_control().adr_timer(true);
    adr_ticks = 0;
    for (int i = 0; i < count; ++i)
        dsp_read_pending.push_back(pending_address_s{addresses[i], 0});
    if (FrameEngine* e = link_engine())
        rs232_queue_read_addresses(*e, addresses, count);
}

void rs232_adr_tick()
{
    auto adr_timer = [](bool on) {
        if (link_control().adr_timer)
            link_control().adr_timer(on);
    };
    if (adr_ticks > kDspReadTicks) {
        adr_timer(false);
        go_off_line();
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Read function values error, please try again."),
                              platform::MsgIcon::Stop);
        return;
    }
    if (adr_ticks == 0)
        status_log(QStringLiteral("Read function values...."));
    if (!dsp_read_pending.empty()) {
        ++adr_ticks;
        return;
    }
    adr_ticks = 0;
    adr_timer(false);
    std::vector<uint16_t> a, v;
    for (const auto& n : dsp_read_done) {
        a.push_back(n.address);
        v.push_back(n.value);
    }
    dsp_read_done.clear();
    forward_dsp_values(0, a.data(), v.data(), int(a.size()));
    status_log(QStringLiteral("Read function values success "));
    if (link_control().preset_selector_enabled)
        link_control().preset_selector_enabled(true);
}

// ---------------------------------------------------------------- link acquisition

uint8_t rs232_acquire_link()
{
    background_operation = 1;
    if (link_opened_for_operation && link_was_on_line) {
        link_opened_for_operation = 0;
        link_was_on_line = 0;
        if (device_on_line)
            go_off_line();
        return 3;
    }
    if (!device_on_line && !link_opened_for_operation && !link_was_on_line) {
        const bool ok = link_control().go_on_line && link_control().go_on_line();
        link_just_opened = ok ? 1 : 0;
        if (!ok) {
            background_operation = 0;
            return 1;
        }
        link_opened_for_operation = 1;
        return 0;
    }
    if (device_on_line) {
        if (!link_opened_for_operation && !link_was_on_line)
            link_was_on_line = 1;
        return 2;
    }
    link_was_on_line = 0;
    return 1;
}

void rs232_release_link()
{
    if (device_on_line && !link_was_on_line && link_opened_for_operation) {
        go_off_line();
        link_opened_for_operation = 0;
        background_operation = 0;
    }
}

// ---------------------------------------------------------------- user-interface lock

const UiLockEntry ui_lock_list[] = {
    {"MainForm", "RzToolbarButton2"}, {"MainForm", "RzToolbarButton6"}, {"MainForm", "RzToolbarButton3"},
    {"MainForm", "RzTB_compile"},     {"MainForm", "RzComboBox1"},      {"MainForm", "VerCheck1"},
    {"MainForm", "Compile1"},         {"MainForm", "Compile2"},         {"MainForm", "Configure1"},
    {"MainForm", "Storeall1"},        {"MainForm", "Reverse1"},         {"MainForm", "Reverseall1"},
    {"MainForm", "DSPUPDate1"},       {"MainForm", "UpdateMCU1"},       {"ImageForm", "RzComboBox1"},
    {"ImageForm", "RzToolbarButton1"}, {"ImageForm", "RzToolbarButton6"}, {"ConfigForm", "Store_Btn"},
    {"Connect_Form", "RzBitBtn1"},    {"Connect_Form", "on_RzBitBtn"},  {"Connect_Form", "RzComboBox1"},
};
const int ui_lock_count = int(sizeof(ui_lock_list) / sizeof(ui_lock_list[0]));

namespace {
bool g_ui_locked = false;
std::map<int, bool> g_ui_saved;

QObject* find_lock_control(const UiLockEntry& e)
{
    QWidget* window = nullptr;
    const QString wname = QString::fromLatin1(e.window);
    if (qApp) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == wname) {
                window = w;
                break;
            }
    }
    if (!window)
        return nullptr;
    return window->findChild<QObject*>(QString::fromLatin1(e.control));
}

bool enabled_of(QObject* o)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        return w->isEnabled();
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isEnabled();
    return true;
}

void set_enabled_of(QObject* o, bool on)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(on);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(on);
}
} // namespace

void rs232_init_ui_lock()
{
    g_ui_locked = false;
    g_ui_saved.clear();
}

bool rs232_ui_locked() { return g_ui_locked; }

void rs232_lock_ui(int restore)
{
    if (restore == 0) {
        if (g_ui_locked)
            return;
        g_ui_locked = true;
        g_ui_saved.clear();
        for (int i = 0; i < ui_lock_count; ++i) {
            if (QObject* o = find_lock_control(ui_lock_list[i])) {
                g_ui_saved[i] = enabled_of(o);
                set_enabled_of(o, false);
            }
        }
        return;
    }
    if (!g_ui_locked)
        return;
    g_ui_locked = false;
    for (int i = 0; i < ui_lock_count; ++i) {
        const auto it = g_ui_saved.find(i);
        if (it == g_ui_saved.end())
            continue;
        if (QObject* o = find_lock_control(ui_lock_list[i]))
            set_enabled_of(o, it->second);
    }
    g_ui_saved.clear();
}

// ---------------------------------------------------------------- preset change

void rs232_request_preset_change()
{
    preset_change_pending = 1;
    if (FrameEngine* e = link_engine())
        rs232_queue_control(*e, 0x22, uint8_t(link_preset_slot()));
}

void rs232_on_preset_report(uint8_t result, uint8_t preset)
{
    const uint8_t report[3] = {0x62, result, preset};
    if (preset_change_pending || result == 2) {
        preset_change_pending = 0;
        if (forward_preset_report && result != 2) {
            forward_preset_report = 0;
            comm_interface_forward_status(0xC2, report, 3);
        } else {
            forward_preset_report = 0;
        }
        rs232_on_preset_change_result(0x62, result, preset);
        return;
    }
    auto& c = link_control();
    if (c.store_all_or_retrieve_all_running && c.store_all_or_retrieve_all_running())
        return;
    if (!store_active && !retrieve_mode)
        comm_interface_forward_status(0xC2, report, 3);
    else
        rs232_request_preset_change();
}

void rs232_on_preset_change_result(uint8_t, uint8_t result, uint8_t preset)
{
    auto refuse = [](const QString& caption, const QString& text, platform::MsgIcon icon) {
        if (FrameEngine* e = link_engine())
            e->disconnect_after_ack = true;
        sync_in_progress = 0;
        platform::message_box(caption, text, icon);
    };
    switch (result) {
    case 1:
        rs232_read_versions();
        break;
    case 0:
        refuse(QStringLiteral("Warning"), QStringLiteral("Change preset fail."), platform::MsgIcon::Warning);
        break;
    case 2:
        if (preset == link_preset_slot())
            rs232_read_versions();
        else
            refuse(QStringLiteral("Error"), QStringLiteral("Preset change function already set to TTL IN"),
                   platform::MsgIcon::Stop);
        break;
    default:
        break;
    }
}
