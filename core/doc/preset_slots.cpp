/*
 * Keeps three preset slots: only the current slot's design is open, and each of the others waits
 * in its working file as two flag bytes and a document. A switch first runs save_slot_temp on the
 * current slot. read_slot_temp then reads and parses the target's file completely, and only after
 * that does apply_slot install it and the current index move. A target that cannot be read
 * therefore leaves the open design and the current slot as they were. The slot records and the
 * current index live in the DocumentCommands' design context, and init_preset_slots sets the
 * working file path that every later call uses.
 */
#include "core/doc/preset_slots.h"

#include "core/design_context.h"
#include "core/doc/brix_document.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "platform/debug_log.h"
#include "platform/paths.h"

#include <QFile>

#include <algorithm>

QString preset_working_file_path(int slot)
{
    return platform::program_file(QStringLiteral("klt_preset%1.tmp").arg(slot));
}

QByteArray working_file_bytes(uint8_t compiled, uint8_t modified, const QByteArray& document)
{
    QByteArray out;
    out.reserve(document.size() + 2);
    // Any nonzero flag is stored as byte 1, so a 100-byte document makes a 102-byte working file.
    out.append(static_cast<char>(compiled ? 1 : 0));
    out.append(static_cast<char>(modified ? 1 : 0));
    out.append(document);
    return out;
}

bool split_working_file(const QByteArray& bytes, uint8_t& compiled, uint8_t& modified, QByteArray& document,
                        QString* error)
{
    // A file of 0 or 1 bytes, such as the empty one init_preset_slots writes, fails here;
    // read_slot_temp skips empty slots before it gets this far.
    if (bytes.size() < kWorkingFileFlagBytes) {
        if (error) *error = QStringLiteral("the working file holds %1 of its 2 flag bytes").arg(bytes.size());
        return false;
    }
    // The flag bytes come back as stored, not reduced to 0 or 1; apply_slot reduces them.
    compiled = static_cast<uint8_t>(bytes[0]);
    modified = static_cast<uint8_t>(bytes[1]);
    document = bytes.mid(2);
    return true;
}

// Holds what read_slot_temp parsed until apply_slot installs it, so a failed read changes nothing
// that is open.
struct PresetSlotCommands::loaded_slot_s {
    uint8_t compiled = 0;
    uint8_t modified = 0;
    any_document_s doc; // a slot may hold a BRIX system
};

PresetSlotCommands::PresetSlotCommands(DocumentCommands& doc) : doc_(doc) {}

bool PresetSlotCommands::init_preset_slots()
{
    bool ok = true;
    // A failed write does not stop the loop, so every slot still gets its path; the result is
    // false if any write failed.
    for (int i = 0; i < kPresetSlots; ++i) {
        preset_slot_s& s = doc_.context().preset_slots[static_cast<size_t>(i)];
        s = preset_slot_s{};
        s.working_file = preset_working_file_path(i);
        QString error;
        if (!write_scratch_file(s.working_file, QByteArray(), &error)) {
            doc_.show_error(error);
            ok = false;
        }
    }
    // The windows that show the current slot show it.
    doc_.context().set_current_preset_slot(doc_.context().current_preset_slot());
    return ok;
}

void PresetSlotCommands::delete_preset_temp_files()
{
    // Slots without a path or without a file on disk are skipped, and a file that cannot be
    // removed is only logged.
    for (const auto& s : doc_.context().preset_slots)
        if (!s.working_file.isEmpty() && QFile::exists(s.working_file) && !QFile::remove(s.working_file))
            platform::debug_log(QStringLiteral("cannot delete the working file %1").arg(s.working_file));
}

bool PresetSlotCommands::save_slot_temp(int slot)
{
    if (slot < 0 || slot >= kPresetSlots) return false;
    preset_slot_s& s = doc_.context().preset_slots[static_cast<size_t>(slot)];
    if (s.state == slot_empty) return true;
    QString error;
    const DesignContext& ctx = doc_.context();
    // The way back to the slot reads its working file: a design that could not be read from
    // there stays open.
    QByteArray document;
    // The size limit leaves room for the two flag bytes, so flags and document together stay
    // within kMaxDocumentFileBytes.
    if (!doc_.checked_document_bytes(document, error, kMaxDocumentFileBytes - kWorkingFileFlagBytes)) {
        doc_.show_error(QStringLiteral("Preset %1 stays open: its design could not have been read back from its "
                                       "working file:\n%2")
                            .arg(slot + 1)
                            .arg(error));
        return false;
    }
    if (!write_scratch_file(s.working_file, working_file_bytes(ctx.design_compiled(), ctx.design_modified(), document),
                            &error)) {
        doc_.show_error(error);
        return false;
    }
    // Set only after the write succeeded; query_close reads it to decide which waiting slots to
    // ask about.
    s.stored_modified = ctx.design_modified() ? 1 : 0;
    return true;
}

bool PresetSlotCommands::read_slot_temp(int slot, loaded_slot_s& out)
{
    const preset_slot_s& s = doc_.context().preset_slots[static_cast<size_t>(slot)];
    // An empty slot leaves out at its defaults and succeeds; apply_slot then closes the design for
    // it.
    if (s.state == slot_empty) return true;
    QByteArray bytes, document;
    QString error;
    if (!load_file_bytes(s.working_file, bytes, &error)) {
        doc_.show_error(error);
        return false;
    }
    if (!split_working_file(bytes, out.compiled, out.modified, document, &error)) {
        doc_.show_error(QStringLiteral("Preset %1: %2").arg(slot + 1).arg(error));
        return false;
    }
    doc_error_s doc_error;
    if (!read_any_document(document, out.doc, doc_error, doc_.host().read_options())) {
        doc_.show_error(QStringLiteral("Preset %1: %2").arg(slot + 1).arg(doc_error.message()));
        return false;
    }
    return true;
}

bool PresetSlotCommands::apply_slot(int slot, loaded_slot_s&& loaded)
{
    const preset_slot_s& s = doc_.context().preset_slots[static_cast<size_t>(slot)];
    if (s.state == slot_empty) {
        doc_.host().close_design();
        doc_.set_caption(caption_moment::slot_empty);
        doc_.context().set_design_compiled(0);
        doc_.context().set_design_modified(0);
    } else {
        doc_error_s error;
        // The document may hold a design or a BRIX system, so both source paths get the slot's
        // file name.
        loaded.doc.design.source_path = loaded.doc.system.source_path = s.file_name;
        if (!doc_.install_document(std::move(loaded.doc), error)) {
            doc_.show_error(QStringLiteral("Preset %1: %2").arg(slot + 1).arg(error.message()));
            return false;
        }
        // Only a slot opened from a file names itself in current_file_name and in the caption.
        if (s.state == slot_from_file) {
            doc_.context().current_file_name = s.file_name;
            doc_.set_caption(caption_moment::slot_from_file, s.file_name);
        }
        // A new design keeps its modified flag as well, so its changes are asked about.
        doc_.context().set_design_modified(loaded.modified ? 1 : 0);
        doc_.context().set_design_compiled(loaded.compiled ? 1 : 0);
    }
    return true;
}

bool PresetSlotCommands::load_slot_temp(int slot)
{
    if (slot < 0 || slot >= kPresetSlots) return false;
    loaded_slot_s loaded;
    // Reads, then applies, without touching the current slot index; new_in_all_slots uses this to
    // bring slot 0 back.
    return read_slot_temp(slot, loaded) && apply_slot(slot, std::move(loaded));
}

bool PresetSlotCommands::change_preset(int slot)
{
    if (slot < 0 || slot >= kPresetSlots) return false;
    // The open design is written away first; if that fails, the target is not read and nothing
    // changes. Going from 0 to 2 writes klt_preset0.tmp, installs klt_preset2.tmp, then makes 2
    // current.
    if (!save_slot_temp(doc_.context().current_preset_slot())) return false;
    loaded_slot_s loaded;
    if (!read_slot_temp(slot, loaded) || !apply_slot(slot, std::move(loaded))) return false;
    doc_.context().set_current_preset_slot(slot);
    return true;
}

bool PresetSlotCommands::preset_manager_select(int slot)
{
    return change_preset(slot);
}

void PresetSlotCommands::new_in_all_slots()
{
    // New makes the same empty design in every slot: its document is made once, without a
    // design window, and written into the three working files as leaving each slot would write
    // it; then slot 0's comes back from its file, which opens its design window.
    DesignContext& ctx = doc_.context();
    ctx.set_current_preset_slot(0);
    const QByteArray bytes = working_file_bytes(0, 0, write_design_document(doc_.host().new_document()));
    ctx.set_design_compiled(0);
    ctx.set_design_modified(0);
    ctx.current_file_name.clear();
    bool slot0_written = false;
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        ctx.set_preset_slot_file(slot, QString(), slot_new);
        ctx.set_pm_file_modified(1);
        QString error;
        if (!write_scratch_file(ctx.preset_slots[static_cast<size_t>(slot)].working_file, bytes, &error)) {
            doc_.show_error(error);
            // The slots left keep no design; slot 0 gets its new design all the same.
            for (int rest = std::max(slot, 1); rest < kPresetSlots; ++rest)
                ctx.set_preset_slot_file(rest, QString(), slot_empty);
            break;
        }
        // Zero, so query_close asks nothing about an untouched new design.
        ctx.preset_slots[static_cast<size_t>(slot)].stored_modified = 0;
        slot0_written = slot0_written || slot == 0;
    }
    // Loading slot 0 back opens its design window; if slot 0 was never written or its load fails,
    // new_dsp_window opens one directly.
    if (!slot0_written || !load_slot_temp(0))
        doc_.new_dsp_window();
    ctx.set_current_preset_slot(0);
    ctx.set_pm_file_modified(0);
}

bool PresetSlotCommands::query_close(const std::function<bool()>& preset_manager_query_save)
{
    const int first = doc_.context().current_preset_slot();
    // Which design a question is about: its slot and its file.
    auto subject = [this](int slot) { return doc_.slot_subject(slot); };
    // A cancelled question leaves the slot that was open.
    auto stay = [this, first] {
        if (doc_.context().current_preset_slot() != first)
            preset_manager_select(first);
        return false;
    };
    if (!doc_.ask_save(subject(first))) return false;
    // With slot 1 open and slots 0 and 2 modified, the order is slot 1, then slot 0 selected and
    // asked, then slot 2 selected and asked, then the preset manager.
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        if (slot == first) continue;
        const preset_slot_s& s = doc_.context().preset_slots[static_cast<size_t>(slot)];
        // Uses stored_modified, written when the slot was last left, not the live flag of the open
        // design.
        if (s.state == slot_empty || !s.stored_modified) continue;
        if (!preset_manager_select(slot)) return stay();
        if (!doc_.ask_save(subject(slot))) return stay();
    }
    // A null function skips the preset manager's prompt. On success the last slot asked stays
    // open, not the first.
    if (preset_manager_query_save && !preset_manager_query_save()) return stay();
    return true;
}
