// What a rights word enables in the main window, and the role of a word.
#include "admin/rights.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
// Every menu item and tool button that each enabled set must list, whatever the word. Only their
// enabled flags change from case to case.
const QStringList kAllItems = {"NewBRIXSystem1", "SaveBRIXSystem1", "SaveAsBRIXSystem1", "LoadBRIXSystem1",
                               "Exit1",          "ShowImageControlWindow1", "GroupTreeView1", "UserManage1",
                               "Compile2",       "Configure1", "BRIXConnectonoff1", "LanguageEdit1",
                               "MI_3rd_control", "DSPUPDate1", "UpdateMCU1", "Cleanmcudata1", "ItemWindow1"};
const QStringList kAllButtons = {"RzToolbarButton1", "RzTB_save", "RzTB_load", "RzTB_compile",
                                 "RzToolbarButton6", "RzToolbarButton2", "RzToolbarButton5"};
// The windows each right keeps open, with the dialogs opened from them.
const QStringList kUserWindows = {"Aut_MainForm", "Aut_EditForm"};                                  // bit 8
const QStringList kLanguageWindows = {"Language_Main", "Add_Form", "Eidt_Form", "Dele_Form", "ACT_Form",
                                      "Font_Form"};                                                  // bit 10
const QStringList kConnectWindows = {"Connect_Form", "Aut_PW_CHKForm", "COM_Form"};                  // bit 1
const QStringList kDesignWindows = {"Fm_compile", "ConfigForm", "Fm_amx", "RS232_Update_Form", "Update_form",
                                    "MCU_std_fm"};                                                   // bit 4
const QStringList kMonitorEditWindows = {"ModeForm", "GroupForm", "Name_Form", "PropertyForm"};      // bit 6
// GroupTree stays open when either bit 6 or bit 7 is set, so both the operator word (bit 7) and
// the bit-6 case keep it.
const QStringList kGroupTreeWindows = {"GroupTree"};                                                 // bit 6 or 7
const QStringList kAllWindows =
    kUserWindows + kLanguageWindows + kConnectWindows + kDesignWindows + kMonitorEditWindows + kGroupTreeWindows;

// Names whose target is flagged enabled; `names` below takes every listed name.
QSet<QString> enabled_names(const std::vector<rights_target_s>& targets)
{
    QSet<QString> out;
    for (const auto& t : targets)
        if (t.enabled)
            out.insert(t.name);
    return out;
}

QSet<QString> names(const std::vector<rights_target_s>& targets)
{
    QSet<QString> out;
    for (const auto& t : targets)
        out.insert(t.name);
    return out;
}

QSet<QString> set_of(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }
QSet<QString> set_of(const std::vector<QString>& l) { return QSet<QString>(l.begin(), l.end()); }
// Names of `all` that are not in `but`. The on-line case uses it to drop the compile and configure
// entries from the full lists.
QSet<QString> all_but(const QStringList& all, const QStringList& but) { return set_of(all) - set_of(but); }
} // namespace

TEST(Rights, EnabledSetOfAWord)
{
    // Worked words: 138 = 0x8A sets bits 1, 3 and 7; 175 = 0xAF adds bits 0, 2 and 5; 1455 = 0x5AF
    // adds bits 8 and 10 to 175; 2047 sets bits 0 to 10. Since 0xFFFFF800 enables nothing and
    // 0x37FF acts as 2047, only bits 0 to 10 shape the set.
    const struct {
        const char* name;
        int32_t rights;
        bool on_line;
        QStringList items;   // enabled menu items
        QStringList buttons; // enabled tool buttons
        QStringList closed;  // windows closed
    } cases[] = {
        {"nobody (0)", 0, false, {}, {}, kAllWindows},
        {"bits above 10 only", int32_t(0xFFFFF800), false, {}, {}, kAllWindows},
        {"operator (138: bits 1, 3, 7)", 138, false,
         {"LoadBRIXSystem1", "ShowImageControlWindow1", "GroupTreeView1", "BRIXConnectonoff1"},
         {"RzTB_load", "RzToolbarButton5"},
         kUserWindows + kLanguageWindows + kDesignWindows + kMonitorEditWindows},
        {"technician (175)", 175, false,
         {"NewBRIXSystem1", "SaveBRIXSystem1", "SaveAsBRIXSystem1", "LoadBRIXSystem1", "Exit1",
          "ShowImageControlWindow1", "GroupTreeView1", "BRIXConnectonoff1"},
         {"RzToolbarButton1", "RzTB_save", "RzTB_load", "RzToolbarButton5"},
         kUserWindows + kLanguageWindows + kDesignWindows + kMonitorEditWindows},
        {"supervisor (1455)", 1455, false,
         {"NewBRIXSystem1", "SaveBRIXSystem1", "SaveAsBRIXSystem1", "LoadBRIXSystem1", "Exit1",
          "ShowImageControlWindow1", "GroupTreeView1", "UserManage1", "BRIXConnectonoff1", "LanguageEdit1"},
         {"RzToolbarButton1", "RzTB_save", "RzTB_load", "RzToolbarButton5"},
         kDesignWindows + kMonitorEditWindows},
        {"designer (2047)", 2047, false, kAllItems, kAllButtons, {}},
        {"administrator (0x37FF)", 0x37FF, false, kAllItems, kAllButtons, {}},
        {"designer on line", 2047, true, all_but(kAllItems, {"Compile2", "Configure1"}).values(),
         all_but(kAllButtons, {"RzTB_compile", "RzToolbarButton6", "RzToolbarButton2"}).values(),
         {"Fm_compile", "ConfigForm"}},
        {"edit monitor alone (bit 6)", 0x040, false, {"ShowImageControlWindow1", "GroupTreeView1"}, {},
         kUserWindows + kLanguageWindows + kConnectWindows + kDesignWindows},
        {"language file alone (bit 9) changes nothing", 0x200, false, {}, {}, kAllWindows},
    };
    for (const auto& c : cases) {
        const enabled_set_s set = rights_enabled_set(c.rights, c.on_line);
        // Each result must hold the full item and button lists, checked by names, with only the
        // expected ones enabled. A missing or extra name therefore fails apart from a wrong flag.
        EXPECT_EQ(names(set.menu_items), set_of(kAllItems)) << c.name;
        EXPECT_EQ(names(set.tool_buttons), set_of(kAllButtons)) << c.name;
        EXPECT_EQ(enabled_names(set.menu_items), set_of(c.items)) << c.name;
        EXPECT_EQ(enabled_names(set.tool_buttons), set_of(c.buttons)) << c.name;
        EXPECT_EQ(set_of(set.windows_to_close), set_of(c.closed)) << c.name;
    }
}

// `allowed` holds what the word permits and `enabled` what is usable. On line, 2047 keeps every
// entry allowed even though the enabled-set test disables compile and configure. Off line, the two
// flags agree.
TEST(Rights, OnLineDisablesWhatTheWordStillAllows)
{
    const enabled_set_s set = rights_enabled_set(2047, true);
    for (const auto& t : set.menu_items)
        EXPECT_TRUE(t.allowed) << t.name.toStdString();
    for (const auto& t : set.tool_buttons)
        EXPECT_TRUE(t.allowed) << t.name.toStdString();
    for (const auto& t : rights_enabled_set(138, false).menu_items)
        EXPECT_EQ(t.allowed, t.enabled) << t.name.toStdString();
}

TEST(Rights, RoleOfAWord)
{
    // The role comes from an exact rights word: 139 (operator plus bit 0) and 0x37FF (which
    // enables as 2047) get no role. The name Administrator gives its role whatever the word, but
    // the match is case-sensitive, so a lowercase name falls back to the word.
    const struct {
        QByteArray name;
        int32_t rights;
        QByteArray role;
    } cases[] = {
        {"op", 138, "Operator"},
        {"t", 175, "Technician"},
        {"s", 1455, "Supervisor"},
        {"d", 2047, "Designer"},
        {"x", 139, ""},
        {"x", 0x37FF, ""},
        {"x", 0, ""},
        {"Administrator", 138, "Administrator"},
        {"administrator", 2047, "Designer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(role_for_account(c.name, c.rights), c.role) << c.name.constData() << " " << c.rights;
    // Bit 11 (0x800) takes 138 out of the operator layout, although bits above 10 change no
    // enabled set.
    EXPECT_TRUE(is_operator_layout(138));
    EXPECT_FALSE(is_operator_layout(138 | 0x800));
}

TEST(Rights, CaptionsOfTheBits)
{
    // Caption indices are bit numbers. Index 4 is the design-window right and index 8 the
    // user-list right that keeps the user windows open.
    const auto& c = privilege_captions();
    EXPECT_STREQ(c[0], "Shut down program");
    EXPECT_STREQ(c[4], "Modify exist design window");
    EXPECT_STREQ(c[8], "Edit User list && File link");
    EXPECT_STREQ(c[10], "Change Language seting");
}

// The Window menu's entries follow the rights of their windows; a window of no rule is free.
TEST(Rights, WindowMenuEntriesFollowTheRightsOfTheirWindows)
{
    // ModeForm is enabled by 0x040 but not by 0x0BF (bits 0-5 and 7), so it follows bit 6.
    // ImageForm is enabled by 175 (bit 7) and not by 0x03F. BoxForm is enabled by 0x080. DSPDForm
    // is enabled by 0x010 (bit 4) but not by 1455, which lacks bit 4. MDForm is enabled by 2047
    // but not by 138.
    const struct {
        const char* window;
        int32_t rights;
        bool enabled;
    } cases[] = {
        {"ModeForm", 175, false},         {"ModeForm", 0x0BF, false},   {"ModeForm", 0x040, true},
        {"ImageForm", 175, true},         {"ImageForm", 0x03F, false},  {"BoxForm", 0x080, true},
        {"BoxForm", 0x00F, false},        {"DSPDForm", 1455, false},    {"DSPDForm", 0x010, true},
        {"MDForm", 138, false},           {"MDForm", 2047, true},       {"GetVer_Form", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_menu_entry_allowed(c.rights, QLatin1String(c.window)), c.enabled) << c.window << " " << c.rights;
}
