#pragma once
// The objects the shell owns for the whole run, as the windows receive them: the shell hands
// them to a window at its construction or through the window's set_shell_objects, called once
// by the shell. Every pointer may be null in a test that builds only part of the program.
class ControlRegistry;
class DesignContext;
class DesignWindowTable;
class ModuleLibrary;
class ModuleWindowTable;
class OutputQueue;
class ParameterOutput;
class DspDesignHost;
class DisplayListSync;
class OnlineState;
class ParameterWriter;
class WindowMenu;

struct shell_objects_s {
    DesignContext* context = nullptr;
    ModuleLibrary* library = nullptr;
    ControlRegistry* controls = nullptr;
    DesignWindowTable* design_windows = nullptr;
    ModuleWindowTable* module_windows = nullptr;
    OutputQueue* output_queue = nullptr;
    ParameterOutput* output = nullptr;
    OnlineState* online = nullptr;
    ParameterWriter* writer = nullptr;
    DisplayListSync* display_sync = nullptr;
    WindowMenu* menu = nullptr;
    DspDesignHost* services = nullptr;
};
