#include "admin/rights.h"

#include <algorithm>

namespace {
// One row of the menu pass: a main-menu item, the bits of which any enables it, whether it
// also needs the program off line, the tool buttons that follow it and the windows closed
// while it is disabled: the item's own window and every dialog opened from it.
struct rights_rule_s {
    const char* item;
    int32_t any_of;
    bool needs_off_line;
    std::array<const char*, 2> buttons;
    std::array<const char*, 6> windows;
};

constexpr rights_rule_s kRules[] = {
    {"NewBRIXSystem1", right_new_design, false, {"RzToolbarButton1", nullptr}, {}},
    {"SaveBRIXSystem1", right_new_design, false, {"RzTB_save", nullptr}, {}},
    {"SaveAsBRIXSystem1", right_new_design, false, {"RzTB_save", nullptr}, {}},
    {"LoadBRIXSystem1", right_load_design, false, {"RzTB_load", nullptr}, {}},
    {"Exit1", right_shut_down, false, {}, {}},
    {"ShowImageControlWindow1", right_edit_monitor | right_adjust_monitor, false, {}, {}},
    // "Component Window" shows the palette, which only places modules into the design windows.
    {"ItemWindow1", right_modify_design, false, {}, {}},
    // The group tree opens the Monitor window's groups: it goes with the Monitor window's item.
    {"GroupTreeView1", right_edit_monitor | right_adjust_monitor, false, {}, {"GroupTree"}},
    {"UserManage1", right_manage_users, false, {}, {"Aut_MainForm", "Aut_EditForm"}},
    {"Compile2", right_modify_design, true, {"RzTB_compile", nullptr}, {"Fm_compile"}},
    {"Configure1", right_modify_design, true, {"RzToolbarButton6", "RzToolbarButton2"}, {"ConfigForm"}},
    {"BRIXConnectonoff1", right_connect, false, {"RzToolbarButton5", nullptr},
     {"Connect_Form", "Aut_PW_CHKForm", "COM_Form"}},
    {"LanguageEdit1", right_change_language, false, {},
     {"Language_Main", "Add_Form", "Eidt_Form", "Dele_Form", "ACT_Form", "Font_Form"}},
    {"MI_3rd_control", right_modify_design, false, {}, {"Fm_amx"}},
    {"DSPUPDate1", right_modify_design, false, {}, {"RS232_Update_Form", "Update_form", "MCU_std_fm"}},
    {"UpdateMCU1", right_modify_design, false, {}, {"RS232_Update_Form", "Update_form", "MCU_std_fm"}},
    // "Clear MCU Data" opens the same firmware window as "Update ".
    {"Cleanmcudata1", right_modify_design, false, {}, {"Update_form", "MCU_std_fm"}},
};

// Windows that no item of their own opens, closed while the word lacks every bit of theirs:
// the tool window and the dialogs that edit the Monitor window and its groups.
struct rights_windows_s {
    int32_t any_of;
    std::array<const char*, 4> windows;
};

constexpr rights_windows_s kWindowRules[] = {
    {right_edit_monitor, {"ModeForm", "GroupForm", "Name_Form", "PropertyForm"}},
};

// The Window menu's entries by the object name of their window: the bits of which any enables
// the entry (the entry of a window of no row is always enabled).
struct window_menu_rule_s {
    const char* window;
    int32_t any_of;
};

constexpr window_menu_rule_s kWindowMenuRules[] = {
    {"DSPDForm", right_modify_design},
    {"MDForm", right_modify_design},
    {"ModeForm", right_edit_monitor},
    {"ImageForm", right_edit_monitor | right_adjust_monitor},
    {"BoxForm", right_edit_monitor | right_adjust_monitor},
};

template <class T>
void add_once(std::vector<T>& list, const T& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}
} // namespace

const std::array<const char*, kRightsBits>& privilege_captions()
{
    static const std::array<const char*, kRightsBits> captions = {
        "Shut down program",
        "Connect to machine",
        "New design windows",
        "Load design windows",
        "Modify exist design window",
        "element value adjust setting",
        "Edit the Monitor Window",
        "Element value adjust in Monitor Window",
        "Edit User list && File link",
        "Edit Language file",
        "Change Language seting",
    };
    return captions;
}

QByteArray role_for_rights(int32_t rights)
{
    switch (rights) {
    case kOperatorRights: return QByteArrayLiteral("Operator");
    case kTechnicianRights: return QByteArrayLiteral("Technician");
    case kSupervisorRights: return QByteArrayLiteral("Supervisor");
    case kDesignerRights: return QByteArrayLiteral("Designer");
    default: return QByteArray();
    }
}

QByteArray role_for_account(const QByteArray& name, int32_t rights)
{
    if (name == "Administrator")
        return QByteArrayLiteral("Administrator");
    return role_for_rights(rights);
}

enabled_set_s rights_enabled_set(int32_t rights, bool on_line)
{
    enabled_set_s set;
    for (const rights_rule_s& r : kRules) {
        const bool allowed = (rights & r.any_of) != 0;
        const bool enabled = allowed && !(r.needs_off_line && on_line);
        set.menu_items.push_back({QString::fromLatin1(r.item), enabled, allowed});
        for (const char* b : r.buttons) {
            if (!b)
                continue;
            const QString name = QString::fromLatin1(b);
            // A button shared by two items (Save) follows the last one, as the pass sets it twice.
            auto it = std::find_if(set.tool_buttons.begin(), set.tool_buttons.end(),
                                   [&](const rights_target_s& t) { return t.name == name; });
            if (it == set.tool_buttons.end())
                set.tool_buttons.push_back({name, enabled, allowed});
            else
                *it = {name, enabled, allowed};
        }
        if (!enabled)
            for (const char* w : r.windows)
                if (w)
                    add_once(set.windows_to_close, QString::fromLatin1(w));
    }
    for (const rights_windows_s& r : kWindowRules)
        if (!(rights & r.any_of))
            for (const char* w : r.windows)
                if (w)
                    add_once(set.windows_to_close, QString::fromLatin1(w));
    return set;
}

bool design_windows_allowed(int32_t rights)
{
    return (rights & right_modify_design) != 0;
}

bool window_menu_entry_allowed(int32_t rights, const QString& window_name)
{
    for (const window_menu_rule_s& r : kWindowMenuRules)
        if (window_name == QLatin1String(r.window))
            return (rights & r.any_of) != 0;
    return true;
}
