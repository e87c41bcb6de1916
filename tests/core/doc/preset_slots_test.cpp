// Preset slots with their working files, the exit prompt for every slot, and the preset
// manager file.
#include "core/build_config.h"
#include "core/doc/document_commands.h"
#include "doc_test_support.h"
#include "support/msgbox_recorder.h"

#include <deque>
#include <functional>

using platform::MsgAnswer;
using platform::MsgButtons;

namespace {

// Fixture for preset slot tests; modify_slots_one_and_three builds the state that the exit and
// run-over-slots tests ask questions about.
class PresetSlotsTest : public PresetCommandsTest {
protected:
    // Started again in slot 1, slot 3 holding a modified new design ("Two") and slot 1 a
    // modified design saved as zero.orv ("Zero"), the program back in slot 1.
    void modify_slots_one_and_three()
    {
        // Reset before start(), because a test can call this helper once per case in the same
        // fixture.
        ctx.set_current_preset_slot(0);
        ctx.set_design_modified(0);
        start();
        // Slot index 2 is shown as "Preset 3"; its new design is marked modified and is then left
        // by switching back.
        ASSERT_TRUE(slot_commands->preset_manager_select(2));
        parameter_table = {make_row(0x30000, "Two")};
        ctx.set_design_modified(1);
        ASSERT_TRUE(slot_commands->preset_manager_select(0));
        // Slot 0 is still a new design with nothing changed, so its flag is clear.
        EXPECT_EQ(ctx.design_modified(), 0);
        parameter_table = {make_row(0x10000, "Zero")};
        dialog_answers = {path("zero.orv")};
        ASSERT_TRUE(commands->file_save_as());
        // Save As clears the mark, so it is set again to make slot 0 modified too.
        ctx.set_design_modified(1);
    }
};

} // namespace

TEST_F(PresetSlotsTest, StartLeavesThreeNewSlotsWithWorkingFiles)
{
    MsgBoxRecorder boxes;
    start();
    // A fresh working file is two leading bytes followed by the bytes of an empty document.
    const QByteArray expected = hex("00 00") + empty_document_bytes();
    for (int i = 0; i < kPresetSlots; ++i) {
        SCOPED_TRACE(i);
        // Working files are named by the 0-based slot index inside the test home.
        EXPECT_EQ(preset_slots[i].working_file, path(QStringLiteral("klt_preset%1.tmp").arg(i)));
        EXPECT_EQ(preset_slots[i].state, slot_new);
        EXPECT_EQ(file_bytes(preset_slots[i].working_file), expected);
    }
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_EQ(selected.back(), 0);
    EXPECT_EQ(ctx.pm_file_modified(), 0);
    EXPECT_EQ(commands->caption(), QStringLiteral("Corvanix System (new)"));
    EXPECT_EQ(editor_kind, document_kind::single_design);
    EXPECT_TRUE(boxes.calls.empty());

    // Removes the working files of all three slots.
    slot_commands->delete_preset_temp_files();
    for (int i = 0; i < kPresetSlots; ++i) EXPECT_FALSE(QFile::exists(preset_slots[i].working_file));
}

TEST_F(PresetSlotsTest, SwitchingSlotsKeepsEachDesign)
{
    MsgBoxRecorder boxes;
    start();
    // Slot 0: a compiled design from a file, modified since.
    parameter_table = {make_row(0x10000, "Zero")};
    dialog_answers = {path("zero.orv")};
    ASSERT_TRUE(commands->file_save_as());
    // Set after the save, so the test can check that this flag too comes back with slot 0.
    ctx.set_design_compiled(1);
    ctx.set_design_modified(1);
    ASSERT_TRUE(slot_commands->preset_manager_select(1));
    EXPECT_EQ(ctx.current_preset_slot(), 1);
    // Slot 1 is new, so its table is empty and the caption shows "(new)".
    EXPECT_TRUE(parameter_table.empty());
    EXPECT_EQ(commands->caption(), QStringLiteral("Corvanix System (new)"));
    EXPECT_EQ(selected.back(), 1);
    // Slot 1: a new design with changes.
    parameter_table = {make_row(0x20000, "One")};
    ctx.set_design_modified(1);
    ASSERT_TRUE(slot_commands->preset_manager_select(0));
    ASSERT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(parameter_table[0].name, QByteArray("Zero"));
    EXPECT_EQ(ctx.design_compiled(), 1);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(current_file_name, path("zero.orv"));
    // Back on slot 0, the compiled and modified flags, the file name and the caption all return.
    EXPECT_EQ(commands->caption(), QStringLiteral("ORV System (") + path("zero.orv") + QLatin1Char(')'));
    // The new design of slot 1 comes back with its changes still marked.
    ASSERT_TRUE(slot_commands->preset_manager_select(1));
    EXPECT_EQ(parameter_table.at(0).name, QByteArray("One"));
    EXPECT_EQ(ctx.design_modified(), 1);
    // The new design of slot 1 was never compiled, so it does not take slot 0's flag.
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_TRUE(current_file_name.isEmpty());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(PresetSlotsTest, WorkingFileIsTruncatedWhenRewritten)
{
    MsgBoxRecorder boxes;
    start();
    // Fifty long rows make the working file clearly larger than an empty one.
    parameter_table.assign(50, make_row(0x10000, "long name of a parameter row"));
    ASSERT_TRUE(slot_commands->save_slot_temp(0));
    const qsizetype big = file_bytes(preset_slots[0].working_file).size();
    parameter_table.clear();
    ASSERT_TRUE(slot_commands->save_slot_temp(0));
    const QByteArray small = file_bytes(preset_slots[0].working_file);
    EXPECT_LT(small.size(), big);
    // Matching a fresh working file byte for byte shows that no tail of the longer file was left
    // behind.
    EXPECT_EQ(small, hex("00 00") + empty_document_bytes());
}

TEST_F(PresetSlotsTest, UnreadableWorkingFileKeepsTheOpenSlot)
{
    start();
    parameter_table = {make_row(0x10000, "Zero")};
    ctx.set_design_modified(1);
    // Two leading bytes and then a version word 11000000, read little-endian as 17, the version
    // the message names.
    ASSERT_TRUE(save_file_bytes(preset_slots[1].working_file, hex("00 00 11000000"), nullptr));
    MsgBoxRecorder boxes;
    EXPECT_FALSE(slot_commands->preset_manager_select(1));
    ASSERT_EQ(boxes.calls.size(), 1u);
    // Slot index 1 is reported as "Preset 2".
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Preset 2: File version:17 is not match."));
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(selected.back(), 0);
}

// Exit asks about the open design and then about every other slot's modified design, each
// question naming its slot and file; a Cancel leaves the program as it was, on the slot that
// was open with its design and flags.
TEST_F(PresetSlotsTest, ExitAsksAboutModifiedDesignsInOtherSlots)
{
    const QString question = QStringLiteral("File has been modified. Save changes?");
    struct Case {
        const char* name;
        std::vector<MsgAnswer> answers;
        bool closes;
        QStringList texts;
        int slot_after;
        QByteArray row_after; // the first row of the open design afterwards
    };
    // Answers are used in order. Slot index 1 is never asked about because it holds no change, and
    // the preset manager question comes after the slots. When every answer is No, the run ends on
    // the last slot it visited, index 2 with its "Two" row.
    const Case cases[] = {
        {"cancel_at_the_open_slot", {MsgAnswer::Cancel}, false, {"Preset 1 (" + path("zero.orv") + ")\n" + question}, 0, "Zero"},
        {"cancel_at_another_slot_comes_back",
         {MsgAnswer::No, MsgAnswer::Cancel},
         false,
         {"Preset 1 (" + path("zero.orv") + ")\n" + question, "Preset 3 (New)\n" + question},
         0,
         "Zero"},
        {"cancel_at_the_preset_manager_comes_back",
         {MsgAnswer::No, MsgAnswer::No, MsgAnswer::Cancel},
         false,
         {"Preset 1 (" + path("zero.orv") + ")\n" + question, "Preset 3 (New)\n" + question,
          QStringLiteral("Preset manager file modified, save?")},
         0,
         "Zero"},
        {"no_goes_on_to_the_preset_manager",
         {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No},
         true,
         {"Preset 1 (" + path("zero.orv") + ")\n" + question, "Preset 3 (New)\n" + question,
          QStringLiteral("Preset manager file modified, save?")},
         2,
         "Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder boxes;
        // Each case builds the three slots again, because a closing case leaves the program on
        // another slot.
        ASSERT_NO_FATAL_FAILURE(modify_slots_one_and_three());
        // Set so the preset manager question is reached after the slot questions.
        ctx.set_pm_file_modified(1);
        boxes.calls.clear();
        selected.clear();
        boxes.answers = std::deque<MsgAnswer>(c.answers.begin(), c.answers.end());
        // The callback asks the preset manager question, and query_close calls it after the slots.
        EXPECT_EQ(slot_commands->query_close([&] { return manager->query_save(); }), c.closes);
        QStringList texts;
        for (const auto& call : boxes.calls) texts << call.text;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(ctx.current_preset_slot(), c.slot_after);
        EXPECT_EQ(parameter_table.at(0).name, c.row_after);
        if (!c.closes) {
            EXPECT_EQ(ctx.design_modified(), 1) << "the open design keeps its changes marked";
            EXPECT_EQ(current_file_name, path("zero.orv"));
            // selected is cleared before the run, so an empty record counts as still on slot 0.
            EXPECT_EQ(selected.empty() ? 0 : selected.back(), 0) << "the windows show the open slot";
        }
    }
}

// The preset manager's New and Open ask about the modified design of each slot in a row (the
// log-in of a user with a linked file opens it so too): each question names its slot and file.
TEST_F(PresetSlotsTest, EachSaveQuestionOfTheRunOverTheSlotsNamesItsSlot)
{
    const QString question = QStringLiteral("File has been modified. Save changes?");
    struct run_case_s {
        const char* name;
        std::function<bool()> run;
    };
    const run_case_s cases[] = {
        {"preset manager New", [this] { return manager->pm_new(); }},
        {"preset manager Open", [this] { return manager->open_file(path("none.opm")); }},
    };
    // A preset manager file naming no document for any slot.
    ASSERT_TRUE(save_file_bytes(path("none.opm"), write_pm_file({QString(), QString(), QString()}), nullptr));
    for (const run_case_s& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder boxes;
        ASSERT_NO_FATAL_FAILURE(modify_slots_one_and_three());
        // Kept clear so that only the two slot questions are asked.
        ctx.set_pm_file_modified(0);
        boxes.calls.clear();
        // No for preset 1 and preset 3 lets both runs go through.
        boxes.answers = {MsgAnswer::No, MsgAnswer::No};
        EXPECT_TRUE(c.run());
        QStringList texts;
        for (const auto& call : boxes.calls) texts << call.text;
        EXPECT_EQ(texts, (QStringList{"Preset 1 (" + path("zero.orv") + ")\n" + question, "Preset 3 (New)\n" + question}));
    }
}

TEST_F(PresetSlotsTest, PresetManagerFileLayout)
{
    const pm_paths paths = {QString(), QStringLiteral("/a/b.orv"), QString()};
    const QByteArray bytes = write_pm_file(paths);
    // The lead, then length 0 for preset 1, length 8 and the eight path bytes for preset 2, then
    // length 0 for preset 3.
    EXPECT_EQ(bytes, hex("21879524 00000000 08000000 2f612f622e6f7276 00000000"));
    pm_paths back;
    QString error;
    ASSERT_TRUE(read_pm_file(bytes, back, &error));
    EXPECT_EQ(back, paths);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString error_start;
        QString detail; // the rest of the message, where it matters
    };
    const QString damaged = QStringLiteral("The preset manager file is damaged");
    // Offsets count from the file's start: the first length sits at byte 4, the second at byte 8,
    // the third at byte 12. The last case's f0ffff80 is 0x80FFFFF0, which is 2164260848 unsigned.
    const Case cases[] = {
        {"bad_magic", hex("21879525 00000000 00000000 00000000"), QStringLiteral("Not supported manager file format"), {}},
        {"empty", QByteArray(), QStringLiteral("Not supported manager file format"), {}},
        {"missing_third_path", hex("21879524 00000000 00000000"), damaged, {}},
        {"path_beyond_file", hex("21879524 00000000 ff000000 41"), damaged,
         QStringLiteral(" (byte 8): the path of preset 2 of 255 bytes is cut off by the end of the file.")},
        // Lengths are unsigned: the largest ones are named as they are, never as negative numbers.
        {"largest_length", hex("21879524 ffffffff"), damaged,
         QStringLiteral(" (byte 4): the path of preset 1 of 4294967295 bytes is cut off by the end of the file.")},
        {"huge_length", hex("21879524 00000000 00000000 f0ffff80 41"), damaged,
         QStringLiteral(" (byte 12): the path of preset 3 of 2164260848 bytes is cut off by the end of the file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read_pm_file(c.bytes, back, &error));
        EXPECT_TRUE(error.startsWith(c.error_start)) << error.toStdString();
        if (!c.detail.isEmpty()) { EXPECT_EQ(error, c.error_start + c.detail); }
        // A refused read leaves the output paths as they were, still holding the earlier read.
        EXPECT_EQ(back, paths);
    }
}

TEST_F(PresetSlotsTest, SavingThePresetManagerFile)
{
    MsgBoxRecorder boxes;
    start();
    dialog_answers = {path("zero.orv")};
    // A design saved under a new name marks the preset manager file modified.
    ASSERT_TRUE(commands->file_save());
    EXPECT_EQ(ctx.pm_file_modified(), 1);
    dialog_answers = {path("set.opm")};
    // With no preset manager name yet, pm_save asks for one through the dialog with the .opm
    // filter.
    ASSERT_TRUE(manager->pm_save());
    EXPECT_EQ(dialogs.back().filter, QStringLiteral("PRESET MANAGER|*.opm"));
    EXPECT_EQ(dialogs.back().default_extension, QStringLiteral("opm"));
    QByteArray expected = hex("21879524");
    const QByteArray p0 = QFile::encodeName(path("zero.orv"));
    platform::put_u32le(expected, static_cast<uint32_t>(p0.size()));
    // Each unsaved slot is written as a zero length.
    expected += p0 + hex("00000000 00000000"); // slots 1 and 2 were never saved
    EXPECT_EQ(file_bytes(path("set.opm")), expected);
    EXPECT_EQ(pm_file_path, path("set.opm"));
    EXPECT_EQ(ctx.pm_file_modified(), 0);
    // Save as with a cancelled dialog keeps the file's name.
    EXPECT_FALSE(manager->pm_save_as());
    EXPECT_EQ(pm_file_path, path("set.opm"));
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(PresetSlotsTest, OpeningAPresetManagerFile)
{
    MsgBoxRecorder boxes;
    start();
    // Two documents on disk, slot 2's is missing.
    design_document_s one;
    one.params = {make_row(0x10000, "From file one")};
    ASSERT_TRUE(save_file_bytes(path("one.orv"), write_design_document(one), nullptr));
    // Preset 1 has no file, preset 2 names one.orv and preset 3 names a file that does not exist.
    ASSERT_TRUE(save_file_bytes(path("set.opm"),
                                write_pm_file({QString(), path("one.orv"), path("gone.orv")}), nullptr));
    // Slot 0 holds a modified design from a file: Yes saves it under its own name first.
    parameter_table = {make_row(0x40000, "Own")};
    dialog_answers = {path("own.orv")};
    ASSERT_TRUE(commands->file_save());
    parameter_table[0].value = 9.0f;
    ctx.set_design_modified(1);
    ctx.set_pm_file_modified(0);
    // OK answers the error for preset 3 and Yes the save question for slot 0; the error box comes
    // first.
    boxes.answers = {MsgAnswer::OK, MsgAnswer::Yes};
    ASSERT_TRUE(manager->open_file(path("set.opm")));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("Preset 3: Cannot open file"))) << boxes.calls[0].text.toStdString();
    EXPECT_EQ(boxes.calls[1].text, "Preset 1 (" + path("own.orv") + QStringLiteral(")\nFile has been modified. Save changes?"));
    // The saved design of slot 0 holds the change.
    design_document_s own;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(path("own.orv")), own, error));
    EXPECT_EQ(own.params.at(0).value, 9.0f);

    EXPECT_EQ(ctx.current_preset_slot(), 0);
    // Preset 1 has no path, so slot 0 becomes new after its design was saved.
    EXPECT_EQ(preset_slots[0].state, slot_new);
    EXPECT_TRUE(preset_slots[0].file_name.isEmpty());
    EXPECT_EQ(preset_slots[1].state, slot_from_file);
    EXPECT_EQ(preset_slots[1].file_name, path("one.orv"));
    // The missing file leaves slot index 2 as a new design.
    EXPECT_EQ(preset_slots[2].state, slot_new);
    EXPECT_TRUE(parameter_table.empty());
    EXPECT_EQ(pm_file_path, path("set.opm"));
    EXPECT_EQ(ctx.pm_file_modified(), 0);
    // The document named for preset 2 is loaded when that slot is selected.
    ASSERT_TRUE(slot_commands->preset_manager_select(1));
    EXPECT_EQ(parameter_table.at(0).name, QByteArray("From file one"));
}

TEST_F(PresetSlotsTest, RefusedPresetManagerFilesChangeNothing)
{
    MsgBoxRecorder boxes;
    start();
    pm_file_path = path("current.opm");
    ctx.set_pm_file_modified(0);
    // Four zero bytes, which is not the lead the reader expects.
    ASSERT_TRUE(save_file_bytes(path("wrong.opm"), hex("00000000"), nullptr));
    EXPECT_FALSE(manager->open_file(path("wrong.opm")));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Not supported manager file format"));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(pm_file_path, path("current.opm")); // a later Save cannot overwrite the refused file
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    // Every slot stays new, since nothing of the refused file was applied.
    for (const auto& s : preset_slots) EXPECT_EQ(s.state, slot_new);
}

TEST_F(PresetSlotsTest, PresetManagerNewStartsEverySlotAgain)
{
    MsgBoxRecorder boxes;
    start();
    dialog_answers = {path("zero.orv")};
    ASSERT_TRUE(commands->file_save());
    pm_file_path = path("set.opm");
    ctx.set_pm_file_modified(1);
    // Cancel stops New, so the preset manager name and slot 0's saved state stay.
    boxes.answers = {MsgAnswer::Cancel};
    EXPECT_FALSE(manager->pm_new());
    EXPECT_EQ(pm_file_path, path("set.opm"));
    EXPECT_EQ(preset_slots[0].state, slot_from_file);
    boxes.answers = {MsgAnswer::No};
    // With No, New clears the name and the modified flag and makes every slot new again.
    EXPECT_TRUE(manager->pm_new());
    EXPECT_TRUE(pm_file_path.isEmpty());
    EXPECT_EQ(ctx.pm_file_modified(), 0);
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    for (const auto& s : preset_slots) EXPECT_EQ(s.state, slot_new);
}
