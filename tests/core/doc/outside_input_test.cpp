// Documents, preset manager files and working files as outside input: files that are no
// regular files, counts beyond what the format can mean, save targets that hold other slots'
// designs, one document named for two slots, and path bytes of another encoding.
#include "core/build_config.h"
#include "core/doc/document_commands.h"
#include "doc_test_support.h"
#include "platform/binio.h"
#include "platform/native_files.h"
#include "support/msgbox_recorder.h"

#include <QDir>
#include <QElapsedTimer>

#include <climits>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::MsgAnswer;

namespace {

// Fixture for outside-input tests on top of PresetCommandsTest; its static helpers reach the disk
// by raw name bytes or build the document and .opm bytes that the tests then feed to the commands.
class OutsideInputTest : public PresetCommandsTest {
protected:
    // A file written by the bytes of its name.
    static bool write_raw(const QByteArray& name, const QByteArray& bytes)
    {
        // The name bytes go to open(2) unchanged, so a name that no QString can hold still makes a
        // file; O_TRUNC empties a file left over from an earlier run.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        // A short write counts as failure, since the byte count must equal the whole array.
        const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        // close() is called before ok is tested, so the descriptor is closed even when the write
        // failed, and a failing close also fails the helper.
        return ::close(fd) == 0 && ok;
    }
    static QByteArray read_raw(const QByteArray& name)
    {
        QByteArray bytes;
        // The read is capped at 1 << 20 = 1048576 bytes, and the call's result is not checked;
        // callers compare the returned bytes with what they expect.
        platform::read_regular_file(platform::path_from_bytes(name), 1 << 20, bytes, nullptr);
        return bytes;
    }
    // A document holding one row of that name.
    static QByteArray document_with_row(const char* name)
    {
        design_document_s d;
        d.params = {make_row(0x10000, name)};
        // The test gets the document's bytes, so it can store them under any name and check which
        // row a later open loads.
        return write_design_document(d);
    }
    // An .opm file's bytes for three path byte strings.
    static QByteArray pm_bytes(const QByteArray& p0, const QByteArray& p1, const QByteArray& p2)
    {
        // Each path follows the fixed four-byte lead as a little-endian u32 length and then its
        // bytes; an empty array writes length 0, which leaves that slot without a file. For
        // example, "/a/b.orv" becomes 08000000 followed by its 8 bytes.
        QByteArray out = hex("21879524");
        // p0, p1 and p2 fill presets 1, 2 and 3 as the messages number them, so slot index 1 is
        // "Preset 2".
        for (const QByteArray& p : {p0, p1, p2}) {
            platform::put_u32le(out, static_cast<uint32_t>(p.size()));
            out += p;
        }
        return out;
    }
};

// Files of the kinds a path may name besides a regular file, made at a path.
struct odd_file_s {
    const char* what;
    // Makes the odd file at the given path and returns false when it cannot, which the test turns
    // into an assertion failure.
    std::function<bool(const QString& path)> make;
    // The tail of the refusal that opening the file as a document or working file must show after
    // "Cannot open file "<path>".".
    const char* reason;
    const char* pm_reason; // read as a preset manager file (a smaller bound)
};

// Four kinds: a FIFO, a symbolic link to /dev/zero, a folder, and an oversized regular file. Only
// the oversized file has a different preset manager reason, because that reader has the smaller
// size bound.
const odd_file_s kOddFiles[] = {
    {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
     "It is not a regular file (a FIFO).", "It is not a regular file (a FIFO)."},
    {"a link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
     "It is not a regular file (a character device).", "It is not a regular file (a character device)."},
    {"a folder", [](const QString& p) { return QDir().mkpath(p); }, "It is not a regular file (a folder).",
     "It is not a regular file (a folder)."},
    {"a file one byte over 64 MB",
     [](const QString& p) {
         QFile f(p);
         // resize() grows the file to kMaxDocumentFileBytes + 1 bytes without the test writing
         // them; this is one byte over the document bound and so also over the preset manager
         // bound.
         return f.open(QIODevice::WriteOnly) && f.resize(kMaxDocumentFileBytes + 1);
     },
     "It is larger than 64 MB.", "It is larger than 64 KB."},
};

void remove_any(const QString& p)
{
    // QFileInfo::isDir follows symbolic links, so the isSymLink test makes a link to a folder be
    // removed as a link instead of emptying the folder it points to.
    if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink()) QDir(p).removeRecursively();
    else QFile::remove(p);
}

} // namespace

TEST_F(OutsideInputTest, FilesThatAreNoRegularFilesAreRefusedByNameWithoutBeingRead)
{
    start();
    for (const odd_file_s& kind : kOddFiles) {
        SCOPED_TRACE(kind.what);
        // The time bound at the end catches a refusal that came only after reading the FIFO or
        // /dev/zero, which would block or never reach an end.
        QElapsedTimer clock;
        clock.start();
        const QString odd = path(QStringLiteral("odd.orv"));
        // Each kind is made at the same path, so the previous kind's file or folder must go first;
        // otherwise mkfifo, link or mkpath would fail on the existing entry.
        remove_any(odd);
        ASSERT_TRUE(kind.make(odd));
        const QString refusal = QStringLiteral("Cannot open file \"%1\". %2").arg(odd, QLatin1String(kind.reason));
        // A known one-row design with cleared modified flags, so each block can expect exactly one
        // box, the refusal, and can check that the open design was not replaced.
        parameter_table = {make_row(0x10000, "Keep")};
        ctx.set_design_modified(0);
        ctx.set_pm_file_modified(0);

        // File > Open.
        {
            MsgBoxRecorder boxes;
            // The open dialog's answer; file_open is expected to refuse by the file's kind or size
            // and keep the "Keep" row.
            dialog_answers = {odd};
            EXPECT_FALSE(commands->file_open());
            ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
            EXPECT_EQ(boxes.calls[0].text, refusal);
            ASSERT_EQ(parameter_table.size(), 1u);
            EXPECT_EQ(parameter_table[0].name, QByteArray("Keep"));
        }
        // A preset manager file that is such a file.
        {
            MsgBoxRecorder boxes;
            // The same path opened as a preset manager file, so its message uses pm_reason; for
            // the oversized file that is the smaller bound.
            EXPECT_FALSE(manager->open_file(odd));
            ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
            EXPECT_EQ(boxes.calls[0].text,
                      QStringLiteral("Cannot open file \"%1\". %2").arg(odd, QLatin1String(kind.pm_reason)));
            EXPECT_EQ(parameter_table.at(0).name, QByteArray("Keep"));
        }
        // A preset manager file naming it for preset 2: that slot gets a new design.
        {
            // Only the middle path is set, so the refusal is prefixed "Preset 2: " and presets 1
            // and 3 stay without files.
            ASSERT_TRUE(save_file_bytes(path("set.opm"), pm_bytes({}, QFile::encodeName(odd), {}), nullptr));
            MsgBoxRecorder boxes;
            // The open as a whole succeeds: a refused slot is reported and gets a new design
            // instead of failing the preset manager file.
            EXPECT_TRUE(manager->open_file(path("set.opm")));
            ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
            EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Preset 2: ") + refusal);
            EXPECT_EQ(preset_slots[1].state, slot_new);
            EXPECT_TRUE(preset_slots[1].file_name.isEmpty());
            // Cleared so the next block and the next kind start with no preset manager change
            // pending.
            ctx.set_pm_file_modified(0);
        }
        // A working file that became such a file: the slot switch is refused, the open design stays.
        {
            parameter_table = {make_row(0x10000, "Keep")};
            // The working file of slot index 1 is replaced by the odd file, and that slot is then
            // selected.
            const QString working = preset_slots[1].working_file;
            remove_any(working);
            ASSERT_TRUE(kind.make(working));
            MsgBoxRecorder boxes;
            // Selecting the slot fails, the program stays on slot 0 and the open design keeps its
            // row.
            EXPECT_FALSE(slot_commands->preset_manager_select(1));
            ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
            EXPECT_EQ(boxes.calls[0].text,
                      QStringLiteral("Cannot open file \"%1\". %2").arg(working, QLatin1String(kind.reason)));
            EXPECT_EQ(ctx.current_preset_slot(), 0);
            EXPECT_EQ(parameter_table.at(0).name, QByteArray("Keep"));
            remove_any(working);
            // Puts back a valid working file of an empty design so the next kind and later
            // selections find a readable one.
            ASSERT_TRUE(save_file_bytes(working, working_file_bytes(0, 0, empty_document_bytes()), nullptr));
        }
        remove_any(odd);
        // 20000 ms covers all four blocks of one kind.
        EXPECT_LT(clock.elapsed(), 20000) << "nothing was read to its end";
    }
}

// The bounds are this program's choice: a digit count the value word and a float can use
// (-3 to 9), panel coordinates of a window (within +-32767) and picture sides of at most 4096.
TEST(DocumentBounds, CountsBeyondWhatTheFormatCanMeanAreRefusedWithTheirPlace_ProjectBounds)
{
    // A case with an empty section must round-trip unchanged; any other must be refused as damaged
    // in that section, with a message that starts with text.
    struct Case {
        const char* name;
        std::function<void(design_document_s&)> change;
        const char* section; // empty: the document is read
        const char* text;
    };
    // Returns the first knob, or the first control when none is a knob, so the case always has a
    // control to change.
    const auto knob = [](design_document_s& d) -> control_record_s& {
        for (control_record_s& c : d.monitor.controls)
            if (c.kind == kind_knob) return c;
        return d.monitor.controls.front();
    };
    const auto fader = [](design_document_s& d) -> control_record_s& {
        for (control_record_s& c : d.monitor.controls)
            if (c.kind == kind_fader) return c;
        return d.monitor.controls.front();
    };
    // Each case changes one field of a fresh sample document. Example bounds: 0x7FFFFFF0 is
    // reported as 2147483632; the picture from -10 to 4087 is 4097 wide, one over the 4096 limit;
    // INT_MAX - 10 is 2147483637. Rows allow digits up to 16, while knobs and faders stop at 9.
    const Case cases[] = {
        {"row digits 268500992", [](design_document_s& d) { d.params[1].digits = 268500992; }, "parameter table",
         "row 1: digits 268500992 (-3 to 16 allowed)"},
        {"row digits 0x7FFFFFF0", [](design_document_s& d) { d.params[0].digits = 0x7FFFFFF0; }, "parameter table",
         "row 0: digits 2147483632 (-3 to 16 allowed)"},
        {"row digits 17", [](design_document_s& d) { d.params[0].digits = 17; }, "parameter table",
         "row 0: digits 17 (-3 to 16 allowed)"},
        {"row digits -4", [](design_document_s& d) { d.params[0].digits = -4; }, "parameter table",
         "row 0: digits -4 (-3 to 16 allowed)"},
        {"row digits 9", [](design_document_s& d) { d.params[0].digits = 9; }, "", ""},
        // An equaliser's graph-button row holds its band count there.
        {"row digits 16", [](design_document_s& d) { d.params[0].digits = 16; }, "", ""},
        {"row digits -3", [](design_document_s& d) { d.params[0].digits = -3; }, "", ""},
        {"knob digits 0x7FFFFFF0", [&](design_document_s& d) { knob(d).digits = 0x7FFFFFF0; }, "Monitor window",
         "a knob with 2147483632 digits (-3 to 9 allowed)"},
        {"fader digits -5", [&](design_document_s& d) { fader(d).digits = -5; }, "Monitor window",
         "a fader with -5 digits (-3 to 9 allowed)"},
        {"picture of 60000 x 60000", [](design_document_s& d) { d.monitor.pictures[0] = {"/p/a.bmp", 0, 0, 60000, 60000}; },
         "Monitor window",
         "a picture's rectangle (0, 0, 60000, 60000) does not fit a panel (corners -32767 to 32767, sides at most 4096)"},
        {"picture 4097 wide", [](design_document_s& d) { d.monitor.pictures[0] = {"/p/a.bmp", -10, 0, 4087, 20}; },
         "Monitor window", "a picture's rectangle (-10, 0, 4087, 20) does not fit a panel"},
        // The only picture of its design: the design's pictures cover at most as much.
        {"picture of 4096 x 4096",
         [](design_document_s& d) {
             // The rectangle (100, 100) to (4196, 4196) has sides of exactly 4096, the largest
             // accepted.
             d.monitor.pictures[0] = {"/p/a.bmp", 100, 100, 4196, 4196};
             // Clearing the first group window's pictures leaves the monitor picture as the
             // design's only one.
             d.monitor.levels[0][0].pictures.clear();
         },
         "", ""},
        {"group window picture at INT_MAX",
         [](design_document_s& d) { d.monitor.levels[0][0].pictures[0] = {"/p/b.bmp", INT_MAX - 10, 0, INT_MAX, 10}; },
         "group windows", "a picture's rectangle (2147483637, 0, 2147483647, 10) does not fit a panel"},
        {"label rectangle to INT_MAX", [](design_document_s& d) { d.monitor.labels[0].rect_right = INT_MAX; },
         "Monitor window", "a label's rectangle (4, 3, 2147483647, 23) does not fit a panel"},
        {"label edit box at INT_MIN", [](design_document_s& d) { d.monitor.labels[1].left = INT_MIN; },
         "Monitor window", "a label's edit box (-2147483648, 3, 80, 20) does not fit a panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, so changes never add up across cases.
        design_document_s d = sample_document();
        c.change(d);
        design_document_s back;
        doc_error_s error;
        // The writer stores out-of-range values as given; only the reader checks the bounds, so
        // the round trip exercises the refusal.
        const bool ok = read_design_document(write_design_document(d), back, error);
        // An empty section string marks a case that must be accepted.
        if (*c.section == 0) {
            EXPECT_TRUE(ok) << error.message().toStdString();
            ASSERT_EQ(back.params.size(), d.params.size());
            // Digits are compared row by row, so a value clamped on reading would fail the
            // accepted cases.
            for (size_t i = 0; i < d.params.size(); ++i) EXPECT_EQ(back.params[i].digits, d.params[i].digits) << i;
            EXPECT_EQ(back.monitor, d.monitor);
            continue;
        }
        ASSERT_FALSE(ok);
        EXPECT_EQ(error.kind, doc_error_kind::damaged);
        EXPECT_EQ(error.section, QLatin1String(c.section)) << error.message().toStdString();
        // Only the start is compared, so the message can go on with more detail.
        EXPECT_TRUE(error.text.startsWith(QLatin1String(c.text))) << error.text.toStdString();
    }
    // A label edit of a group window whose box reaches past the coordinates.
    control_record_s edit;
    edit.kind = kind_label_edit;
    edit.left = 5;
    edit.top = 6;
    edit.row = INT_MAX; // its width
    // The refusal lists left, top, row and module_id in that order: (5, 6, 2147483647, 12).
    edit.module_id = 12;
    edit.text = "wide";
    QByteArray bytes;
    // Written alone, without a document around it, so read_control_record's own check is what
    // refuses it.
    write_control_record(bytes, edit);
    DocReader in(bytes);
    control_record_s back;
    // A single record read reports through the reader's error, not through a doc_error_s.
    EXPECT_FALSE(read_control_record(in, back));
    EXPECT_TRUE(in.error().text.startsWith(QStringLiteral("a label edit's box (5, 6, 2147483647, 12)")))
        << in.error().text.toStdString();
}

TEST_F(OutsideInputTest, SaveTargetsThatHoldAnotherDesignAreRefused)
{
    start();
    MsgBoxRecorder boxes;
    // Slot 0 is saved as zero.orv and slot 1 as one.orv, with the program back on slot 0, so two
    // documents and three working files are known.
    dialog_answers = {path("zero.orv")};
    ASSERT_TRUE(commands->file_save());
    ASSERT_TRUE(slot_commands->preset_manager_select(1));
    dialog_answers = {path("one.orv")};
    ASSERT_TRUE(commands->file_save());
    ASSERT_TRUE(slot_commands->preset_manager_select(0));
    // Naming a design that has no file asks through the dialog alone, without any message box.
    ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();

    struct Case {
        const char* what;
        QString target;
        QString message;
    };
    // Slot indexes are 0-based but the messages count from 1, so preset_slots[1] is "preset 2".
    const QString working_of = QStringLiteral("The filename is the working file of preset ");
    const QString same_as = QStringLiteral("The filename is the same as preset ");
    // Working files are home/klt_preset<index>.tmp, so "home/./klt_preset2.tmp" is slot index 2's
    // file spelt another way and is named preset 3. Even the open slot's own working file is
    // refused.
    const Case design_cases[] = {
        {"another slot's working file", preset_slots[1].working_file, working_of + "2"},
        {"its own slot's working file", preset_slots[0].working_file, working_of + "1"},
        {"a working file spelt with ./", home_.path() + "/./klt_preset2.tmp", working_of + "3"},
        {"another slot's document", path("one.orv"), same_as + "2"},
    };
    for (const Case& c : design_cases) {
        SCOPED_TRACE(c.what);
        // The target's bytes before the attempt; a refusal must leave the file unwritten.
        const QByteArray before = file_bytes(c.target);
        parameter_table = {make_row(0x10000, "Unsaved")};
        ctx.set_design_modified(1);
        boxes.calls.clear();
        dialog_answers = {c.target};
        EXPECT_FALSE(commands->file_save_as());
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, c.message);
        // Unlike the "Error" boxes elsewhere, these refusals carry no caption.
        EXPECT_TRUE(boxes.calls[0].caption.isEmpty());
        EXPECT_EQ(file_bytes(c.target), before);
        // A refused Save As keeps the old name and the modified mark, so the unsaved design is not
        // lost.
        EXPECT_EQ(current_file_name, path("zero.orv"));
        EXPECT_EQ(ctx.design_modified(), 1);
    }
    const Case pm_cases[] = {
        {"the open slot's document", path("zero.orv"), same_as + "1"},
        {"another slot's document", path("one.orv"), same_as + "2"},
        {"a working file", preset_slots[2].working_file, working_of + "3"},
    };
    // A known preset manager name, so the test can check that a refused Save As keeps it.
    pm_file_path = path("set.opm");
    for (const Case& c : pm_cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = file_bytes(c.target);
        boxes.calls.clear();
        dialog_answers = {c.target};
        // The preset manager Save As is also refused for any slot's document, including the open
        // slot's, and for a working file.
        EXPECT_FALSE(manager->pm_save_as());
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, c.message);
        EXPECT_EQ(file_bytes(c.target), before);
        EXPECT_EQ(pm_file_path, path("set.opm"));
    }
}

TEST_F(OutsideInputTest, APresetManagerFileGivesADocumentToOneSlotOnly)
{
    start();
    ASSERT_TRUE(save_file_bytes(path("a.orv"), document_with_row("A"), nullptr));
    // A symbolic link, so the same document is reached by a second name.
    ASSERT_TRUE(QFile::link(path("a.orv"), path("link_to_a.orv")));
    const QByteArray a = QFile::encodeName(path("a.orv"));
    const QByteArray home = QFile::encodeName(home_.path());
    struct Case {
        const char* what;
        QByteArray second;
    };
    // Four spellings of a.orv as preset 2, each of which must count as preset 1's file.
    const Case cases[] = {
        {"spelt the same", a},
        {"spelt dir/./name", home + "/./a.orv"},
        {"spelt with a doubled slash", home + "//a.orv"},
        {"through a symbolic link", home + "/link_to_a.orv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset 1 gets a.orv and preset 2 the other spelling; preset 3 is empty.
        ASSERT_TRUE(save_file_bytes(path("twice.opm"), pm_bytes(a, c.second, {}), nullptr));
        ctx.set_pm_file_modified(0);
        MsgBoxRecorder boxes;
        ASSERT_TRUE(manager->open_file(path("twice.opm")));
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Preset 2: The filename is the same as preset 1"));
        EXPECT_EQ(preset_slots[0].file_name, path("a.orv"));
        // Only the first slot to name the file keeps it; the second becomes a new, nameless slot.
        EXPECT_EQ(preset_slots[1].state, slot_new);
        EXPECT_TRUE(preset_slots[1].file_name.isEmpty());
    }

    // Slot 1 keeps its modified design from b.orv (its question cancelled) while the file names
    // b.orv for slot 2: slot 1 keeps the design under no name, so its Save cannot overwrite
    // slot 2's document.
    ASSERT_TRUE(save_file_bytes(path("b.orv"), document_with_row("B"), nullptr));
    ctx.set_pm_file_modified(0);
    {
        MsgBoxRecorder boxes;
        dialog_answers.clear();
        // Loads b.orv into the open slot 0 and then changes a value, so opening the preset manager
        // file asks about this design.
        ASSERT_TRUE(commands->load_design_file(path("b.orv")));
        parameter_table[0].value = 5.0f;
        ctx.set_design_modified(1);
        ctx.set_pm_file_modified(0);
        ASSERT_TRUE(save_file_bytes(path("swap.opm"),
                                    pm_bytes(a, QFile::encodeName(path("b.orv")), {}), nullptr));
        // Cancel answers the save question for preset 1, so the modified design is neither saved
        // nor dropped.
        boxes.answers = {MsgAnswer::Cancel};
        ASSERT_TRUE(manager->open_file(path("swap.opm")));
        // The question comes first, then the refusal of b.orv for preset 1, because preset 2 now
        // holds that file.
        ASSERT_EQ(boxes.calls.size(), 2u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, "Preset 1 (" + path("b.orv") + QStringLiteral(")\nFile has been modified. Save changes?"));
        EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Preset 1: The filename is the same as preset 2"));
    }
    EXPECT_EQ(preset_slots[1].file_name, path("b.orv"));
    EXPECT_EQ(preset_slots[0].state, slot_new);
    EXPECT_TRUE(preset_slots[0].file_name.isEmpty());
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    ASSERT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(parameter_table[0].value, 5.0f) << "the kept design";
    EXPECT_EQ(ctx.design_modified(), 1);
    const QByteArray b_before = file_bytes(path("b.orv"));
    {
        MsgBoxRecorder boxes;
        // Cleared so the count below shows how many file dialogs Save opened.
        dialogs.clear();
        dialog_answers = {path("kept.orv")};
        ASSERT_TRUE(commands->file_save());
        // With the name dropped, Save needs a new name, so b.orv cannot be written.
        EXPECT_EQ(dialogs.size(), 1u) << "Save asks for a name";
    }
    EXPECT_EQ(file_bytes(path("b.orv")), b_before);
}

TEST_F(OutsideInputTest, PathBytesOfAnotherEncodingAreKeptAsBytes)
{
    start();
    const QByteArray home = QFile::encodeName(home_.path());
    // The two literals are split because 'd' is a hex digit and would otherwise join the \xe4
    // escape. The resulting name byte is followed by 'd', so it does not form valid UTF-8.
    const QByteArray latin_doc = home + "/Sch\xe4" "del.orv";
    // Written by raw bytes, since the test needs the file to have exactly these name bytes.
    ASSERT_TRUE(write_raw(latin_doc, document_with_row("Latin")));
    const QByteArray opm = pm_bytes(latin_doc, {}, {});
    ASSERT_TRUE(save_file_bytes(path("latin.opm"), opm, nullptr));

    MsgBoxRecorder boxes;
    ASSERT_TRUE(manager->open_file(path("latin.opm")));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    ASSERT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(parameter_table[0].name, QByteArray("Latin"));
    // The slot's file name converts back to the very bytes the .opm file held.
    EXPECT_EQ(platform::path_bytes(preset_slots[0].file_name), latin_doc);

    // Saved again, the preset manager file holds the same bytes.
    dialog_answers = {path("again.opm")};
    ASSERT_TRUE(manager->pm_save_as());
    // The new .opm file holds the same bytes as the one opened, so the path went through a QString
    // without change.
    EXPECT_EQ(file_bytes(path("again.opm")), opm);

    // File > Save writes the file of that name, and no other.
    parameter_table[0].value = 7.0f;
    ctx.set_design_modified(1);
    // Save writes the document through the kept name; read_raw opens it by the same bytes.
    ASSERT_TRUE(commands->file_save());
    design_document_s saved;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(read_raw(latin_doc), saved, error)) << error.message().toStdString();
    EXPECT_EQ(saved.params.at(0).value, 7.0f);
    const QStringList names = QDir(home_.path()).entryList(QDir::Files);
    // No file name in the folder holds U+FFFD, the replacement character, so Save did not write a
    // copy under a wrongly decoded name.
    for (const QString& n : names) EXPECT_FALSE(n.contains(QChar(0xFFFD))) << n.toStdString();

    // A Windows-ANSI picture path goes through Open and Save unchanged.
    const QByteArray picture = "C:\\Bilder\\Kn\xf6pfe\\knob.bmp";
    // The default picture comes first, and only the entries after it are written, so
    // saved.pictures holds just the raw path.
    picture_list = {default_picture_path(ctx), platform::path_from_bytes(picture)};
    dialog_answers = {path("pictures.orv")};
    ASSERT_TRUE(commands->file_save_as());
    const QByteArray first = file_bytes(path("pictures.orv"));
    ASSERT_TRUE(read_design_document(first, saved, error));
    EXPECT_EQ(saved.pictures, std::vector<QByteArray>{picture});
    ASSERT_TRUE(commands->file_new());
    dialog_answers = {path("pictures.orv")};
    ASSERT_TRUE(commands->file_open());
    ctx.set_design_modified(1);
    ASSERT_TRUE(commands->file_save());
    // New, Open and Save again must give byte-identical output, so the picture path survives
    // reading and writing.
    EXPECT_EQ(file_bytes(path("pictures.orv")), first);
}

TEST_F(OutsideInputTest, ThePictureListIsWrittenAsItStands)
{
    start();
    const QString def = default_picture_path(ctx);
    // The default path appears twice, at index 0 and index 2.
    const QStringList list = {def, QStringLiteral("/p/a.bmp"), def, QStringLiteral("/p/b.bmp")};
    picture_list = list;
    ctx.set_design_modified(1);
    dialog_answers = {path("faces.orv")};
    MsgBoxRecorder boxes;
    ASSERT_TRUE(commands->file_save_as());
    const QByteArray bytes = file_bytes(path("faces.orv"));
    // The section after the 10-byte header: three entries behind the default one, in order.
    QByteArray section;
    platform::put_u32le(section, 3);
    for (const QByteArray& p : {QByteArray("/p/a.bmp"), QFile::encodeName(def), QByteArray("/p/b.bmp")}) {
        platform::put_u32le(section, static_cast<uint32_t>(p.size()));
        section += p;
    }
    // kDocumentHeaderBytes is where the picture section begins.
    EXPECT_EQ(bytes.mid(kDocumentHeaderBytes, section.size()), section);
    // Read back, a knob's picture index 3 still names b.bmp.
    ASSERT_TRUE(commands->file_new());
    dialog_answers = {path("faces.orv")};
    ASSERT_TRUE(commands->file_open());
    // The repeated default comes back in its place, so the list equals the one written.
    EXPECT_EQ(picture_list, list);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}
