#include "designer/module_window_display.h"

#include "comm/commands.h"
#include "core/globe.h"
#include "dsp/display_list.h"
#include "platform/debug_log.h"

#include <QObject>
#include <QWidget>

namespace {

class display_list_holder : public QObject {
public:
    explicit display_list_holder(QObject* parent) : QObject(parent) {}
    DisplayList list;
};

constexpr const char* kHolderName = "design_display_list";

QString hex4(uint16_t v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

DisplayList* design_display_list(QWidget* design_window)
{
    if (!design_window)
        return nullptr;
    for (QObject* c : design_window->children())
        if (c->objectName() == QLatin1String(kHolderName))
            return &static_cast<display_list_holder*>(c)->list;
    auto* h = new display_list_holder(design_window);
    h->setObjectName(QLatin1String(kHolderName));
    return &h->list;
}

DisplayList* current_display_list()
{
    return design_display_list(design_windows[kSingleDesignSlot]);
}

std::vector<int> window_meter_rows(QWidget* window)
{
    return panel_meter_rows(window);
}

void register_window_meters(QWidget* window)
{
    if (DisplayList* list = current_display_list())
        add_display_items(*list, window_meter_rows(window));
}

void resend_window_meters(QWidget* window)
{
    DisplayList* list = current_display_list();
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
    if (DisplayList* list = current_display_list())
        del_display_items(*list, window_meter_rows(window));
}
