// Documents that ask the program for more than it makes itself, opened with File > Open in the
// started program: pictures whose bitmaps would take gigabytes, group buttons and group windows
// of sizes, places and numbers the program never gives them. Each is refused with one message
// that names the record, and the design that was open stays as it was.
#include "app_fixture.h"
#include "support/file_bytes.h"

#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"
#include "platform/native_files.h"

#include <QImage>
#include <QTemporaryDir>

#include <climits>
#include <functional>

namespace {

class HostileDocumentProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->editor().drop_module(49, "Input module", 20, 20), nullptr);
        kept_path = dir.filePath(QStringLiteral("kept.orv"));
        MainForm->documents().hooks().file_dialog = [this](const file_dialog_request_s&) { return answer; };
        answer = kept_path;
        ASSERT_TRUE(MainForm->documents().file_save_as());
        doc_error_s error;
        ASSERT_TRUE(read_design_document(file_bytes(kept_path), kept, error)) << error.message().toStdString();
        kept_rows = ctx.row_count();
        kept_caption = MainForm->windowTitle();
        ASSERT_GT(kept_rows, 0);
        boxes.calls.clear();
    }

    // The kept design with one group button on the Monitor window, as the program makes one.
    design_document_s with_group_button() const
    {
        design_document_s d = kept;
        group_button_record_s b;
        b.top = 40;
        b.left = 30;
        b.width = 57;
        b.height = kGroupButtonHeight;
        b.caption = "Mixers";
        b.group_number = 1;
        b.member_number = 1;
        b.window_number = 1;
        b.colour = 0xF0CAA6;
        b.window_left = 10;
        b.window_top = 100;
        b.window_width = 150;
        b.window_height = 200;
        d.monitor.levels = {{b}};
        return d;
    }

    // File > Open of the document written to `name`.
    bool open_with_file_menu(const design_document_s& d, const QString& name)
    {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(save_file_bytes(path, write_design_document(d), &error)) << error.toStdString();
        answer = path;
        return MainForm->documents().file_open();
    }

    // One message naming the record; the open design is the kept one.
    void expect_refused_keeping_the_design(const QString& record)
    {
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
        EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("The design file is damaged"))) << boxes.describe();
        EXPECT_TRUE(boxes.calls[0].text.contains(record)) << boxes.describe();
        EXPECT_EQ(ctx.current_file_name, kept_path);
        EXPECT_EQ(ctx.row_count(), kept_rows);
        EXPECT_EQ(MainForm->windowTitle(), kept_caption);
        ASSERT_NE(current_dsp_window(), nullptr);
        EXPECT_EQ(current_dsp_window()->design().module_count(), 1);
        boxes.calls.clear();
    }

    // A small bitmap in the test's folder.
    QString small_picture_file()
    {
        const QString path = dir.filePath(QStringLiteral("small.bmp"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }

    QTemporaryDir dir;
    QString answer;
    QString kept_path;
    QString kept_caption;
    design_document_s kept;
    int kept_rows = 0;
};

} // namespace

// Eight panel pictures each declaring 4096 x 4096 took the program from 37 MB to 552 MB and
// 12-16 s to open: every record had a bitmap of its declared size. The pictures of a design
// cover at most one such picture; beyond that the document is refused naming the picture that
// goes over, whether the file is missing or one small file shared by all.
TEST_F(HostileDocumentProgram, a_design_whose_pictures_take_eight_of_the_largest_bitmaps_is_refused_naming_the_picture)
{
    MainForm->ShowImageControlWindow1->trigger();
    const QByteArray small = platform::path_bytes(small_picture_file());
    for (const QByteArray& path : {QByteArray("/nowhere/missing.bmp"), small}) {
        SCOPED_TRACE(path.toStdString());
        design_document_s d = kept;
        d.monitor.pictures.assign(8, picture_record_s{path, 0, 0, 4096, 4096});
        EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("eight.orv")));
        expect_refused_keeping_the_design(QStringLiteral("picture 2 of the Monitor window"));
    }
    // In group windows too, the windows saved open.
    design_document_s d = with_group_button();
    d.monitor.levels[0][0].down = 1;
    d.monitor.levels[0][0].pictures.assign(8, picture_record_s{small, 0, 0, 4096, 4096});
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("eight_in_group.orv")));
    expect_refused_keeping_the_design(QStringLiteral("picture 2 of group window 1"));

    // Pictures within the bound open.
    d = kept;
    d.monitor.pictures.assign(2, picture_record_s{small, 0, 0, 1024, 1024});
    EXPECT_TRUE(open_with_file_menu(d, QStringLiteral("two.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(MainForm->monitor_window()->editor().model().pictures().size(), 2u);
}

// Nothing limited how many picture records a document holds: a thousand of them, each
// declaring 4096 x 4096 of one small file, are refused as eight are.
TEST_F(HostileDocumentProgram, a_design_of_a_thousand_of_the_largest_pictures_is_refused_naming_the_picture)
{
    design_document_s d = kept;
    d.monitor.pictures.assign(1000, picture_record_s{platform::path_bytes(small_picture_file()), 0, 0, 4096, 4096});
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("thousand.orv")));
    expect_refused_keeping_the_design(QStringLiteral("picture 2 of the Monitor window"));
}

// The reader checked no group button's place or size and no group window's size: a 20000 x
// 20000 button blocked File > Open for 36 s and took 1.5 GB, a button at 2147483600 overflowed
// (the next save turned its width 50 into 0), a negative size gave an invisible button, a
// window of -100 x -100 opened at 50 x 50 and was saved at -100 x -100, and window and group
// numbers of INT32_MAX made the next row's name "Group-2147483648_1". Each is refused naming
// the button.
TEST_F(HostileDocumentProgram, group_buttons_and_windows_beyond_what_the_program_makes_are_refused_naming_the_button)
{
    struct Case {
        const char* name;
        std::function<void(group_button_record_s&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"a button of 20000 x 20000", [](group_button_record_s& b) { b.width = b.height = 20000; }, "size 20000 x 20000"},
        {"a button of 32767 x 32767", [](group_button_record_s& b) { b.width = b.height = 32767; }, "size 32767 x 32767"},
        {"a button left of 2147483600", [](group_button_record_s& b) { b.left = 2147483600; }, "place (2147483600, 40)"},
        {"a negative size", [](group_button_record_s& b) { b.width = b.height = -20; }, "size -20 x -20"},
        {"a window of -100 x -100", [](group_button_record_s& b) { b.window_width = b.window_height = -100; },
         "its window's size -100 x -100"},
        {"a window of 20000 x 20000", [](group_button_record_s& b) { b.window_width = b.window_height = 20000; },
         "its window's size 20000 x 20000"},
        {"a window at INT_MIN", [](group_button_record_s& b) { b.window_top = INT_MIN; }, "its window's place"},
        {"window number INT32_MAX", [](group_button_record_s& b) { b.window_number = INT32_MAX; },
         "window number 2147483647"},
        {"group number INT32_MAX", [](group_button_record_s& b) { b.group_number = INT32_MAX; },
         "group number 2147483647"},
    };
    MainForm->ShowImageControlWindow1->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design_document_s d = with_group_button();
        c.change(d.monitor.levels[0][0]);
        d.monitor.levels[0][0].down = 1;
        EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("button.orv")));
        expect_refused_keeping_the_design(QStringLiteral("group button \"Mixers\""));
        EXPECT_TRUE(boxes.calls.empty());
        const auto& made = MainForm->monitor_window()->placed_controls();
        EXPECT_TRUE(made.empty()) << made.size() << " controls on the Monitor window";
    }
    // The button as the program makes it opens, and the next row takes the next numbers.
    EXPECT_TRUE(open_with_file_menu(with_group_button(), QStringLiteral("button.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(MainForm->monitor_window()->placed_controls().size(), 1u);
}
