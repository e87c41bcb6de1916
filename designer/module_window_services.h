#pragma once
// How the DSP design window makes and shows module control windows: the two hooks of the
// design services that create a module's window when the module is placed or loaded and show
// it on a double click.
#include <QByteArray>

class DspDesign;
class QWidget;
class TComponentForm;
struct dsp_node_s;

// Creates the module's hidden control window: module and design stored, placed at the
// module's canvas position plus the design window's position minus the scroll offsets,
// captioned name + "(" + (instance + 1) + ")", built by ShowAllForm (mode 1 when `loaded`,
// which also marks the window to be placed beside its module at its first showing).
TComponentForm* create_module_control_window(DspDesign& design, dsp_node_s* module,
                                             const QByteArray& name, bool loaded);

// Shows the module's control window (placed beside the module first when so marked) and
// lists it in the Window menu. Nothing for a module without window.
void show_module_control_window(dsp_node_s* module);

// Installs the two functions above as the design services' module-window hooks.
void install_module_window_services();
