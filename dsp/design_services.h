#pragma once
// What the DSP design model and window use of other windows: message boxes, the status
// window's panes, the off-line check, the design lock, removal of a module's parameter rows,
// module control windows and the Window menu. Each is a replaceable hook with a working
// default, so the model runs in tests and tools without those windows.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class DspDesign;
struct dsp_node_s;
struct dsp_usage_s;

enum class design_box_icon { none, stop };

struct design_services_s {
    // A message box with OK (the model's refusals: end modules, loops, lock).
    std::function<void(const QString& caption, const QString& text, design_box_icon icon)> message;
    // The status window's DSP-load pane (DSP0 load and lines, DSP1 load).
    std::function<void(const dsp_usage_s& dsp0, const dsp_usage_s& dsp1)> show_dsp_usage;
    // The status window's compiled and modified panes.
    std::function<void(int flag)> set_compiled;
    std::function<void(int flag)> set_modified;
    // True when off line; otherwise false, after the "disconnect first" prompt when warn.
    std::function<bool(bool warn)> check_offline;
    // True while the design is locked.
    std::function<bool()> design_locked;
    // Removes every parameter row of the module (by module id and unit number).
    std::function<void(dsp_node_s* module, int32_t module_id, int32_t dsp_index)> remove_module_params;
    // Creates the module control window of a module whose rows were just built (`loaded`:
    // rows came from a document); null when there is none.
    std::function<QWidget*(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded)>
        create_module_window;
    // Shows a module's control window (double click).
    std::function<void(dsp_node_s* module)> show_module_window;
    // Window menu entries of windows that come and go.
    std::function<void(QWidget* window)> add_window_menu;
    std::function<void(QWidget* window)> remove_window_menu;
};

// The program's hooks (defaults installed on first use).
design_services_s& design_services();
// Puts every hook back to its default.
void reset_design_services();

// Texts of the design window.
namespace design_text {
inline const QString locked = QStringLiteral("Design is locked");
inline const QString loop = QStringLiteral("System contain loop");
inline const QString one_input = QStringLiteral("Only 1 input module is allowed");
inline const QString one_external_input = QStringLiteral("System already has Expend Input");
inline const QString one_output = QStringLiteral("Only 1 output module is allowed");
inline const QString one_external_output = QStringLiteral("System already has Expend Output");
inline const QString disconnect_first = QStringLiteral("You must first disconnect from the device.");
} // namespace design_text
