// The File commands: exact file bytes, captions per edition, the save prompts and the cases
// where a cancelled dialog or a refused file must lose nothing.
#include "core/build_config.h"
#include "core/doc/document_commands.h"
#include "doc_test_support.h"
#include "support/file_size_limit.h"
#include "support/msgbox_recorder.h"

#include <QDir>

#include <cstring>
#include <deque>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Fixture of the File command tests: the shared design data plus a scripted file dialog,
// message-box hooks, the link's retrieve flag and a record of every side-window switch the
// commands signal.
class DocumentCommandsTest : public DocumentGlobalsTest {
protected:
    // The base SetUp runs first, because it points TESSALY_HOME at the private folder and resets
    // the design data the commands are then built over.
    void SetUp() override
    {
        DocumentGlobalsTest::SetUp();
        // Each dialog request is kept in `dialogs`. The answer is the next entry of
        // `dialog_answers`, or an empty name once they run out, which the commands treat as
        // Cancel; tests that queue nothing are therefore testing a cancelled dialog.
        hooks.file_dialog = scripted_file_dialog(dialogs, dialog_answers);
        // The hook reads `retrieve_in_progress` by reference, so a test that sets it to 1 later
        // changes what the commands see without building them again.
        hook_retrieve_flag(hooks, retrieve_in_progress);
        // The hooks are filled in before DocumentCommands is built over them.
        commands = std::make_unique<DocumentCommands>(ctx, online, host, hooks);
        // Every value of side_windows_enabled is appended in order; SavePromptAnswers expects a
        // false before the prompt and a true after it.
        QObject::connect(commands.get(), &DocumentCommands::side_windows_enabled, commands.get(),
                         [this](bool on) { side_windows.push_back(on); });
        // With the ORV edition, new and opened designs read "Corvanix System (...)", saved ones
        // "ORV System (...)", and the dialogs use the "ORV|*.orv" filter.
        commands->set_edition(build::kEditionORV);
    }

    // A modified design with one parameter row.
    void make_modified_design()
    {
        // Clearing the flag first keeps file_new from showing the save prompt, which would
        // otherwise use up an answer queued on the test's MsgBoxRecorder.
        ctx.set_design_modified(0); // drop what an earlier step left, without a prompt
        // file_new empties the parameter table and the current file name, so every call starts
        // from an unnamed design.
        ASSERT_TRUE(commands->file_new());
        parameter_table = {make_row(0x10000, "Gain")};
        // With the flag set, the next New, Open or prompt asks whether to save.
        ctx.set_design_modified(1);
    }

    document_hooks_s hooks;
    std::unique_ptr<DocumentCommands> commands;
    std::deque<QString> dialog_answers;
    std::vector<file_dialog_request_s> dialogs;
    std::vector<bool> side_windows;
};

} // namespace

// A fresh design, saved under a name chosen in the dialog, is exactly the 48 empty-document bytes,
// and the slot and caption then follow the file.
TEST_F(DocumentCommandsTest, NewDesignSavesAsTheEmptyDocument)
{
    MsgBoxRecorder boxes;
    ASSERT_TRUE(commands->file_new());
    EXPECT_EQ(commands->caption(), QStringLiteral("Corvanix System (new)"));
    EXPECT_EQ(preset_slots[0].state, slot_new);
    // New alone already marks the preset-manager data as modified.
    EXPECT_EQ(ctx.pm_file_modified(), 1);
    dialog_answers = {path("new.orv")};
    // The design has no name yet, so Save goes through the save dialog; exactly one request is
    // expected.
    ASSERT_TRUE(commands->file_save());
    EXPECT_EQ(file_bytes(path("new.orv")), empty_document_bytes());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].default_extension, QStringLiteral("orv"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("ORV|*.orv"));
    // After a plain Save the caption uses the "ORV System" form, unlike New, Open and Save As,
    // which use "Corvanix System".
    EXPECT_EQ(commands->caption(), QStringLiteral("ORV System (") + path("new.orv") + QLatin1Char(')'));
    EXPECT_EQ(current_file_name, path("new.orv"));
    EXPECT_EQ(preset_slots[0].state, slot_from_file);
    EXPECT_EQ(preset_slots[0].file_name, path("new.orv"));
    EXPECT_TRUE(boxes.calls.empty());
}

// Saving and reopening brings back the sample rate, compiled flag, pictures, parameters, monitor
// controls and 3rd-party selection, and a second Save writes identical bytes.
TEST_F(DocumentCommandsTest, SaveOpenRoundTripKeepsTheDesign)
{
    MsgBoxRecorder boxes;
    make_modified_design();
    // Non-default values are set, so reading them back after Open shows they came from the file
    // and not from New.
    ctx.set_sample_rate_code(1);
    picture_list.append(QStringLiteral("/pictures/x.bmp"));
    ctx.set_design_compiled(1);
    parameter_table[0].dsp_address = 0x200;
    parameter_table[0].output_target = 0;
    host.third_party.selected = {1};
    host.third_party.address_count = 1;
    host.monitor.controls = {make_control(kind_knob, 0)};
    dialog_answers = {path("a.orv")};
    ASSERT_TRUE(commands->file_save_as());
    EXPECT_EQ(commands->caption(), QStringLiteral("Corvanix System (") + path("a.orv") + QLatin1Char(')'));
    // A successful Save As clears the modified flag, so the following file_new shows no prompt.
    EXPECT_EQ(ctx.design_modified(), 0);
    const QByteArray saved = file_bytes(path("a.orv"));

    ASSERT_TRUE(commands->file_new());
    EXPECT_TRUE(parameter_table.empty());
    // The rate is reset to 0 so that the 1 read back after Open can only come from the file.
    ctx.set_sample_rate_code(0);
    dialog_answers = {path("a.orv")};
    ASSERT_TRUE(commands->file_open());
    EXPECT_EQ(dialogs.back().filter, QStringLiteral("ORV|*.orv"));
    EXPECT_FALSE(dialogs.back().save);
    EXPECT_EQ(commands->caption(), QStringLiteral("Corvanix System (") + path("a.orv") + QLatin1Char(')'));
    ASSERT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(parameter_table[0].name, QByteArray("Gain"));
    EXPECT_EQ(ctx.sample_rate_code(), 1);
    EXPECT_EQ(ctx.design_compiled(), 1);
    // After Open the picture list still starts with the default picture, followed by the file's
    // own pictures.
    EXPECT_EQ(picture_list, (QStringList{default_picture_path(ctx), QStringLiteral("/pictures/x.bmp")}));
    EXPECT_EQ(host.monitor.controls.size(), 1u);
    EXPECT_EQ(host.third_party.selected, std::vector<uint8_t>{1});
    EXPECT_EQ(editor_kind, document_kind::single_design);
    EXPECT_EQ(preset_slots[0].state, slot_from_file);
    EXPECT_EQ(ctx.pm_file_modified(), 1);
    // Saving the opened design again writes the same bytes.
    ASSERT_TRUE(commands->file_save());
    EXPECT_EQ(file_bytes(path("a.orv")), saved);
    EXPECT_TRUE(boxes.calls.empty());
}

// Pure functions: the window caption at each moment, and the save and open dialog settings, for
// each of the three editions.
TEST_F(DocumentCommandsTest, CaptionsAndDialogsPerEdition)
{
    const QString p = QStringLiteral("/d/x");
    struct Case {
        int32_t edition;
        // The seven texts are in the same order as `moments` below, so texts[i] is the caption
        // expected for moments[i].
        const char* texts[7]; // new, open, save, save as, brix, slot from file, empty slot
        const char* save_ext;
        const char* save_filter;
        const char* open_filter;
    };
    const Case cases[] = {
        {build::kEditionORV,
         {"Corvanix System (new)", "Corvanix System (/d/x)", "ORV System (/d/x)", "Corvanix System (/d/x)",
          "BRIX System (new)", "ORV System (/d/x)", "ORV System"},
         "orv", "ORV|*.orv", "ORV|*.orv"},
        {build::kEditionKLT8,
         {"Veltrane System (new)", "Veltrane System (/d/x)", "KLT8 System (/d/x)", "Veltrane System (/d/x)",
          "BRIX System (new)", "KLT8 System (/d/x)", "KLT8 System"},
         "klt", "KLT8|*.klt", "KLT8|*.klt"},
        {build::kEditionQZ310,
         {"QZ - 310 (new)", "QZ - 310 (/d/x)", "QZ - 310 System (/d/x)", "QZ - 310 System (/d/x)",
          "BRIX System (new)", "QZ310 System (/d/x)", "QZ310 System"},
         "qz", "QZ310|*.qz", "QZ310|*.qz"},
    };
    const caption_moment moments[] = {caption_moment::after_new,      caption_moment::after_open,
                                      caption_moment::after_save,     caption_moment::after_save_as,
                                      caption_moment::brix_new,       caption_moment::slot_from_file,
                                      caption_moment::slot_empty};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        // Every caption is checked against the same path "/d/x"; the "ORV System" empty-slot form
        // shows that the slot_empty caption carries no path.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(design_caption(moments[i], c.edition, p), QLatin1String(c.texts[i]));
        EXPECT_EQ(design_save_dialog(document_kind::single_design, c.edition).default_extension, QLatin1String(c.save_ext));
        EXPECT_EQ(design_save_dialog(document_kind::single_design, c.edition).filter, QLatin1String(c.save_filter));
        // A BRIX system document is always saved as brx, whichever edition is set.
        EXPECT_EQ(design_save_dialog(document_kind::brix_system, c.edition).default_extension, QStringLiteral("brx"));
        EXPECT_EQ(design_save_dialog(document_kind::brix_system, c.edition).filter, QStringLiteral("BRIX|*.brx"));
        EXPECT_EQ(design_open_dialog(c.edition).filter, QLatin1String(c.open_filter));
    }
    // The slot label is "New" for no file; otherwise it is the last name component, split at '/'
    // or at '\'.
    EXPECT_EQ(slot_file_label({}), QStringLiteral("New"));
    EXPECT_EQ(slot_file_label(QStringLiteral("/a/b/c.orv")), QStringLiteral("c.orv"));
    EXPECT_EQ(slot_file_label(QStringLiteral("C:\\x\\y.orv")), QStringLiteral("y.orv"));
}

// For each edition, Save As adds the edition's type to a bare name and keeps a type given in other
// letters, and both the open and the save dialog list both files and nothing else.
TEST_F(DocumentCommandsTest, EachEditionOpensWhatItSaves)
{
    struct Case {
        int32_t edition;
        const char* type;         // the edition's document type
        const char* other_case;   // a file of that type named in other letters
    };
    const Case cases[] = {
        {build::kEditionORV, "orv", "Upper.ORV"},
        {build::kEditionKLT8, "klt", "Upper.KLT"},
        {build::kEditionQZ310, "qz", "Mixed.Qz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString folder = path(QLatin1String(c.type));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The edition is switched and the flag cleared before New, so New shows no prompt and the
        // following saves use that edition's type.
        commands->set_edition(c.edition);
        ctx.set_design_modified(0);
        ASSERT_TRUE(commands->file_new());
        MsgBoxRecorder boxes;
        // A name typed without a type gets the edition's.
        dialog_answers = {folder + QStringLiteral("/saved")};
        ASSERT_TRUE(commands->file_save_as());
        const QString saved = folder + QStringLiteral("/saved.") + QLatin1String(c.type);
        EXPECT_EQ(current_file_name, saved);
        EXPECT_EQ(file_bytes(saved), empty_document_bytes());
        // A name with a type keeps it.
        dialog_answers = {folder + QLatin1Char('/') + QLatin1String(c.other_case)};
        ASSERT_TRUE(commands->file_save_as());
        // Two decoys, a brx file and a file whose type has an extra trailing letter; neither may
        // be listed.
        ASSERT_TRUE(save_file_bytes(folder + QStringLiteral("/other.brx"), QByteArray("x"), nullptr));
        ASSERT_TRUE(save_file_bytes(folder + QStringLiteral("/near.") + QLatin1String(c.type) + QLatin1Char('x'), QByteArray("x"), nullptr));
        // The open dialog lists both (file names differ in case here), and nothing else.
        const QStringList listed = QDir(folder).entryList(dialog_name_patterns(design_open_dialog(c.edition).filter),
                                                          QDir::Files | QDir::CaseSensitive, QDir::Name);
        EXPECT_EQ(listed, (QStringList{QLatin1String(c.other_case), QStringLiteral("saved.") + QLatin1String(c.type)}));
        // The save dialog shows the same files.
        EXPECT_EQ(QDir(folder).entryList(dialog_name_patterns(design_save_dialog(document_kind::single_design, c.edition).filter),
                                         QDir::Files | QDir::CaseSensitive, QDir::Name),
                  listed);
        EXPECT_TRUE(boxes.calls.empty());
    }
    // The Qt dialog filter carries the patterns; its name is the filter's.
    EXPECT_EQ(dialog_name_patterns(QStringLiteral("ORV|*.orv")), QStringList{QStringLiteral("*.[oO][rR][vV]")});
    // Each "name|pattern" pair becomes "name (patterns)", and the pairs are joined with ";;".
    EXPECT_EQ(qt_dialog_filter(QStringLiteral("ORV|*.orv")), QStringLiteral("ORV (*.[oO][rR][vV])"));
    // Patterns separated by "; " become bracket patterns separated by spaces in the Qt filter.
    EXPECT_EQ(qt_dialog_filter(QStringLiteral("ORV|*.orv|All supported types|*.orv; *.brx")),
              QStringLiteral("ORV (*.[oO][rR][vV]);;All supported types (*.[oO][rR][vV] *.[bB][rR][xX])"));
}

// Save As onto a file held by another preset slot stops with a message, writes nothing and leaves
// the design unnamed.
TEST_F(DocumentCommandsTest, SaveAsOntoAnotherSlotsFileIsRefused)
{
    MsgBoxRecorder boxes;
    ASSERT_TRUE(commands->file_new());
    // Slot index 1 holds the file; the message numbers slots from 1, so it names preset 2.
    preset_slots[1].file_name = path("other.orv");
    preset_slots[1].state = slot_from_file;
    dialog_answers = {path("other.orv")};
    // The refusal comes after the dialog's answer, so the dialog answer is used up here.
    EXPECT_FALSE(commands->file_save_as());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The filename is the same as preset 2"));
    EXPECT_EQ(boxes.calls[0].caption, QString());
    EXPECT_EQ(boxes.calls[0].icon, MsgIcon::Stop);
    EXPECT_FALSE(QFile::exists(path("other.orv")));
    EXPECT_TRUE(current_file_name.isEmpty());
    EXPECT_EQ(preset_slots[0].state, slot_new);
    // A later Save of the new design still asks for a name.
    dialog_answers = {path("mine.orv")};
    EXPECT_TRUE(commands->file_save());
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(current_file_name, path("mine.orv"));
}

// Open refuses a file that another slot names, and the open design keeps its row.
TEST_F(DocumentCommandsTest, OpeningAnotherSlotsFileIsRefused)
{
    MsgBoxRecorder boxes;
    make_modified_design();
    // The flag is cleared, so the single message box is the refusal and not a save prompt.
    ctx.set_design_modified(0);
    ASSERT_TRUE(save_file_bytes(path("third.orv"), empty_document_bytes(), nullptr));
    // Slot index 2 gives the message "preset 3".
    preset_slots[2].file_name = path("third.orv");
    dialog_answers = {path("third.orv")};
    EXPECT_FALSE(commands->file_open());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The filename is the same as preset 3"));
    EXPECT_EQ(parameter_table.size(), 1u);
}

// The "same file as another slot" check compares files, not spellings: ".", "..", doubled slashes
// and links, in the chosen name or in the stored one, and also for files not written yet.
TEST_F(DocumentCommandsTest, AnotherSlotsFileIsRefusedWhateverItsSpelling)
{
    ASSERT_TRUE(QDir().mkpath(path("dir/sub")));
    const QString taken = path("dir/a.orv");
    const QByteArray theirs = empty_document_bytes();
    ASSERT_TRUE(save_file_bytes(taken, theirs, nullptr));
    ASSERT_TRUE(QFile::link(taken, path("link.orv")));
    ASSERT_TRUE(QFile::link(path("dir"), path("dirlink")));
    // This link points at a file that does not exist yet.
    ASSERT_TRUE(QFile::link(path("dir/new.orv"), path("newlink.orv"))); // to a file not written yet
    struct Case {
        const char* name;
        QString slot_file; // the other slot's file name as it was stored
        QString chosen;    // the name chosen in the dialog
        // When the other slot's file does not exist, its state is slot_new, yet its stored name is
        // still checked.
        bool exists;       // the other slot's file exists
    };
    const Case cases[] = {
        {"dot", taken, path("dir/./a.orv"), true},
        {"dot_dot", taken, path("dir/sub/../a.orv"), true},
        {"double_slash", taken, path("dir//a.orv"), true},
        {"linked_file", taken, path("link.orv"), true},
        {"linked_folder", taken, path("dirlink/a.orv"), true},
        {"stored_by_another_spelling", path("dir/sub/../a.orv"), taken, true},
        {"stored_through_a_link", path("link.orv"), taken, true},
        {"not_yet_written", path("dir/new.orv"), path("dirlink/../dir/./new.orv"), false},
        {"not_yet_written_linked_folder", path("dir/new.orv"), path("dirlink/new.orv"), false},
        {"not_yet_written_linked_file", path("dir/new.orv"), path("newlink.orv"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.set_design_modified(0);
        ASSERT_TRUE(commands->file_new());
        parameter_table = {make_row(0x10000, "Mine")};
        preset_slots[1].file_name = c.slot_file;
        preset_slots[1].state = c.exists ? slot_from_file : slot_new;
        MsgBoxRecorder boxes;
        dialog_answers = {c.chosen};
        // Save As and Open are both refused for the same name, one Stop box each.
        EXPECT_FALSE(commands->file_save_as());
        dialog_answers = {c.chosen};
        EXPECT_FALSE(commands->file_open());
        ASSERT_EQ(boxes.calls.size(), 2u);
        for (const auto& call : boxes.calls) {
            EXPECT_EQ(call.text, QStringLiteral("The filename is the same as preset 2"));
            EXPECT_EQ(call.caption, QString());
            EXPECT_EQ(call.icon, MsgIcon::Stop);
        }
        // The other slot's file keeps its bytes, and the not-yet-written file is still not
        // created.
        EXPECT_EQ(file_bytes(taken), theirs);
        EXPECT_FALSE(QFile::exists(path("dir/new.orv")));
        EXPECT_TRUE(current_file_name.isEmpty());
        EXPECT_EQ(preset_slots[0].state, slot_new);
        ASSERT_EQ(parameter_table.size(), 1u);
        EXPECT_EQ(parameter_table[0].name, QByteArray("Mine"));
    }
    // Another file in the same folder, and the current slot's own file, are no one else's.
    ctx.set_design_modified(0);
    ASSERT_TRUE(commands->file_new());
    // Slot index 1 still names `taken`; b.orv is a different file, so no message is expected.
    preset_slots[1].file_name = taken;
    MsgBoxRecorder boxes;
    dialog_answers = {path("dir/./b.orv")};
    EXPECT_TRUE(commands->file_save_as());
    dialog_answers = {path("dir/sub/../b.orv")};
    EXPECT_TRUE(commands->file_save_as());
    EXPECT_TRUE(boxes.calls.empty());
}

// The three answers of the Yes/No/Cancel save prompt shown by New, including Yes followed by a
// cancelled save dialog.
TEST_F(DocumentCommandsTest, SavePromptAnswers)
{
    struct Case {
        const char* name;
        MsgAnswer answer;
        QString dialog; // answer of the save dialog when one is shown
        bool new_proceeds;
        bool file_written;
    };
    const Case cases[] = {
        {"yes_saves_then_new", MsgAnswer::Yes, QStringLiteral("saved.orv"), true, true},
        {"yes_but_dialog_cancelled_keeps_design", MsgAnswer::Yes, QString(), false, false},
        {"no_discards", MsgAnswer::No, QString(), true, false},
        {"cancel_keeps_design", MsgAnswer::Cancel, QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file from an earlier case is removed, so `file_written` reflects only this case.
        QFile::remove(path("saved.orv"));
        make_modified_design();
        MsgBoxRecorder boxes;
        boxes.answers = {c.answer};
        dialog_answers.clear();
        // Only the "yes_saves" case gets a dialog answer; in the other Yes case the dialog is
        // cancelled.
        if (!c.dialog.isEmpty()) dialog_answers = {path(c.dialog)};
        side_windows.clear();
        // file_new returns whether it went on, and it goes on only after No or a successful save.
        EXPECT_EQ(commands->file_new(), c.new_proceeds);
        ASSERT_GE(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("File has been modified. Save changes?"));
        EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.calls[0].icon, MsgIcon::Warning);
        EXPECT_EQ(boxes.calls[0].buttons, MsgButtons::YesNoCancel);
        // The side windows are turned off before the prompt and on again after it, whatever the
        // answer.
        EXPECT_EQ(side_windows, (std::vector<bool>{false, true}));
        EXPECT_EQ(QFile::exists(path("saved.orv")), c.file_written);
        if (c.new_proceeds) {
            EXPECT_TRUE(parameter_table.empty());
            EXPECT_EQ(ctx.design_modified(), 0);
        } else {
            EXPECT_EQ(parameter_table.size(), 1u);
            EXPECT_EQ(ctx.design_modified(), 1);
        }
    }
}

// For an unmodified design, all three save prompts return true at once, showing no box and sending
// no side-window signal.
TEST_F(DocumentCommandsTest, NothingIsAskedForAnUnmodifiedDesign)
{
    MsgBoxRecorder boxes;
    ASSERT_TRUE(commands->file_new());
    EXPECT_TRUE(commands->ask_save());
    EXPECT_TRUE(commands->ask_save_direct());
    EXPECT_TRUE(commands->ask_save_yes_no());
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(side_windows.empty());
}

// The Yes/No prompt: Yes with a cancelled dialog returns false and keeps the flag; No returns true
// and clears the flag without writing.
TEST_F(DocumentCommandsTest, YesNoPromptKeepsTheFlagWhenTheDesignWasNotSaved)
{
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool dialog_gives_name;
        bool result;
        uint8_t modified_after;
    };
    const Case cases[] = {
        {"yes_and_saved", MsgAnswer::Yes, true, true, 0},
        {"yes_but_not_saved", MsgAnswer::Yes, false, false, 1},
        {"no", MsgAnswer::No, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_modified_design();
        MsgBoxRecorder boxes;
        boxes.answers = {c.answer};
        dialog_answers.clear();
        if (c.dialog_gives_name) dialog_answers = {path("yn.orv")};
        EXPECT_EQ(commands->ask_save_yes_no(), c.result);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ctx.design_modified(), c.modified_after);
        // The prompt never drops the table's row; only New or Open would.
        EXPECT_EQ(parameter_table.size(), 1u); // the prompt alone never drops the design
    }
}

// The direct save prompt writes the file but leaves the caption, the modified flag, the slot state
// and the current name as they were.
TEST_F(DocumentCommandsTest, DirectSaveLeavesSlotCaptionAndFlags)
{
    MsgBoxRecorder boxes;
    make_modified_design();
    const QString caption = commands->caption();
    boxes.answers = {MsgAnswer::Yes};
    dialog_answers = {path("direct.orv")};
    EXPECT_TRUE(commands->ask_save_direct());
    EXPECT_TRUE(QFile::exists(path("direct.orv")));
    EXPECT_EQ(commands->caption(), caption);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(preset_slots[0].state, slot_new);
    EXPECT_TRUE(current_file_name.isEmpty());
    // Yes with a cancelled dialog wrote nothing: the caller must not go on.
    boxes.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(commands->ask_save_direct());
}

// Files Open must refuse (wrong version, wrong magic, cut short, missing) each give an Error box
// and leave the open design, its name, caption, slot and sample rate unchanged.
TEST_F(DocumentCommandsTest, RefusedFilesLeaveTheOpenDesign)
{
    QByteArray v17 = empty_document_bytes();
    // Byte 0 is the low byte of the version, 18 in a current document.
    v17[0] = 17;
    QByteArray bad_magic = empty_document_bytes();
    // Bytes 6 to 9 hold the magic, so this clears its last byte.
    bad_magic[9] = 0;
    QByteArray cut = write_design_document(sample_document());
    // Cutting 7 bytes off the end of the full sample leaves the Monitor section incomplete, which
    // gives the "group windows" damage message.
    cut.chop(7);
    struct Case {
        const char* name;
        QByteArray bytes; // empty: the file does not exist
        QString message;  // empty: only the start is checked
    };
    const Case cases[] = {
        {"version_17", v17, QStringLiteral("File version:17 is not match.")},
        {"bad_magic", bad_magic, QStringLiteral("Not Supported format.")},
        {"truncated_monitor_section", cut, {}},
        {"missing_file", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_modified_design();
        dialog_answers = {path("keep.orv")};
        MsgBoxRecorder boxes;
        boxes.answers = {MsgAnswer::Yes};
        // make_modified_design cleared the name, so each Save goes through the dialog to keep.orv,
        // which becomes the name the refused Open must keep.
        ASSERT_TRUE(commands->file_save());
        // These changes come after the save, so the state that must survive differs from every
        // file on disk: value 3.0, modified 1, rate 0.
        parameter_table[0].value = 3.0f;
        ctx.set_design_modified(1);
        ctx.set_sample_rate_code(0);
        const QString caption = commands->caption();
        const QString file = path(QStringLiteral("%1.orv").arg(QLatin1String(c.name)));
        QFile::remove(file);
        if (!c.bytes.isEmpty()) { ASSERT_TRUE(save_file_bytes(file, c.bytes, nullptr)); }
        boxes.calls.clear();
        // No answers the save prompt, so the refusal is the second of exactly two boxes.
        boxes.answers = {MsgAnswer::No};
        dialog_answers = {file};
        EXPECT_FALSE(commands->file_open());
        ASSERT_EQ(boxes.calls.size(), 2u); // the save prompt, then the refusal
        EXPECT_EQ(boxes.calls[1].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.calls[1].icon, MsgIcon::Stop);
        if (!c.message.isEmpty()) EXPECT_EQ(boxes.calls[1].text, c.message);
        else if (c.bytes.isEmpty()) EXPECT_TRUE(boxes.calls[1].text.startsWith(QStringLiteral("Cannot open file")));
        else EXPECT_TRUE(boxes.calls[1].text.startsWith(QStringLiteral("The design file is damaged (group windows")));
        ASSERT_EQ(parameter_table.size(), 1u);
        EXPECT_EQ(parameter_table[0].value, 3.0f);
        EXPECT_EQ(ctx.design_modified(), 1);
        EXPECT_EQ(current_file_name, path("keep.orv"));
        EXPECT_EQ(commands->caption(), caption);
        EXPECT_EQ(preset_slots[0].file_name, path("keep.orv"));
        EXPECT_EQ(ctx.sample_rate_code(), 0);
    }
}

// Open with a cancelled dialog keeps the design and its TTL channel bindings, while New clears the
// bindings.
TEST_F(DocumentCommandsTest, CancelledOpenDialogLosesNothing)
{
    MsgBoxRecorder boxes;
    make_modified_design();
    auto* binding = new ttl_binding_s;
    binding->row = 0;
    binding->channel = 3;
    ttl_in_bindings.push_back(binding);
    // No skips saving; with no dialog answer queued, the open dialog is then cancelled.
    boxes.answers = {MsgAnswer::No};
    EXPECT_FALSE(commands->file_open());
    EXPECT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(ttl_in_bindings.size(), 1u); // the channel bindings of the open design stay
    // A new design has no bindings.
    boxes.answers = {MsgAnswer::No};
    EXPECT_TRUE(commands->file_new());
    EXPECT_TRUE(ttl_in_bindings.empty());
}

// Save As into a folder that does not exist shows "Cannot create file" and changes no flag, name,
// slot state or caption.
TEST_F(DocumentCommandsTest, FailedWriteChangesNothing)
{
    MsgBoxRecorder boxes;
    make_modified_design();
    const QString caption = commands->caption();
    // The preset-manager flag is cleared first so that a stray change to it would show.
    ctx.set_pm_file_modified(0);
    dialog_answers = {path("no/such/folder/x.orv")};
    EXPECT_FALSE(commands->file_save_as());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("Cannot create file"))) << boxes.calls[0].text.toStdString();
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_TRUE(current_file_name.isEmpty());
    EXPECT_EQ(preset_slots[0].state, slot_new);
    EXPECT_EQ(commands->caption(), caption);
    EXPECT_EQ(ctx.pm_file_modified(), 0);
}

// A write cut off by the file size limit fails with the system's text for EFBIG, and the old file
// is kept intact with no temporary file left behind.
TEST_F(DocumentCommandsTest, AFailedWriteNamesTheSystemsReasonAndKeepsTheOldFile)
{
    // EFBIG is the error a write beyond the process file size limit gets.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QByteArray big = write_design_document(sample_document());
    // The sample must be larger than 16384 bytes, so the 20000-byte limit stops it in the middle
    // of the write.
    ASSERT_GT(big.size(), 16384); // beyond the write buffer of a file
    struct Case {
        const char* name;
        QByteArray bytes;
        rlim_t limit;
    };
    // Limit 16 against 48 bytes fails only when the data is flushed, 20000 fails in the middle of
    // the large write, and 0 fails at its first byte.
    const Case cases[] = {
        {"small_document_fails_when_flushed", empty_document_bytes(), 16},
        {"large_document_fails_while_written", big, 20000},
        {"large_document_fails_at_its_start", big, 0},
    };
    const QString file = path("keep.orv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save_file_bytes(file, "old", nullptr));
        QString error;
        bool saved = true;
        {
            // The limit holds only inside this block; FileSizeLimit lifts it when it goes out of
            // scope.
            FileSizeLimit limit(c.limit);
            saved = save_file_bytes(file, c.bytes, &error);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, QStringLiteral("Cannot write file \"%1\". %2").arg(file, reason));
        EXPECT_EQ(file_bytes(file), QByteArray("old"));
        // Hidden files are listed too, so that any leftover file with "keep" in its name is found.
        EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("keep")),
                  QStringList{QStringLiteral("keep.orv")}); // no temporary file left behind
    }
    // Through Save: the message names the reason, the design stays modified, the file as it was.
    make_modified_design();
    MsgBoxRecorder boxes;
    dialog_answers = {file};
    bool saved = true;
    {
        // Save writes the 48-byte empty design, so a limit of 16 makes it fail.
        FileSizeLimit limit(16);
        saved = commands->file_save();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    // The box text ends with the system's reason.
    EXPECT_TRUE(boxes.calls[0].text.endsWith(reason)) << boxes.calls[0].text.toStdString();
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(file_bytes(file), QByteArray("old"));
}

// A scratch file (a preset slot's working file) holds exactly the last bytes written to it,
// whatever it held before; a write that fails says why, as a save does.
TEST_F(DocumentCommandsTest, AScratchFileHoldsTheLastBytesWrittenOrNamesWhyNot)
{
    // The same EFBIG text expected from save_file_bytes is expected here.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString file = path("klt_preset1.tmp");
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray bytes;
        rlim_t limit;
        bool written;
    };
    // A shorter write must not leave the tail of the 300 'x' bytes; "\0\1doc" is given with its
    // length of 5, so its leading NUL byte is kept.
    const Case cases[] = {
        {"shorter_than_before", QByteArray(300, 'x'), QByteArray("\0\1doc", 5), RLIM_INFINITY, true},
        {"longer_than_before", "ab", QByteArray(5000, 'y'), RLIM_INFINITY, true},
        {"empty", "old", QByteArray(), RLIM_INFINITY, true},
        {"beyond_the_size_limit", "old", QByteArray(5000, 'z'), 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save_file_bytes(file, c.before, nullptr));
        QString error;
        bool written = false;
        {
            FileSizeLimit limit(c.limit);
            written = write_scratch_file(file, c.bytes, &error);
        }
        EXPECT_EQ(written, c.written);
        if (c.written) {
            EXPECT_EQ(file_bytes(file), c.bytes);
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_EQ(error, QStringLiteral("Cannot write file \"%1\". %2").arg(file, reason));
        }
    }
    QString error;
    const QString missing = path("no_such_folder/klt_preset0.tmp");
    // A missing folder fails before any write, with the "Cannot create file" text.
    EXPECT_FALSE(write_scratch_file(missing, "x", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"%1\".").arg(missing))) << error.toStdString();
}

// Without a design, Save shows "No working edit window." and never opens the dialog.
TEST_F(DocumentCommandsTest, WithoutADesignThereIsNothingToSave)
{
    MsgBoxRecorder boxes;
    editor_kind = document_kind::no_design;
    EXPECT_FALSE(commands->file_save());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("No working edit window."));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(DocumentCommandsTest, OnLineRefusesNewAndOpenUnlessRetrieving)
{
    MsgBoxRecorder boxes;
    make_modified_design();
    std::vector<bool> warned;
    // The check refuses each time and records the `warn` it was given; the warning is its own
    // concern, so the commands show no box.
    online.check = [&](bool warn) {
        warned.push_back(warn);
        return false;
    };
    EXPECT_FALSE(commands->file_new());
    EXPECT_FALSE(commands->file_open());
    // New and Open each ask the off-line check once, with warn set.
    EXPECT_EQ(warned, (std::vector<bool>{true, true}));
    EXPECT_TRUE(boxes.calls.empty());
    // With a retrieve running and the design unmodified, New goes on even though the check would
    // refuse.
    retrieve_in_progress = 1;
    ctx.set_design_modified(0);
    EXPECT_TRUE(commands->file_new());
}
