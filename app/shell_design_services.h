#pragma once
// The shell's design services: the design model's refusals as message boxes, the status
// window's panes, the off-line check through the link's on-line state, and the module control
// windows of the module window table.
#include "dsp/design_services.h"

class DesignContext;
class ModuleWindowTable;
class online_state;

class ShellDesignServices : public DesignServices {
public:
    // `module_windows` null: the design gets no module control windows (tools, model tests).
    ShellDesignServices(DesignContext& context, online_state& online, ModuleWindowTable* module_windows = nullptr);

    void message(const QString& caption, const QString& text, design_box_icon icon) override;
    void show_dsp_usage(const dsp_usage_s& dsp0, const dsp_usage_s& dsp1) override;
    void set_compiled(int flag) override;
    void set_modified(int flag) override;
    bool check_offline(bool warn) override;
    void create_module_window(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded) override;
    void show_module_window(dsp_node_s* module) override;
    // The second debug log (DebugForm1) is emptied, so it holds this compile's hash dump.
    void compile_started() override;

    void set_module_windows(ModuleWindowTable* module_windows) { module_windows_ = module_windows; }

private:
    DesignContext& context_;
    online_state& online_;
    ModuleWindowTable* module_windows_;
};
