#pragma once
// The program's document commands, owned by the shell: the open design as the windows hold it
// (WindowedDesign), the File commands, the three preset slots and the preset manager file.
// Their messages and questions are message boxes, their file dialogs belong to the main window.
// What they change reaches the windows through the design context's signals (flags, sample
// rate, current slot, a slot's file) and the File commands' own (caption, the side windows
// around a question, a document opened), connected here.
#include "core/ui/fm_preset_form.h"

#include <memory>

class DocumentCommands;
class PresetManager;
class PresetSlotCommands;
class ProgramShell;
class WindowedDesign;

class ProgramDocuments : public PresetSlotHost {
public:
    explicit ProgramDocuments(ProgramShell& shell);
    ~ProgramDocuments() override;
    ProgramDocuments(const ProgramDocuments&) = delete;
    ProgramDocuments& operator=(const ProgramDocuments&) = delete;

    WindowedDesign& design_host() { return *host_; }
    DocumentCommands& commands() { return *commands_; }
    PresetSlotCommands& slot_commands() { return *slots_; }
    PresetManager& preset_manager() { return *manager_; }

    // Switches the open design to a slot. A refused switch (its message shown) keeps the open
    // design, and the windows that show the current slot show it again, whatever a combo box
    // or menu item was left at.
    bool change_preset(int slot) override;
    // Start-up: New in the three slots, back to slot 0, the preset manager file unmodified.
    void new_in_all_slots() override;
    // A slot chosen in the main menu or the Monitor window: change_preset, and on line the
    // processor's preset follows (the preset window's re-check).
    bool choose_preset(int slot);

private:
    ProgramShell& shell_;
    std::unique_ptr<WindowedDesign> host_;
    std::unique_ptr<DocumentCommands> commands_;
    std::unique_ptr<PresetSlotCommands> slots_;
    std::unique_ptr<PresetManager> manager_;
};
