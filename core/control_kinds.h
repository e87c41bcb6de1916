#pragma once
// How the model names the kinds of the controls bound to its rows: a control's class name
// text (the parameter table's rules choose by it) and the three kinds of hardware channel.
#include <cstdint>

namespace ctl_class {
inline constexpr const char* knob = "TBMPKnob";
inline constexpr const char* check_button = "TSCheckButton";
inline constexpr const char* fader = "TDovirivBar";
inline constexpr const char* level_meter = "TLedBar";
inline constexpr const char* lamp = "TBrix_imled";
inline constexpr const char* combo_box = "TORVComboBox";
inline constexpr const char* selector = "TOrv_radio";
inline constexpr const char* eq_graph_button = "TEQGrp_Btn";
inline constexpr const char* graph_button = "TGrp_Btn";
inline constexpr const char* group_button = "TCont_Button";
} // namespace ctl_class

// Channel kinds of the channel submenus, the binding rings and the channel view.
enum channel_kind : int { channel_ttl_in = 1, channel_ttl_out = 2, channel_analog = 3 };

// Channel numbers of the channel menus: 1..32.
inline constexpr int kMaxChannel = 32;
