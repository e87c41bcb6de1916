/*
 * Implements the design host's callbacks for the shell. The compiled and modified flags go to the
 * design context, the off-line check goes to the on-line state, and module control windows go to
 * the module window table. The status window, the second debug log and the third-party control
 * table come from the start-up window set. Each of these pointers may be null and is checked
 * before use. The module window table and the design window table can be attached after
 * construction.
 */
#include "app/shell_design_services.h"

#include "app/msg_form.h"
#include "app/startup_windows.h"
#include "comm/ui/fm_amx_form.h"
#include "core/design_context.h"
#include "core/online_state.h"
#include "core/ui/debug_form.h"
#include "designer/module_window_services.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/msgbox.h"
#include "platform/text8.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>

ShellDesignServices::ShellDesignServices(DesignContext& context, OnlineState& online,
                                         ModuleWindowTable* module_windows, const startup_windows_s* windows)
    : context_(context), online_(online), module_windows_(module_windows), windows_(windows)
{
}

TMSGForm* ShellDesignServices::status_window() const
{
    // With no window set, there is no status window and the status panes are skipped.
    return windows_ ? windows_->MSGForm : nullptr;
}

void ShellDesignServices::message(const QString& caption, const QString& text, design_box_icon icon)
{
    // The refusal belongs to the design window, whichever window the user clicked last (the
    // tool palette, the component tree).
    QWidget* design_window = design_windows_ ? design_windows_->current() : nullptr;
    // A hidden design window is not used as the box's owner.
    if (design_window && !design_window->isVisible())
        design_window = nullptr;
    // Any icon other than stop shows the box with no icon.
    platform::message_box(caption, text,
                          icon == design_box_icon::stop ? platform::MsgIcon::Stop : platform::MsgIcon::None,
                          platform::MsgButtons::OK, design_window);
}

int ShellDesignServices::title_text_width(const QByteArray& text) const
{
    // Without a GUI application a QFont cannot be measured, so the host's own estimate is used.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return DspDesignHost::title_text_width(text);
    // The 8-bit title is converted before measuring, so the width matches the drawn text.
    return QFontMetrics(QFont()).horizontalAdvance(platform::from_8bit(text));
}

void ShellDesignServices::show_dsp_usage(const dsp_usage_s& d0, const dsp_usage_s& d1)
{
    // DSP0's load and line count are shown with DSP1's load only.
    if (TMSGForm* status = status_window())
        status->show_dsp_usage(d0.load, d0.lines, d1.load);
}

void ShellDesignServices::set_compiled(int flag)
{
    context_.set_design_compiled(flag);
}

void ShellDesignServices::set_modified(int flag)
{
    context_.set_design_modified(flag);
}

bool ShellDesignServices::check_offline(bool warn)
{
    return online_.check_offline(warn);
}

void ShellDesignServices::create_module_window(DspDesign& design, dsp_node_s* module, const QByteArray& name,
                                               bool loaded)
{
    if (!module_windows_)
        return;
    // A module from a loaded document gets a deferred window; a new module's window is made at
    // once.
    if (loaded)
        module_windows_->defer(design, module, name);
    else
        module_windows_->create(design, module, name, false);
}

void ShellDesignServices::show_module_window(dsp_node_s* module)
{
    if (module_windows_)
        module_windows_->show(module);
}

void ShellDesignServices::compile_started()
{
    // Without the window set there is no debug log to clear.
    if (TDebugForm1* hash_log = windows_ ? windows_->DebugForm1 : nullptr)
        hash_log->clear_lines();
}

void ShellDesignServices::design_compiled(DspDesign& design)
{
    if (TFm_amx* table = windows_ ? windows_->Fm_amx : nullptr)
        table->fill_table(&design);
}
