/*
 * Handles the document commands (new, open, save and save as) and the helpers they use. Free
 * functions map the build edition to an index into the caption, extension and filter tables, turn
 * "NAME|patterns" filters into dialog patterns that match either case, and put paths into a
 * canonical form so that preset slot files can be compared. DocumentCommands runs the command
 * flows against the DesignContext, OnlineState and DesignHost it is given, and asks through hooks
 * that may be missing. Saving captures the design as bytes, checks that those bytes would open
 * again, writes them, and only then updates the file name, slot, caption and modified flag.
 * Opening reads and installs the bytes before any of that state changes.
 */
#include "core/doc/document_commands.h"

#include "core/build_config.h"
#include "core/design_context.h"
#include "core/doc/brix_document.h"
#include "core/doc/preset_slots.h"
#include "core/online_state.h"
#include "platform/native_files.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <utility>
#include <vector>

// Any other edition maps to 0, which keeps every three-entry table below in range.
int edition_index(int32_t edition)
{
    if (edition == build::kEditionKLT8) return 1;
    if (edition == build::kEditionQZ310) return 2;
    return 0;
}

// Every table is indexed by the edition index. The prefixes that end in "(" get the path and ")"
// appended by with_path, while brix_new gives the same caption for every edition.
QString design_caption(caption_moment moment, int32_t edition, const QString& path)
{
    static const char* const after_new[] = {"Corvanix System (new)", "Veltrane System (new)", "QZ - 310 (new)"};
    static const char* const after_open[] = {"Corvanix System (", "Veltrane System (", "QZ - 310 ("};
    static const char* const after_save[] = {"ORV System (", "KLT8 System (", "QZ - 310 System ("};
    static const char* const after_save_as[] = {"Corvanix System (", "Veltrane System (", "QZ - 310 System ("};
    static const char* const slot_file[] = {"ORV System (", "KLT8 System (", "QZ310 System ("};
    static const char* const slot_none[] = {"ORV System", "KLT8 System", "QZ310 System"};
    const int e = edition_index(edition);
    const auto with_path = [&](const char* prefix) {
        return QString::fromLatin1(prefix) + path + QLatin1Char(')');
    };
    switch (moment) {
    case caption_moment::after_new: return QString::fromLatin1(after_new[e]);
    case caption_moment::after_open: return with_path(after_open[e]);
    case caption_moment::after_save: return with_path(after_save[e]);
    case caption_moment::after_save_as: return with_path(after_save_as[e]);
    case caption_moment::brix_new: return QStringLiteral("BRIX System (new)");
    case caption_moment::slot_from_file: return with_path(slot_file[e]);
    case caption_moment::slot_empty: return QString::fromLatin1(slot_none[e]);
    }
    // Reached only for a moment value outside the listed ones, which then gets an empty caption.
    return {};
}

// A BRIX system uses its own extension and filter whatever the edition; a single design uses those
// of the edition.
file_dialog_request_s design_save_dialog(document_kind kind, int32_t edition)
{
    static const char* const ext[] = {"orv", "klt", "qz"};
    static const char* const filter[] = {"ORV|*.orv", "KLT8|*.klt", "QZ310|*.qz"};
    file_dialog_request_s r;
    r.save = true;
    if (kind == document_kind::brix_system) {
        r.default_extension = QStringLiteral("brx");
        r.filter = QStringLiteral("BRIX|*.brx");
    } else {
        const int e = edition_index(edition);
        r.default_extension = QString::fromLatin1(ext[e]);
        r.filter = QString::fromLatin1(filter[e]);
    }
    return r;
}

// Opening offers only the edition's filter and sets no default extension.
file_dialog_request_s design_open_dialog(int32_t edition)
{
    static const char* const filter[] = {"ORV|*.orv", "KLT8|*.klt", "QZ310|*.qz"};
    file_dialog_request_s r;
    r.save = false;
    r.filter = QString::fromLatin1(filter[edition_index(edition)]);
    return r;
}

namespace {

// The "NAME|patterns" pairs of a filter.
std::vector<std::pair<QString, QStringList>> filter_pairs(const QString& filter)
{
    // Parts are taken two at a time as name and patterns; a trailing name without patterns is
    // dropped. For example, "ORV|*.orv" gives ("ORV", ["*.orv"]). Patterns are split on ';' and
    // trimmed, and empty ones are skipped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<std::pair<QString, QStringList>> out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) patterns << p.trimmed();
        out.emplace_back(parts[i], patterns);
    }
    return out;
}

// A wildcard pattern whose letters match either case; bracket sets are kept as they are.
QString any_case(const QString& pattern)
{
    QString out;
    bool in_set = false;
    // Each letter that has two cases becomes a bracket set: "*.orv" turns into "*.[oO][rR][vV]".
    // Characters inside an existing [...] are copied up to and including the ']'.
    for (const QChar c : pattern) {
        if (in_set) {
            out += c;
            in_set = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            out += c;
            in_set = true;
        } else if (c.isLetter() && c.toLower() != c.toUpper()) {
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// A pattern that appears in more than one pair is listed once, compared after the change of case.
QStringList dialog_name_patterns(const QString& filter)
{
    QStringList out;
    for (const auto& [name, patterns] : filter_pairs(filter))
        for (const QString& p : patterns)
            if (!out.contains(any_case(p))) out << any_case(p);
    return out;
}

// Each pair becomes "NAME (patterns)" with its patterns separated by spaces, and the pairs are
// joined with ";;". For example: "ORV (*.[oO][rR][vV])".
QString qt_dialog_filter(const QString& filter)
{
    QStringList out;
    for (const auto& [name, patterns] : filter_pairs(filter)) {
        QStringList any;
        for (const QString& p : patterns) any << any_case(p);
        out << QStringLiteral("%1 (%2)").arg(name, any.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

// The extension is added only when the file name has no suffix: "d/design" with "orv" gives
// "d/design.orv", while "d/design.txt" is returned as it is.
QString with_default_extension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + QLatin1Char('.') + extension;
}

QString document_text::not_saved(const QString& what, const QString& path, const QString& reason)
{
    return QStringLiteral("%1 was not saved to \"%2\"; the file was left as it was. Saved, it could not have been "
                          "opened again:\n%3")
        .arg(what, path, reason);
}

// A slot with no file is labelled "New"; otherwise the label is the file name without its folder.
QString slot_file_label(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("New") : platform::file_name_part(path);
}

namespace {

constexpr int kMaxLinks = 40; // as the system resolves at most

// Tries four ways in turn: the file's own canonical path; a dangling link followed to its target
// (at most kMaxLinks deep); the canonical folder joined with the name; and finally a cleaned
// absolute path.
QString canonical_path(const QString& path, int depth)
{
    const QString existing = platform::canonical_file_path(path);
    if (!existing.isEmpty()) return existing;
    // A link to a file not written yet names that file.
    const QString target = platform::symbolic_link_target(path);
    if (!target.isEmpty() && depth < kMaxLinks) return canonical_path(target, depth + 1);
    // A file not written yet: its folder as the file system resolves it, then its name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // No slash means the current folder, and a slash at position 0 means the root.
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString name = path.mid(slash + 1);
    const QString canonical_folder = platform::canonical_file_path(folder);
    // "." and ".." are not joined to the folder, because they name folders rather than a file;
    // such paths fall through to the cleaned absolute path.
    if (!canonical_folder.isEmpty() && !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."))
        return QDir(canonical_folder).filePath(name);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString canonical_document_path(const QString& path)
{
    return path.isEmpty() ? QString() : canonical_path(path, 0);
}

// The edition is read once, here, and used for every caption and dialog afterwards.
DocumentCommands::DocumentCommands(DesignContext& context, OnlineState& online, DesignHost& host,
                                   document_hooks_s hooks)
    : ctx_(context), online_(online), host_(host), hooks_(std::move(hooks)), edition_(build::edition())
{
}

void DocumentCommands::show_message(const QString& caption, const QString& text)
{
    if (hooks_.show_message) hooks_.show_message(caption, text);
}

void DocumentCommands::show_error(const QString& text)
{
    show_message(QStringLiteral("Error"), text);
}

// Without an ask hook the answer is no, so ask_save continues without saving.
doc_answer DocumentCommands::ask(const QString& caption, const QString& text, bool with_cancel)
{
    return hooks_.ask ? hooks_.ask(caption, text, with_cancel) : doc_answer::no;
}

// The caption is stored before the signal is emitted, so receivers see it already in caption_.
void DocumentCommands::set_caption(const QString& caption)
{
    caption_ = caption;
    emit caption_changed(caption);
}

void DocumentCommands::set_caption(caption_moment moment, const QString& path)
{
    set_caption(design_caption(moment, edition_, path));
}

bool DocumentCommands::check_offline(bool warn)
{
    return online_.check_offline(warn);
}

// A current slot outside 0 to kPresetSlots - 1 (for example -1) leaves every slot as it was.
void DocumentCommands::set_current_slot(const QString& path, uint8_t state)
{
    const int slot = ctx_.current_preset_slot();
    if (slot < 0 || slot >= kPresetSlots) return;
    ctx_.set_preset_slot_file(slot, path, state);
    ctx_.set_pm_file_modified(1);
}

namespace {

// The first slot for which name(slot) is the file at path (canonical spellings compared); -1.
int first_slot_naming(const QString& path, int skip, const std::function<const QString&(int)>& name)
{
    // Paths are compared in canonical form, so two spellings of one file match. A slot with an
    // empty name is skipped, as is the slot passed in skip.
    if (path.isEmpty()) return -1;
    const QString file = canonical_document_path(path);
    for (int s = 0; s < kPresetSlots; ++s) {
        const QString& other = name(s);
        if (s != skip && !other.isEmpty() && canonical_document_path(other) == file) return s;
    }
    return -1;
}

} // namespace

// The current slot is skipped, so the file it already holds can be saved again.
int DocumentCommands::slot_using(const QString& path) const
{
    return first_slot_naming(path, ctx_.current_preset_slot(), [this](int s) -> const QString& {
        return ctx_.preset_slots[static_cast<size_t>(s)].file_name;
    });
}

// All slots are checked, the current one included.
int DocumentCommands::slot_document_of(const QString& path) const
{
    return first_slot_naming(path, -1, [this](int s) -> const QString& {
        return ctx_.preset_slots[static_cast<size_t>(s)].file_name;
    });
}

int DocumentCommands::slot_working_file_of(const QString& path) const
{
    return first_slot_naming(path, -1, [this](int s) -> const QString& {
        return ctx_.preset_slots[static_cast<size_t>(s)].working_file;
    });
}

// The message names the slot counted from 1.
bool DocumentCommands::refuse_working_file(const QString& path)
{
    const int slot = slot_working_file_of(path);
    if (slot < 0) return false;
    show_message(QString(), document_text::working_file_of_preset + QString::number(slot + 1));
    return true;
}

// The file name is cleared, so the next save asks for a name.
void DocumentCommands::new_dsp_window()
{
    host_.new_design();
    ctx_.set_design_compiled(0);
    ctx_.set_design_modified(0);
    set_caption(caption_moment::after_new);
    ctx_.current_file_name.clear();
}

bool DocumentCommands::file_new(const QString& subject)
{
    // When retrieve_running() returns true the offline check is skipped; otherwise the offline
    // check must pass before the save question.
    if (!retrieve_running() && !check_offline(true)) return false;
    if (!ask_save(subject)) return false;
    new_dsp_window();
    // The current slot is marked new, with no file.
    set_current_slot(QString(), slot_new);
    return true;
}

bool DocumentCommands::brix_new()
{
    if (!check_offline(true)) return false;
    if (!ask_save()) return false;
    // When the host cannot create the system, the flags, caption and file name stay as they were.
    if (!host_.new_brix_system()) return false;
    ctx_.set_design_compiled(0);
    ctx_.set_design_modified(0);
    set_caption(caption_moment::brix_new);
    ctx_.current_file_name.clear();
    return true;
}

bool DocumentCommands::file_open()
{
    if (!check_offline(true)) return false;
    if (!ask_save()) return false;
    const QString path = hooks_.file_dialog ? hooks_.file_dialog(design_open_dialog(edition_)) : QString();
    // An empty path, from a cancelled dialog or a missing hook, ends the command.
    if (path.isEmpty()) return false;
    const int other = slot_using(path);
    // A file already held by another slot is refused before it is read.
    if (other >= 0) {
        show_message(QString(), document_text::same_as_preset + QString::number(other + 1));
        return false;
    }
    return load_design_file(path);
}

QByteArray DocumentCommands::document_bytes() const
{
    if (ctx_.editor_kind == document_kind::brix_system) return write_brix_document(host_.capture_brix());
    return write_design_document(host_.capture());
}

// The alteration is made before the reopen check, so the check sees exactly the bytes that would
// be written; an empty refusal means they pass.
bool DocumentCommands::checked_document_bytes(QByteArray& bytes, QString& refusal, qint64 max_bytes) const
{
    bytes = document_bytes();
    platform::alter_saved_bytes(bytes);
    refusal = document_reopen_refusal(bytes, host_.read_options(), max_bytes);
    return refusal.isEmpty();
}

bool DocumentCommands::install_document_bytes(const QByteArray& bytes, doc_error_s& error, const QString& source_path)
{
    any_document_s doc;
    if (!read_any_document(bytes, doc, error, host_.read_options())) return false;
    // The path is set on both records because only one of them is installed.
    doc.design.source_path = doc.system.source_path = source_path;
    return install_document(std::move(doc), error);
}

bool DocumentCommands::install_document(design_document_s&& doc, doc_error_s& error)
{
    any_document_s any;
    any.design = std::move(doc);
    return install_document(std::move(any), error);
}

// A host refusal becomes an "unbuildable" error carrying the host's reason. On success the design
// is unmodified, with a "new" caption and no file name; load_design_file then sets those itself.
bool DocumentCommands::install_document(any_document_s&& doc, doc_error_s& error)
{
    const bool brix = doc.brix;
    QString reason;
    const bool installed = brix ? host_.install_brix(std::move(doc.system), &reason)
                                    : host_.install(std::move(doc.design), &reason);
    if (!installed) {
        error = doc_error_s{};
        error.kind = doc_error_kind::unbuildable;
        error.text = reason;
        return false;
    }
    ctx_.set_design_modified(0);
    set_caption(brix ? caption_moment::brix_new : caption_moment::after_new);
    ctx_.current_file_name.clear();
    return true;
}

bool DocumentCommands::load_design_file(const QString& path)
{
    if (path.isEmpty()) return false;
    QByteArray bytes;
    QString io_error;
    // A file that cannot be read, or that is larger than load_file_bytes accepts, is reported, and
    // nothing is changed.
    if (!load_file_bytes(path, bytes, &io_error)) {
        show_error(io_error);
        return false;
    }
    doc_error_s error;
    if (!install_document_bytes(bytes, error, path)) {
        show_error(error.message());
        return false;
    }
    ctx_.current_file_name = path;
    ctx_.set_design_modified(0);
    set_caption(caption_moment::after_open, path);
    set_current_slot(path, slot_from_file);
    // The modified flag is cleared again after the signal, so anything its receivers change does
    // not leave the freshly opened design marked as modified.
    emit design_loaded();
    ctx_.set_design_modified(0);
    return true;
}

bool DocumentCommands::write_to(const QString& path)
{
    // A file the program could not open again never replaces the one there.
    QByteArray bytes;
    QString error;
    // The message names the design or the BRIX system, the path and the reason the bytes would not
    // open again.
    if (!checked_document_bytes(bytes, error)) {
        const bool brix = ctx_.editor_kind == document_kind::brix_system;
        show_error(document_text::not_saved(brix ? QStringLiteral("The BRIX system") : QStringLiteral("The design"), path, error));
        return false;
    }
    if (!save_file_bytes(path, bytes, &error)) {
        show_error(error);
        return false;
    }
    return true;
}

// The name, slot, caption and modified flag change only after the write succeeds. An empty path (a
// cancelled dialog) returns false.
bool DocumentCommands::save_to(const QString& path, caption_moment moment)
{
    if (path.isEmpty()) return false;
    if (!write_to(path)) return false;
    ctx_.current_file_name = path;
    set_current_slot(path, slot_from_file);
    set_caption(moment, path);
    ctx_.set_design_modified(0);
    return true;
}

bool DocumentCommands::file_save()
{
    // A design without a file name asks for one, as save as does.
    const QString path = ctx_.current_file_name.isEmpty() ? ask_design_file_name() : ctx_.current_file_name;
    return save_to(path, caption_moment::after_save);
}

bool DocumentCommands::file_save_as() { return save_to(ask_design_file_name(), caption_moment::after_save_as); }

QString DocumentCommands::ask_design_file_name()
{
    // Only a BRIX system or a single design can be saved.
    if (ctx_.editor_kind != document_kind::brix_system && ctx_.editor_kind != document_kind::single_design) {
        show_error(document_text::no_edit_window);
        return {};
    }
    const file_dialog_request_s request = design_save_dialog(ctx_.editor_kind, edition_);
    // The default extension is added to the chosen path before the slot checks, so they compare
    // the name that will actually be written.
    const QString path = with_default_extension(hooks_.file_dialog ? hooks_.file_dialog(request) : QString(),
                                                request.default_extension);
    if (path.isEmpty()) return {};
    const int other = slot_using(path);
    if (other >= 0) {
        show_message(QString(), document_text::same_as_preset + QString::number(other + 1));
        return {};
    }
    // The working files hold the designs of the other slots and are deleted at exit.
    if (refuse_working_file(path)) return {};
    return path;
}

// The side windows are disabled only while the question is open.
doc_answer DocumentCommands::ask_with_side_windows_waiting(const QString& text, bool with_cancel)
{
    emit side_windows_enabled(false);
    const doc_answer a = ask(QStringLiteral("Warning"), text, with_cancel);
    emit side_windows_enabled(true);
    return a;
}

namespace {
// The save question, after the design it is about where one is named.
QString modified_question_about(const QString& subject)
{
    return subject.isEmpty() ? document_text::modified_question
                             : subject + QLatin1Char('\n') + document_text::modified_question;
}
} // namespace

QString DocumentCommands::slot_subject(int slot) const
{
    const QString file = ctx_.preset_slot_file(slot);
    return QStringLiteral("Preset %1 (%2)").arg(slot + 1).arg(file.isEmpty() ? QStringLiteral("New") : file);
}

bool DocumentCommands::ask_save(const QString& subject)
{
    if (!ctx_.design_modified()) return true;
    // Yes saves, and the result of the save decides; cancel, or any other answer, stops the
    // command.
    switch (ask_with_side_windows_waiting(modified_question_about(subject), true)) {
    case doc_answer::yes: return file_save();
    case doc_answer::no: return true;
    default: return false;
    }
}

bool DocumentCommands::ask_save_direct(const QString& subject)
{
    if (!ctx_.design_modified()) return true;
    switch (ask_with_side_windows_waiting(modified_question_about(subject), true)) {
    // Yes writes the file without changing the file name, slot, caption or modified flag.
    case doc_answer::yes: {
        const QString path = ctx_.current_file_name.isEmpty() ? ask_design_file_name() : ctx_.current_file_name;
        return !path.isEmpty() && write_to(path);
    }
    case doc_answer::no: return true;
    default: return false;
    }
}

// There is no cancel here. Answering no, or having no changes, clears the modified flag, so the
// changes are given up.
bool DocumentCommands::ask_save_yes_no(const QString& subject)
{
    if (ctx_.design_modified() && ask_with_side_windows_waiting(modified_question_about(subject), false) == doc_answer::yes) {
        if (!file_save()) return false; // the design is still unsaved: keep its flag
        return true;
    }
    ctx_.set_design_modified(0);
    return true;
}
