#pragma once
// The three preset slots. Only the current slot's design is open; the others wait in working
// files in the program folder ("klt_preset<N>.tmp": the compiled and modified flags, then a
// design document). Switching slots writes the open design into its working file and loads the
// target's. PresetSlotCommands holds the slot logic of the main window and the preset window.
#include "core/globe.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class DocumentCommands;

// Working file of a slot in the program folder.
QString preset_working_file_path(int slot);

// A working file's flag bytes (compiled, modified) ahead of its document.
constexpr qsizetype kWorkingFileFlagBytes = 2;
// Contents of a working file: the two flag bytes, then the document.
QByteArray working_file_bytes(uint8_t compiled, uint8_t modified, const QByteArray& document);
// Splits a working file; false with a reason when it is shorter than its two flag bytes.
bool split_working_file(const QByteArray& bytes, uint8_t& compiled, uint8_t& modified, QByteArray& document,
                        QString* error);

class PresetSlotCommands {
public:
    explicit PresetSlotCommands(DocumentCommands& doc);

    // Main window creation: every slot empty with its working file created empty.
    // False (and a message) when a working file cannot be created.
    bool init_preset_slots();
    // Program end: deletes the three working files.
    void delete_preset_temp_files();

    // Switches the open design to a slot: the current design goes into its working file and
    // the target's comes back. Nothing changes (false, with a message) when the current design
    // cannot be written or the target's working file cannot be read.
    bool change_preset(int slot);
    // Writes the open design into the slot's working file (nothing for an empty slot).
    bool save_slot_temp(int slot);
    // Replaces the open design by the one in the slot's working file.
    bool load_slot_temp(int slot);

    // change_preset (the windows that show the current slot follow the design context).
    bool preset_manager_select(int slot);
    // The preset window's creation: New in slots 0, 1 and 2, back to slot 0, the preset
    // manager file not modified.
    void new_in_all_slots();

    // Before the program ends: the open design's save prompt, then the same prompt for every
    // other slot whose design is modified (that slot is selected first), each naming its slot
    // and file, then the preset manager's prompt. False when one was cancelled: the program
    // stays open on the slot that was open. preset_manager_query_save is passed in by the caller.
    bool query_close(const std::function<bool()>& preset_manager_query_save);

    DocumentCommands& document() { return doc_; }

private:
    struct loaded_slot_s;
    bool read_slot_temp(int slot, loaded_slot_s& out);
    bool apply_slot(int slot, loaded_slot_s&& loaded);

    DocumentCommands& doc_;
};
