/*
 * Reads and writes the preset manager file, which is a magic number followed by one
 * length-prefixed path per preset (the reader takes three), and runs the preset manager's New,
 * Open and Save commands over the preset slots through DocumentCommands and PresetSlotCommands. A
 * save builds the bytes, alters them as the platform does, and checks that the reader accepts
 * them; only then does it write and update pm_file_path and the modified flag. Open reads and
 * checks the whole file first, then selects each slot in turn, asks about its unsaved design, and
 * loads or empties it. release_shared_names then unnames any kept slot whose file another slot has
 * just opened.
 */
#include "core/doc/pm_file.h"

#include "core/design_context.h"

#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/doc/preset_slots.h"
#include "platform/binio.h"
#include "platform/native_files.h"

QByteArray write_pm_file(const pm_paths& paths)
{
    QByteArray out;
    platform::put_u32le(out, kPmFileMagic);
    // Each path is written as its byte length (u32, little-endian) followed by its bytes; an empty
    // path writes a length of 0 and nothing more.
    for (const QString& p : paths) {
        const QByteArray bytes = platform::path_bytes(p);
        platform::put_u32le(out, static_cast<uint32_t>(bytes.size()));
        out.append(bytes);
    }
    return out;
}

bool read_pm_file(const QByteArray& bytes, pm_paths& paths, QString* error)
{
    DocReader in(bytes);
    in.set_section(QStringLiteral("preset manager file"));
    uint32_t magic = 0;
    // A file too short to hold the magic number and a wrong magic number both give the same
    // bad_magic message.
    if (!in.u32(magic, "the magic number") || magic != kPmFileMagic) {
        if (error) *error = pm_text::bad_magic;
        return false;
    }
    // The paths are read into a local array, so the caller's paths are left unchanged on any
    // failure.
    pm_paths read;
    for (int i = 0; i < 3; ++i) {
        // The length is unsigned: checked against what the file holds before it is used.
        const qsizetype at = in.pos();
        uint32_t n = 0;
        QByteArray p;
        const QString what = QStringLiteral("the path of preset %1").arg(i + 1);
        // Fewer than 4 bytes left means the length itself is cut off, and the error is reported at
        // the current position.
        if (in.remaining() < 4)
            in.fail(QStringLiteral("the length of %1 is cut off by the end of the file").arg(what));
        else if (in.u32(n, "a path length") && static_cast<quint64>(n) > static_cast<quint64>(in.remaining()))
            in.fail_at(at, QStringLiteral("%1 of %2 bytes is cut off by the end of the file").arg(what).arg(n));
        else
            in.bytes(p, static_cast<qsizetype>(n), "a path");
        if (!in.ok()) {
            if (error)
                *error = QStringLiteral("The preset manager file is damaged (byte %1): %2.")
                             .arg(in.error().offset)
                             .arg(in.error().text);
            return false;
        }
        // A length of 0 gives an empty path, which Open treats as a slot with no document.
        read[static_cast<size_t>(i)] = platform::path_from_bytes(p);
    }
    paths = read;
    return true;
}

QString pm_file_reopen_refusal(const QByteArray& bytes)
{
    // The size is checked before parsing, against the same limit that open_checked loads with.
    if (bytes.size() > kMaxPmFileBytes) return larger_than_opened(bytes.size(), kMaxPmFileBytes);
    pm_paths paths;
    QString error;
    // An empty result means the reader accepts the bytes.
    return read_pm_file(bytes, paths, &error) ? QString() : error;
}

PresetManager::PresetManager(DocumentCommands& doc, PresetSlotCommands& slot_commands) : doc_(doc), slots_(slot_commands) {}

bool PresetManager::check_offline(bool warn)
{
    return doc_.check_offline(warn);
}

bool PresetManager::query_save()
{
    if (!doc_.context().pm_file_modified()) return true;
    // Cancel, and any answer other than Yes or No, stops the caller; Yes goes on only if the save
    // succeeds.
    switch (doc_.ask_with_side_windows_waiting(pm_text::modified_question, true)) {
    case doc_answer::yes: return pm_save();
    case doc_answer::no: return true;
    default: return false;
    }
}

bool PresetManager::pm_new()
{
    // While a retrieve runs, the off-line check is skipped.
    if (!doc_.retrieve_running() && !check_offline(true)) return false;
    if (!query_save()) return false;
    doc_.context().pm_file_path.clear();
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        // The slot is selected first so that file_new works on it; file_new's result is ignored,
        // so a slot whose question was cancelled keeps its design and the loop goes on.
        slots_.preset_manager_select(slot);
        doc_.file_new(doc_.slot_subject(slot));
    }
    slots_.preset_manager_select(0);
    doc_.context().set_pm_file_modified(0);
    return true;
}

QString PresetManager::ask_pm_file_name()
{
    file_dialog_request_s r;
    r.save = true;
    r.default_extension = pm_text::extension;
    r.filter = pm_text::filter;
    return with_default_extension(doc_.hooks().file_dialog ? doc_.hooks().file_dialog(r) : QString(), r.default_extension);
}

bool PresetManager::save_to(const QString& path)
{
    // A slot's design document or working file is no place for the list of documents.
    const int slot = doc_.slot_document_of(path);
    // This includes the current slot's own document.
    if (slot >= 0) {
        doc_.show_message(QString(), document_text::same_as_preset + QString::number(slot + 1));
        return false;
    }
    if (doc_.refuse_working_file(path)) return false;
    pm_paths paths;
    for (int i = 0; i < kPresetSlots; ++i) paths[static_cast<size_t>(i)] = doc_.context().preset_slots[static_cast<size_t>(i)].file_name;
    QByteArray bytes = write_pm_file(paths);
    // The bytes are altered before the check, so the check sees exactly what will be written.
    platform::alter_saved_bytes(bytes);
    // A file its Open would refuse never replaces the one there.
    QString error = pm_file_reopen_refusal(bytes);
    if (!error.isEmpty()) {
        doc_.show_error(document_text::not_saved(QStringLiteral("The preset manager file"), path, error));
        return false;
    }
    // On a failed write, pm_file_path and the modified flag stay as they were.
    if (!save_file_bytes(path, bytes, &error)) {
        doc_.show_error(error);
        return false;
    }
    doc_.context().pm_file_path = path;
    doc_.context().set_pm_file_modified(0);
    return true;
}

bool PresetManager::pm_save()
{
    // With no file yet, the name comes from the save dialog; a cancelled dialog ends the save as
    // not done.
    const QString path = doc_.context().pm_file_path.isEmpty() ? ask_pm_file_name() : doc_.context().pm_file_path;
    if (path.isEmpty()) return false;
    return save_to(path);
}

bool PresetManager::pm_save_as()
{
    const QString path = ask_pm_file_name();
    if (path.isEmpty()) return false;
    return save_to(path);
}

bool PresetManager::pm_open()
{
    if (!doc_.retrieve_running() && !check_offline(true)) return false;
    if (!query_save()) return false;
    file_dialog_request_s r;
    r.filter = pm_text::filter;
    const QString path = doc_.hooks().file_dialog ? doc_.hooks().file_dialog(r) : QString();
    if (path.isEmpty()) return false;
    return open_checked(path);
}

bool PresetManager::open_file(const QString& path)
{
    // Unlike pm_open, this always requires off line, and an empty path returns before any question
    // is asked.
    if (!check_offline(true) || path.isEmpty() || !query_save()) return false;
    return open_checked(path);
}

void PresetManager::release_shared_names(const std::array<bool, kPresetSlots>& took)
{
    // A slot that kept its design (its question cancelled, its document refused) may name the
    // file another slot has just opened; it keeps the design under no name, so that neither
    // slot's Save overwrites the other's.
    const auto& presets = doc_.context().preset_slots;
    for (int s = 0; s < kPresetSlots; ++s) {
        const preset_slot_s& kept = presets[static_cast<size_t>(s)];
        if (took[static_cast<size_t>(s)] || kept.file_name.isEmpty()) continue;
        const QString name = canonical_document_path(kept.file_name);
        for (int t = 0; t < kPresetSlots; ++t) {
            const preset_slot_s& other = presets[static_cast<size_t>(t)];
            if (t == s || !took[static_cast<size_t>(t)] || other.file_name.isEmpty()
                || canonical_document_path(other.file_name) != name)
                continue;
            doc_.show_error(QStringLiteral("Preset %1: %2%3").arg(s + 1).arg(document_text::same_as_preset).arg(t + 1));
            // For the current slot, current_file_name is cleared as well, so its next Save asks
            // for a name.
            if (s == doc_.context().current_preset_slot()) doc_.context().current_file_name.clear();
            doc_.context().set_preset_slot_file(s, QString(), slot_new);
            // Only the first clash is reported for each kept slot.
            break;
        }
    }
}

bool PresetManager::open_checked(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!load_file_bytes(path, bytes, &error, kMaxPmFileBytes)) {
        doc_.show_error(error);
        return false;
    }
    pm_paths paths;
    if (!read_pm_file(bytes, paths, &error)) {
        doc_.show_error(error);
        return false;
    }
    // The path is recorded once the file has been read, even if every slot then refuses its
    // document.
    doc_.context().pm_file_path = path;
    for (int i = 0; i < kPresetSlots; ++i) {
        QString& p = paths[static_cast<size_t>(i)];
        if (p.isEmpty()) continue;
        // A path that is missing, not a regular file, or over the document size limit is reported
        // and dropped, and that slot then starts empty.
        if (!platform::check_regular_file(p, kMaxDocumentFileBytes, &error)) {
            doc_.show_error(QStringLiteral("Preset %1: %2").arg(i + 1).arg(error));
            p.clear();
            continue;
        }
        // One document in two slots: each slot's Save would overwrite the other's design.
        for (int j = 0; j < i; ++j)
            if (!paths[static_cast<size_t>(j)].isEmpty()
                && canonical_document_path(paths[static_cast<size_t>(j)]) == canonical_document_path(p)) {
                doc_.show_error(QStringLiteral("Preset %1: %2%3").arg(i + 1).arg(document_text::same_as_preset).arg(j + 1));
                p.clear();
                break;
            }
    }
    std::array<bool, kPresetSlots> took{};
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        // A slot that cannot be selected is skipped, and took stays false for it.
        if (!slots_.preset_manager_select(slot)) continue;
        if (!doc_.ask_save_direct(doc_.slot_subject(slot))) continue; // the slot keeps its design
        const QString& p = paths[static_cast<size_t>(slot)];
        // An empty path gives the slot an empty design in state new, and that counts as taken.
        if (p.isEmpty()) {
            doc_.new_dsp_window();
            doc_.context().set_preset_slot_file(slot, QString(), slot_new);
            took[static_cast<size_t>(slot)] = true;
        } else {
            // A refused document leaves the slot as it was.
            took[static_cast<size_t>(slot)] = doc_.load_design_file(p);
        }
    }
    // Runs after every slot has been handled, so the clashes are checked against the final file
    // names.
    release_shared_names(took);
    slots_.preset_manager_select(0);
    doc_.context().set_pm_file_modified(0);
    return true;
}
