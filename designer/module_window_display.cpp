#include "designer/module_window_display.h"

#include "comm/commands.h"
#include "app/design_windows.h"
#include "core/globe.h"
#include "designer/component_form.h"
#include "dsp/display_list.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "platform/debug_log.h"

#include <QWidget>

namespace {

QString hex4(uint16_t v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

DisplayList* window_display_list(QWidget* window)
{
    if (auto* w = qobject_cast<TComponentForm*>(window); w && w->design)
        return &w->design->display_list;
    if (TDSPDForm* form = current_dsp_window())
        return &form->design().display_list;
    return nullptr;
}

std::vector<int> window_meter_rows(QWidget* window)
{
    return panel_meter_rows(window);
}

void register_window_meters(QWidget* window)
{
    if (DisplayList* list = window_display_list(window))
        add_display_items(*list, window_meter_rows(window));
}

void resend_window_meters(QWidget* window)
{
    DisplayList* list = window_display_list(window);
    if (!list)
        return;
    std::vector<uint16_t> addresses;
    for (int row : window_meter_rows(window)) {
        if (row < 0 || row >= static_cast<int>(parameter_table.size()))
            continue;
        const parameterlist& r = parameter_table[static_cast<size_t>(row)];
        if (r.output_target == 0)
            addresses.push_back(static_cast<uint16_t>(r.dsp_address & 0xFFFF));
    }
    const int old_length = list->size();
    int first = old_length;
    const std::vector<uint16_t> fresh = list->add(addresses, &first);
    platform::debug_log(QStringLiteral("add command: item=%1  len=%2").arg(fresh.size()).arg(old_length));
    for (uint16_t a : fresh)
        platform::debug_log(hex4(a));
    platform::debug_log(QStringLiteral("show length = ") + QString::number(list->size()));
    for (int i = 0; i < list->size(); ++i)
        platform::debug_log(hex4(list->address(i)) + QLatin1Char(' ') + QString::number(list->count(i)));
    if (!fresh.empty())
        rs232_send_display_add(first, static_cast<int>(fresh.size()), fresh.data());
    platform::debug_log(QStringLiteral("after display show add"));
}

void release_window_meters(QWidget* window)
{
    if (DisplayList* list = window_display_list(window))
        del_display_items(*list, window_meter_rows(window));
}
