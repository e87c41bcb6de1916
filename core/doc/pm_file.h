#pragma once
// The preset manager file (.opm): magic 0x24958721, then the document paths of the three
// preset slots, each as a 32-bit length and the file system's bytes (empty: a new design).
// PresetManager holds the "Preset manager" menu commands.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class DocumentCommands;
class PresetSlotCommands;

constexpr uint32_t kPmFileMagic = 0x24958721u;
// Largest preset manager file read: three paths of the longest length a path may have.
constexpr qint64 kMaxPmFileBytes = 64 * 1024;

using pm_paths = std::array<QString, 3>;

QByteArray write_pm_file(const pm_paths& paths);
// Reads an .opm file; false with the message to show: "Not supported manager file format"
// for a wrong magic number, a description of the damage otherwise.
bool read_pm_file(const QByteArray& bytes, pm_paths& paths, QString* error);
// Reads bytes about to be saved as a preset manager file as its Open reads the file: no more
// than kMaxPmFileBytes, taken by read_pm_file. Empty when they would open, else the reason.
QString pm_file_reopen_refusal(const QByteArray& bytes);

namespace pm_text {
inline const QString bad_magic = QStringLiteral("Not supported manager file format");
inline const QString modified_question = QStringLiteral("Preset manager file modified, save?");
inline const QString filter = QStringLiteral("PRESET MANAGER|*.opm");
inline const QString extension = QStringLiteral("opm");
} // namespace pm_text

class PresetManager {
public:
    PresetManager(DocumentCommands& doc, PresetSlotCommands& slot_commands);

    // "Preset manager file modified, save?" when the file is modified; Yes saves. True when
    // the caller may go on (not modified, No, or Yes and saved).
    bool query_save();
    // New: a new design in every slot (each asks about its own modified design), slot 0
    // selected, no preset manager file.
    bool pm_new();
    // Save to pm_file_path, or to a chosen name.
    bool pm_save();
    // Save to a chosen name; a cancelled dialog keeps the old name.
    bool pm_save_as();
    // Open with the open dialog.
    bool pm_open();
    // Opens a named .opm file (also for a user's linked file). The file is read completely
    // before anything changes; a slot whose document cannot be read keeps its design.
    bool open_file(const QString& path);
    // The save dialog for .opm files; empty when cancelled.
    QString ask_pm_file_name();

private:
    bool check_offline(bool warn);
    bool save_to(const QString& path);
    bool open_checked(const QString& path);
    void release_shared_names(const std::array<bool, 3>& took);

    DocumentCommands& doc_;
    PresetSlotCommands& slots_;
};
