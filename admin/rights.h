#pragma once
// The rights word of an account and of the logged-in user: its bits, the role words, and what
// a word enables in the main window (menu items and tool buttons by object name, the windows
// that close when their item is disabled). Plain functions over the word; the shell's rights
// pass applies the result to the widgets.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Bits of the rights word (bits 0 to 10 have meanings, the others none).
constexpr int32_t right_shut_down = 0x001;
constexpr int32_t right_connect = 0x002;
constexpr int32_t right_new_design = 0x004;
constexpr int32_t right_load_design = 0x008;
constexpr int32_t right_modify_design = 0x010;
constexpr int32_t right_adjust_elements = 0x020;
constexpr int32_t right_edit_monitor = 0x040;
constexpr int32_t right_adjust_monitor = 0x080;
constexpr int32_t right_manage_users = 0x100;
constexpr int32_t right_edit_language_file = 0x200;
constexpr int32_t right_change_language = 0x400;
constexpr int kRightsBits = 11;
constexpr int32_t kRightsMask = 0x7FF;

// Role words (what the account editor's role buttons set).
constexpr int32_t kOperatorRights = 138;
constexpr int32_t kTechnicianRights = 175;
constexpr int32_t kSupervisorRights = 1455;
constexpr int32_t kDesignerRights = 2047;

// Captions of the bits, item i is bit i ("User Privileges").
const std::array<const char*, kRightsBits>& privilege_captions();

// Role of a rights word: "Operator", "Technician", "Supervisor", "Designer", or empty for any
// other word. An account named exactly "Administrator" has the role "Administrator" instead.
QByteArray role_for_rights(int32_t rights);
QByteArray role_for_account(const QByteArray& name, int32_t rights);

// The word 138 selects the operator layout (the Monitor window alone).
inline bool is_operator_layout(int32_t rights) { return rights == kOperatorRights; }

// Whether a word may have the design windows (a single design's window, a BRIX system's
// Machine Deployment and unit windows, the module palette beside them): the right to modify
// designs. A word without it gets the Monitor window when a design is opened.
bool design_windows_allowed(int32_t rights);

// One object the rights pass enables or disables, by object name.
struct rights_target_s {
    QString name;
    bool enabled = false;
    // Whether the rights word alone allows it (an item the word allows may still be disabled
    // while on line).
    bool allowed = false;
};

// What a rights word enables in the main window.
struct enabled_set_s {
    // The second-level menu items of the main menu that the word decides, in menu order.
    std::vector<rights_target_s> menu_items;
    // The main window's tool buttons that follow them.
    std::vector<rights_target_s> tool_buttons;
    // Windows (object names) closed because their item is disabled, with the dialogs opened
    // from them, and the windows that edit the Monitor window when the word may not.
    std::vector<QString> windows_to_close;
};

// The enabled set of a rights word; Compile and "Store preset" (with their tool buttons)
// also need the program off line.
enabled_set_s rights_enabled_set(int32_t rights, bool on_line);

// Whether the Window menu's entry of a window (by its object name) is enabled for a word: the
// design and Machine Deployment windows need bit 4, the tool window bit 6, the Monitor and
// group windows bit 6 or 7; any other window's entry is enabled.
bool window_menu_entry_allowed(int32_t rights, const QString& window_name);
