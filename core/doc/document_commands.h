#pragma once
// The File commands: New, Open, Save, Save As, the save prompts, the save dialog with its
// refusal of a name that another preset slot uses, and the main caption per edition. The
// shell's document commands own one; the main window's menu and tool buttons reach it there.
// Dialogs and questions come in through document_hooks_s, the design through DesignHost; the
// flags, slots and sample rate are the design context's (whose signals the windows follow),
// and the caption, the side windows around a prompt and an opened document are announced by
// this object's signals.
//
// Nothing is lost by a cancelled dialog or a refused file: a document is read completely
// before it replaces the open design, a save writes only bytes that its reader reads back (a
// refusal writes nothing and says why), a save that did not happen does not count as saved, and
// the slot, caption and flags change only after a successful write.
#include "core/design_context.h"
#include "core/doc/document_host.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class OnlineState;

struct file_dialog_request_s {
    bool save = false;          // save dialog (true) or open dialog
    QString default_extension;  // save dialogs: added when the name has none
    QString filter;             // "NAME|*.ext"; the patterns match without regard to case
};

// An answer to a question of the commands.
enum class doc_answer { yes, no, cancel };

struct document_hooks_s {
    // Shows a message of the commands (an error or a refusal) with the stop icon and OK; the
    // main window shows it as a message box. No hook: nothing is shown.
    std::function<void(const QString& caption, const QString& text)> show_message;
    // Asks a question with the warning icon: Yes, No and Cancel (`with_cancel`) or Yes and No.
    // No hook: the answer is No.
    std::function<doc_answer(const QString& caption, const QString& text, bool with_cancel)> ask;
    // Runs a file dialog; the chosen path, empty when cancelled. No hook: always cancelled.
    std::function<QString(const file_dialog_request_s&)> file_dialog;
    // Whether a retrieve from the processor runs (New and the preset manager are then allowed
    // on line). No hook: none runs.
    std::function<bool()> retrieve_in_progress;
};

// Moments at which the main caption changes.
enum class caption_moment { after_new, after_open, after_save, after_save_as, brix_new, slot_from_file, slot_empty };

// Edition index for the text tables: 0 ORV, 1 KLT8, 2 QZ310 (from a build::edition() value).
int edition_index(int32_t edition);
// The main caption for a moment; path is the document path where the caption shows one.
QString design_caption(caption_moment moment, int32_t edition, const QString& path = {});
// Save dialog settings by document kind (a design or a BRIX system) and edition: the
// edition's document type (.orv, .klt, .qz), or .brx.
file_dialog_request_s design_save_dialog(document_kind kind, int32_t edition);
// Open dialog settings by edition: the same document type.
file_dialog_request_s design_open_dialog(int32_t edition);
// The file-name patterns of a "NAME|*.ext|NAME|*.a; *.b" filter as a file dialog is to apply
// them: every letter matches either case ("*.orv" gives "*.[oO][rR][vV]"), as the file names
// of documents do not keep the case they were given with on every system.
QStringList dialog_name_patterns(const QString& filter);
// The filter as a Qt file-dialog filter with those patterns ("NAME (*.[eE][xX][tT])").
QString qt_dialog_filter(const QString& filter);
// The path with ".ext" added when its file name has no type.
QString with_default_extension(const QString& path, const QString& extension);
// "New" for an empty path, else the file name without its folder.
QString slot_file_label(const QString& path);
// The path a document file is known by whatever the spelling of its name (".", "..", doubled
// slashes, symbolic links): the canonical path of an existing file, else the canonical path of
// its folder followed by its name, else the cleaned absolute path. Empty for an empty path.
QString canonical_document_path(const QString& path);

namespace document_text {
inline const QString modified_question = QStringLiteral("File has been modified. Save changes?");
inline const QString no_edit_window = QStringLiteral("No working edit window.");
inline const QString same_as_preset = QStringLiteral("The filename is the same as preset ");
inline const QString working_file_of_preset = QStringLiteral("The filename is the working file of preset ");
// A save refused because the program could not open what it would write: what was not saved
// ("The design"), the file left as it was, and the reader's reason.
QString not_saved(const QString& what, const QString& path, const QString& reason);
} // namespace document_text

class DocumentCommands : public QObject {
    Q_OBJECT
public:
    // The commands work on the shared design data, ask the link whether the program is on line
    // and put documents into `host`.
    DocumentCommands(DesignContext& context, OnlineState& online, DesignHost& host, document_hooks_s hooks = {});

    DesignContext& context() { return ctx_; }
    OnlineState& online() { return online_; }
    DesignHost& host() { return host_; }
    document_hooks_s& hooks() { return hooks_; }
    void set_edition(int32_t edition) { edition_ = edition; }
    int32_t edition() const { return edition_; }
    // The caption last set.
    const QString& caption() const { return caption_; }
    void set_caption(const QString& caption);
    void set_caption(caption_moment moment, const QString& path = {});

    // File > New: off line (unless a retrieve runs), save prompt (with its `subject`, as
    // ask_save), empty design in the current slot (state new). False when refused or cancelled.
    bool file_new(const QString& subject = QString());
    // The BRIX New command (no menu or button offers it): off line, save prompt, an empty BRIX
    // system with its Machine Deployment window; caption "BRIX System (new)", no file name, not
    // compiled, not modified. The preset slot keeps its file name and state.
    bool brix_new();
    // File > Open: off line, save prompt, open dialog, refusal of another slot's file, load.
    bool file_open();
    // File > Save: to current_file_name, or to a name from the save dialog.
    bool file_save();
    // File > Save As: always to a name from the save dialog.
    bool file_save_as();

    // Opens a document by name; false (with its message shown) when it cannot be read, the
    // open design then stays as it was.
    bool load_design_file(const QString& path);
    // Closes the open design and starts an empty one; caption "(new)", no file name.
    void new_dsp_window();
    // The save dialog: the chosen path, or empty (cancelled, no design, or another slot's file).
    QString ask_design_file_name();

    // "File has been modified. Save changes?" Yes/No/Cancel; Yes saves. True when the caller
    // may go on: not modified, No, or Yes with the design saved. A `subject` (the slot and
    // file the question is about, slot_subject) stands on a line before the question, where
    // the questions of several slots are asked in a row.
    bool ask_save(const QString& subject = QString());
    // The same question; Yes writes the design to its file (or a chosen one) without changing
    // the slot, caption or flags. True when not modified, No, or Yes and written.
    bool ask_save_direct(const QString& subject = QString());
    // The same question with Yes/No (before a retrieve). No clears the modified flag; Yes
    // saves, and when the save did not happen the flag stays and the result is false.
    bool ask_save_yes_no(const QString& subject = QString());
    // Which design a save question is about: "Preset 2 (design.orv)", "Preset 1 (New)".
    QString slot_subject(int slot) const;

    // The open design as document bytes (a BRIX system as a BRIX document).
    QByteArray document_bytes() const;
    // The open design's bytes as a save writes them (platform::alter_saved_bytes applied),
    // read first as the program reads a saved document (at most max_bytes of them): false with
    // the reader's reason in `refusal` when it would refuse them.
    bool checked_document_bytes(QByteArray& bytes, QString& refusal, qint64 max_bytes = kMaxDocumentFileBytes) const;
    // Reads document bytes (a design document or a BRIX document) and puts them in place of the
    // open design: caption "(new)", no file name, not modified. False with the reader's error,
    // the open design untouched.
    bool install_document_bytes(const QByteArray& bytes, doc_error_s& error, const QString& source_path = {});
    // The same for a document already read.
    bool install_document(design_document_s&& doc, doc_error_s& error);
    bool install_document(any_document_s&& doc, doc_error_s& error);
    // The slot (0..2) other than the current one whose file is the file at path, however
    // either name is spelt; -1 when none.
    int slot_using(const QString& path) const;
    // The slot (0..2, the current one included) whose document is the file at path; -1 when none.
    int slot_document_of(const QString& path) const;
    // The slot (0..2) whose working file is the file at path, however either is spelt; -1 when none.
    int slot_working_file_of(const QString& path) const;
    // Shows why a save target is refused and returns true when path is a slot's working file.
    bool refuse_working_file(const QString& path);

    // Shows an error (caption "Error", stop icon) through the show_message hook.
    void show_error(const QString& text);
    // Shows a message with the stop icon / asks a question, through the hooks.
    void show_message(const QString& caption, const QString& text);
    doc_answer ask(const QString& caption, const QString& text, bool with_cancel);

    // Whether a retrieve runs (the hook's answer).
    bool retrieve_running() const { return hooks_.retrieve_in_progress && hooks_.retrieve_in_progress(); }
    bool check_offline(bool warn);

    // A save question: the side windows wait (signal), the question is asked, they come back.
    doc_answer ask_with_side_windows_waiting(const QString& text, bool with_cancel);

signals:
    // The main window's caption.
    void caption_changed(const QString& caption);
    // The preset window and the palette are disabled (false) while a save question is open
    // and enabled again (true) after it.
    void side_windows_enabled(bool enabled);
    // A document was opened from a file: the user rights apply to it (operator layout).
    void design_loaded();

private:
    bool save_to(const QString& path, caption_moment moment);
    bool write_to(const QString& path);
    void set_current_slot(const QString& path, uint8_t state);

    DesignContext& ctx_;
    OnlineState& online_;
    DesignHost& host_;
    document_hooks_s hooks_;
    int32_t edition_;
    QString caption_;
};
