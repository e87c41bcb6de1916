#pragma once
// What the DSP design model asks of the windows around it: message boxes for its refusals,
// the status window's panes, the off-line check, the module control windows of its modules,
// and the width of a module title in the design window's font. The shell implements it (app/shell_design_services.h) and passes it to every
// design; the model holds no widget and shows nothing itself.
#include <QByteArray>
#include <QString>

#include <cstdint>

class DspDesign;
struct dsp_node_s;
struct dsp_usage_s;

enum class design_box_icon { none, stop };

class DspDesignHost {
public:
    virtual ~DspDesignHost() = default;

    // A message box with OK (the model's refusals: end modules, loops, lock).
    virtual void message(const QString& caption, const QString& text, design_box_icon icon) = 0;
    // The status window's DSP-load pane (DSP0 load and lines, DSP1 load).
    virtual void show_dsp_usage(const dsp_usage_s& dsp0, const dsp_usage_s& dsp1) = 0;
    // The compiled and modified flags with their status panes.
    virtual void set_compiled(int flag) = 0;
    virtual void set_modified(int flag) = 0;
    // True when off line; otherwise false, after the "disconnect first" prompt when warn.
    virtual bool check_offline(bool warn) = 0;
    // Creates the module control window of a module whose rows were just built (`loaded`: rows
    // came from a document). Nothing when the program makes no module windows.
    virtual void create_module_window(DspDesign& design, dsp_node_s* module, const QByteArray& name,
                                      bool loaded) = 0;
    // Shows a module's control window (double click) and lists it in the Window menu.
    virtual void show_module_window(dsp_node_s* module) = 0;
    // A compile starts: the second debug log is emptied.
    virtual void compile_started() {}
    // A compile succeeded: the "3rd Party Control" table is refilled from the design.
    virtual void design_compiled(DspDesign& /*design*/) {}
    // Width in pixels of a module's title line in the design window's font; without a font at
    // hand 6 pixels a character.
    virtual int title_text_width(const QByteArray& text) const { return 6 * static_cast<int>(text.size()); }
};

// Texts of the design window.
namespace design_text {
inline const QString locked = QStringLiteral("Design is locked");
inline const QString loop = QStringLiteral("System contain loop");
inline const QString one_input = QStringLiteral("Only 1 input module is allowed");
inline const QString one_external_input = QStringLiteral("System already has Expend Input");
inline const QString one_output = QStringLiteral("Only 1 output module is allowed");
inline const QString one_external_output = QStringLiteral("System already has Expend Output");
inline const QString disconnect_first = QStringLiteral("You must first disconnect from the device.");
// A module type that cannot be placed (%1 the type id, %2 its catalogue name).
inline const QString no_catalogue_row = QStringLiteral("Module type %1 has no row in the module catalogue.");
inline const QString not_in_library = QStringLiteral("Module type %1 (\"%2\") is not in the module library.");
} // namespace design_text
