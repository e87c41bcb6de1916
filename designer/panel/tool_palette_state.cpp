/*
 * Moves the palette between its tool and mode states: enter_control_mode stores the tool that was
 * down in remembered_tool_, and enter_edit_mode presses it again.
 */
#include "designer/panel/tool_palette_state.h"

bool ToolPaletteState::click_tool(panel_tool t)
{
    if (t == panel_tool::none)
        return false;
    if (tool_ == t) {
        tool_ = panel_tool::none;
        tool_active_ = false;
        return false;
    }
    tool_ = t;
    tool_active_ = true;
    return true;
}

void ToolPaletteState::release_tool()
{
    tool_ = panel_tool::none;
    tool_active_ = false;
}

bool ToolPaletteState::enter_edit_mode()
{
    if (edit_mode_)
        return false;
    edit_mode_ = true;
    if (remembered_tool_ != panel_tool::none) {
        tool_ = remembered_tool_;
        tool_active_ = true;
    }
    return true;
}

bool ToolPaletteState::enter_control_mode()
{
    if (!edit_mode_)
        return false;
    edit_mode_ = false;
    // The first button found down, in the order select, move picture, load picture, label,
    // Delete, group, is released and remembered.
    if (tool_ == panel_tool::select || tool_ == panel_tool::move_picture || tool_ == panel_tool::load_picture ||
        tool_ == panel_tool::add_label) {
        remembered_tool_ = tool_;
        tool_ = panel_tool::none;
    } else if (delete_down_) {
        remembered_tool_ = panel_tool::none;
        delete_down_ = false;
    } else if (tool_ == panel_tool::add_group) {
        remembered_tool_ = tool_;
        tool_ = panel_tool::none;
    }
    // With nothing down the remembered tool is kept, but tool_active_ is cleared in every case.
    tool_active_ = false;
    return true;
}
