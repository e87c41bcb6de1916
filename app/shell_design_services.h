#pragma once
// The shell's design services: the design model's refusals as message boxes, the status
// window's panes, the off-line check through the link's on-line state, the module control
// windows of the module window table, and the module titles measured in the window's font.
#include "dsp/dsp_design_host.h"

class DesignContext;
class DesignWindowTable;
class ModuleWindowTable;
class OnlineState;
class TMSGForm;
struct startup_windows_s;

class ShellDesignServices : public DspDesignHost {
public:
    // `module_windows` null: the design gets no module control windows (tools, model tests).
    // `windows`: the shell's windows whose status window and second debug log the services
    // write (null: none).
    ShellDesignServices(DesignContext& context, OnlineState& online, ModuleWindowTable* module_windows = nullptr,
                        const startup_windows_s* windows = nullptr);

    void message(const QString& caption, const QString& text, design_box_icon icon) override;
    void show_dsp_usage(const dsp_usage_s& dsp0, const dsp_usage_s& dsp1) override;
    void set_compiled(int flag) override;
    void set_modified(int flag) override;
    bool check_offline(bool warn) override;
    void create_module_window(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded) override;
    void show_module_window(dsp_node_s* module) override;
    // The second debug log (the shell's DebugForm1) is emptied, so it holds this compile's hash
    // dump.
    void compile_started() override;
    // The "3rd Party Control" table (the shell's Fm_amx) is refilled from the compiled design.
    void design_compiled(DspDesign& design) override;
    // Measured with the application font, as the design window draws the titles (estimated
    // when the program has no GUI).
    int title_text_width(const QByteArray& text) const override;

    void set_module_windows(ModuleWindowTable* module_windows) { module_windows_ = module_windows; }
    // The design windows whose refusals the boxes belong to: a box opens over the design window
    // on show (else over the window the user works in).
    void set_design_windows(const DesignWindowTable* design_windows) { design_windows_ = design_windows; }

private:
    TMSGForm* status_window() const;

    DesignContext& context_;
    OnlineState& online_;
    ModuleWindowTable* module_windows_;
    const startup_windows_s* windows_;
    const DesignWindowTable* design_windows_ = nullptr;
};
