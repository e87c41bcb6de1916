// Documents that ask the program for more than it makes itself, opened with File > Open in the
// started program: pictures whose bitmaps once took gigabytes, group buttons and group windows
// of sizes, places and numbers the program never gives them. What goes beyond the program's
// bounds is refused with one message that names the record, and the design that was open stays
// as it was; pictures within them open without bitmaps of their declared size.
#include "app_fixture.h"
#include "support/bitmap_bytes.h"
#include "support/counting_paint_device.h"
#include "support/document_records.h"
#include "support/file_bytes.h"
#include "support/zone_windows.h"

#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "controls/cont_button.h"
#include "controls/shared_pictures.h"
#include "controls/simple_controls.h"
#include "core/document_reader.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/image_form.h"
#include "designer/panel/group_levels.h"
#include "designer/label_text.h"
#include "designer/panel_painter.h"
#include "designer/panel_widgets.h"
#include "designer/property_form.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"
#include "platform/native_files.h"
#include "platform/picture_file.h"
#include "platform/text8.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        group_button_record_s b = group_button_as_made(1);
        b.top = 40;
        b.left = 30;
        b.caption = "Mixers";
        b.colour = 0xF0CAA6;
        b.window_left = 10;
        b.window_top = 100;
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

    // The Monitor window shown with the two pictures of the opened design: the first refused (a
    // placeholder, nothing decoded), the second shown at `shown`, its file's size.
    TImageForm* shown_with_first_picture_refused(QSize shown)
    {
        MainForm->ShowImageControlWindow1->trigger();
        TImageForm* m = MainForm->monitor_window();
        const PanelModel& model = m->editor().model();
        EXPECT_EQ(model.pictures().size(), 2u);
        if (model.pictures().size() != 2u)
            return m;
        const QImage* refused = m->widgets().bitmaps().loaded(model.pictures()[0].id);
        EXPECT_TRUE(refused && refused->isNull()) << (refused ? refused->width() : -1) << " x "
                                                  << (refused ? refused->height() : -1) << " decoded";
        const QImage* drawn = m->widgets().bitmaps().loaded(model.pictures()[1].id);
        EXPECT_TRUE(drawn && drawn->size() == shown) << (drawn ? drawn->width() : -1) << " x "
                                                     << (drawn ? drawn->height() : -1);
        return m;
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
// 12-16 s to open: every record had a bitmap of its declared size. A picture's rectangle makes
// no bitmap now (a missing file's placeholder is painted, a file drawn at another size is scaled
// as it is painted), so they open, whether the file is missing or one small file shared by all,
// on the Monitor window and in a group window saved open; and they show.
TEST_F(HostileDocumentProgram, a_design_of_eight_of_the_largest_pictures_opens_without_bitmaps_of_their_declared_size)
{
    MainForm->ShowImageControlWindow1->trigger();
    const QByteArray small = platform::path_bytes(small_picture_file());
    for (const QByteArray& path : {QByteArray("/nowhere/missing.bmp"), small}) {
        SCOPED_TRACE(path.toStdString());
        design_document_s d = kept;
        d.monitor.pictures.assign(8, picture_record_s{path, 0, 0, 4096, 4096});
        ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("eight.orv"))) << boxes.describe();
        boxes.calls.clear();
        TImageForm* monitor = MainForm->monitor_window();
        EXPECT_EQ(monitor->editor().model().pictures().size(), 8u);
        EXPECT_FALSE(monitor->grab().isNull());
        EXPECT_LE(monitor->bitmaps().largest_made_pixels(), shared_pictures::kMaxStretchedPixels);
    }
    design_document_s d = with_group_button();
    d.monitor.levels[0][0].down = 1;
    d.monitor.levels[0][0].pictures.assign(8, picture_record_s{small, 0, 0, 4096, 4096});
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("eight_in_group.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    GroupWindows& groups = MainForm->monitor_window()->groups();
    ASSERT_EQ(groups.levels().all_buttons().size(), 1u);
    TBoxForm* window = groups.window(groups.levels().all_buttons()[0]);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->editor().model().pictures().size(), 8u);
    EXPECT_FALSE(window->grab().isNull());
    EXPECT_LE(window->widgets().bitmaps().largest_made_pixels(), shared_pictures::kMaxStretchedPixels);
}

// Nothing limited how many picture records a document holds: a thousand of them, each
// declaring 4096 x 4096 of one small file, are refused naming the first beyond the design's
// picture area (sixteen of them), the open design kept.
TEST_F(HostileDocumentProgram, a_design_of_a_thousand_of_the_largest_pictures_is_refused_naming_the_picture)
{
    design_document_s d = kept;
    d.monitor.pictures.assign(1000, picture_record_s{platform::path_bytes(small_picture_file()), 0, 0, 4096, 4096});
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("thousand.orv")));
    expect_refused_keeping_the_design(QStringLiteral("picture 17 of the Monitor window"));
    d.monitor.pictures.assign(1000, picture_record_s{"/nowhere/missing.bmp", 0, 0, 4096, 4096});
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("thousand_missing.orv")));
    expect_refused_keeping_the_design(QStringLiteral("picture 17 of the Monitor window"));
}

// The reader checked no group button's place and no group number: a button at 2147483600
// overflowed (the next save turned its width 50 into 0), and window and group numbers of
// INT32_MAX made the next row's name "Group-2147483648_1". Each is refused naming the button.
TEST_F(HostileDocumentProgram, group_buttons_and_windows_beyond_what_the_program_makes_are_refused_naming_the_button)
{
    struct Case {
        const char* name;
        std::function<void(group_button_record_s&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"a button left of 2147483600", [](group_button_record_s& b) { b.left = 2147483600; }, "place (2147483600, 40)"},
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

// Sizes that earlier versions wrote, or that a document may hold, made the whole design fail to
// open: a button wider than 2048 (a caption of 256 "W" is about 2800 pixels wide), a button not
// 30 high, a window larger than 8192 a side. A 20000 x 20000 button had blocked File > Open for
// 36 s and taken 1.5 GB, a negative size given an invisible button, a window of -100 x -100
// been saved at -100 x -100. Such sizes are read as the program makes them (a button 15 to
// kMaxGroupButtonWidth wide and 30 high, a window 50 to 8192 a side), the rest of the design
// is kept, and "Save" writes them so, which opens again.
TEST_F(HostileDocumentProgram, sizes_of_group_buttons_and_windows_beyond_the_programs_open_as_it_makes_them)
{
    struct Case {
        const char* name;
        std::function<void(group_button_record_s&)> change;
        QSize button, window; // as opened
    };
    const Case cases[] = {
        {"a button of 20000 x 20000", [](group_button_record_s& b) { b.width = b.height = 20000; },
         {kMaxGroupButtonWidth, kGroupButtonHeight}, {150, 200}},
        {"a button of 32767 x 32767", [](group_button_record_s& b) { b.width = b.height = 32767; },
         {kMaxGroupButtonWidth, kGroupButtonHeight}, {150, 200}},
        {"a caption of 256 W", [](group_button_record_s& b) { b.caption = QByteArray(256, 'W'), b.width = 2814, b.height = 25; },
         {2814, kGroupButtonHeight}, {150, 200}},
        {"a negative size", [](group_button_record_s& b) { b.width = b.height = -20; },
         {kGroupButtonTextMargin, kGroupButtonHeight}, {150, 200}},
        {"a window of -100 x -100", [](group_button_record_s& b) { b.window_width = b.window_height = -100; },
         {57, kGroupButtonHeight}, {kGroupWindowMin, kGroupWindowMin}},
        {"a window of 20000 x 20000", [](group_button_record_s& b) { b.window_width = b.window_height = 20000; },
         {57, kGroupButtonHeight}, {kMaxGroupWindowSide, kMaxGroupWindowSide}},
    };
    MainForm->ShowImageControlWindow1->trigger();
    const QByteArray small = platform::path_bytes(small_picture_file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design_document_s d = with_group_button();
        group_button_record_s& b = d.monitor.levels[0][0];
        c.change(b);
        b.down = 1;
        b.pictures = {picture_record_s{small, 5, 6, 45, 46}};
        ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("sizes.orv"))) << boxes.describe();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        boxes.calls.clear();
        EXPECT_EQ(ctx.row_count(), kept_rows);
        GroupWindows& groups = MainForm->monitor_window()->groups();
        ASSERT_EQ(groups.levels().all_buttons().size(), 1u);
        const panel_control_id id = groups.levels().all_buttons()[0];
        TCont_Button* button = groups.button(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(QPoint(b.left, b.top), c.button));
        EXPECT_EQ(button->Caption_Text(), platform::from_8bit(b.caption));
        const group_record_s* record = groups.levels().find(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->window, (window_geometry_s{b.window_left, b.window_top, c.window.width(), c.window.height()}));
        TBoxForm* window = groups.window(id);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible()) << "saved open";
        EXPECT_EQ(window->editor().model().pictures().size(), 1u);

        // Saved, it holds the sizes as opened and opens again.
        answer = dir.filePath(QStringLiteral("sizes_saved.orv"));
        ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
        design_document_s saved;
        doc_error_s error;
        ASSERT_TRUE(read_design_document(file_bytes(answer), saved, error)) << error.message().toStdString();
        ASSERT_EQ(saved.monitor.levels.size(), 1u);
        const group_button_record_s& s = saved.monitor.levels[0][0];
        EXPECT_EQ(QSize(s.width, s.height), c.button);
        EXPECT_EQ(QSize(s.window_width, s.window_height), c.window);
        EXPECT_EQ(s.caption, b.caption);
        EXPECT_EQ(s.pictures, b.pictures);
        ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        boxes.calls.clear();
    }
}

namespace {

// The program with designs whose panels hold pictures as installations make them.
class PanelPicturesProgram : public HostileDocumentProgram {
protected:
    // A design of 25 group windows on the Monitor window (three rows: ten, ten and five
    // buttons), each window holding one picture of 1024 x 768 named by `path(k)`; the first
    // window saved open.
    design_document_s with_zone_windows(const std::function<QByteArray(int)>& path, int windows = 25,
                                        QSize picture = {1024, 768}) const
    {
        design_document_s d = kept;
        d.monitor.levels = {zone_window_buttons(windows, path, picture)};
        d.monitor.levels[0][0].down = 1;
        return d;
    }

    // The pictures of every group button's window, in the order of the levels.
    static std::vector<picture_record_s> window_pictures(const design_document_s& d)
    {
        std::vector<picture_record_s> out;
        for (const auto& level : d.monitor.levels)
            for (const group_button_record_s& b : level)
                out.insert(out.end(), b.pictures.begin(), b.pictures.end());
        return out;
    }

    // Picture files of the largest size, small on disk (one colour, PNG), named large1.png ...;
    // or, `in_icons`, icons whose directory declares 16 x 16 each holding such a PNG, named
    // large1.bmp ... (the readers go by content).
    QStringList largest_picture_files(int count, bool in_icons = false)
    {
        QByteArray bytes = one_colour_png(kMaxPictureExtent, kMaxPictureExtent);
        if (in_icons)
            bytes = icon_holding(bytes);
        const QString name = in_icons ? QStringLiteral("large%1.bmp") : QStringLiteral("large%1.png");
        QStringList files;
        for (int k = 1; k <= count; ++k) {
            files << dir.filePath(name.arg(k));
            QFile f(files.back());
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        return files;
    }

    // The bound on the picture files of a design, with files of the largest size as PNGs or in
    // icons.
    void expect_picture_files_bounded(bool in_icons);
};

} // namespace

// A design of 25 group windows each with a floor plan of 1024 x 768 (19.7 M pixels together)
// was refused on opening once the pictures' area was bounded by one picture of the largest side:
// such a design opens, shows its pictures, saves and opens again, whether its picture files are
// missing, one small file shows in every window, or every window has a file of its own.
TEST_F(PanelPicturesProgram, a_design_of_25_group_windows_each_with_a_floor_plan_opens_and_shows_them)
{
    MainForm->ShowImageControlWindow1->trigger();
    const QByteArray small = platform::path_bytes(small_picture_file());
    // Floor plans of 1024 x 768, each of its own colour.
    const auto plan_colour = [](int k) { return QColor(10 * k, 200 - 5 * k, 120); };
    QList<QByteArray> plans;
    for (int k = 0; k < 25; ++k) {
        QImage img(1024, 768, QImage::Format_RGB32);
        img.fill(plan_colour(k));
        const QString path = dir.filePath(QStringLiteral("plan%1.png").arg(k + 1));
        ASSERT_TRUE(img.save(path, "PNG"));
        plans << platform::path_bytes(path);
    }
    struct Case {
        const char* name;
        std::function<QByteArray(int)> path;
        std::function<QColor(int)> shows; // the colour window k shows inside its picture
    };
    const Case cases[] = {
        {"files missing", [](int) { return QByteArray("/nowhere/plan.bmp"); }, [](int) { return QColor(200, 200, 200); }},
        {"one small file", [&](int) { return small; }, [](int) { return QColor(Qt::darkCyan); }},
        {"a file of its own each", [&](int k) { return plans[k]; }, plan_colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const design_document_s d = with_zone_windows(c.path);
        ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("zones.orv"))) << boxes.describe();
        if (c.path(0).startsWith("/nowhere")) {
            ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
            EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("\"plan.bmp\""))) << boxes.describe();
        } else {
            EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        }
        boxes.calls.clear();
        GroupWindows& groups = MainForm->monitor_window()->groups();
        const std::vector<panel_control_id> buttons = groups.levels().all_buttons();
        ASSERT_EQ(buttons.size(), 25u);
        EXPECT_TRUE(groups.window(buttons[0]) && groups.window(buttons[0])->isVisible()) << "saved open";
        // Every window shows its picture (those not open are made when asked for).
        for (int k = 0; k < 25; ++k) {
            TBoxForm* w = groups.window(buttons[size_t(k)]) ? groups.window(buttons[size_t(k)])
                                                             : groups.make_window(buttons[size_t(k)]);
            ASSERT_NE(w, nullptr) << k;
            ASSERT_EQ(w->editor().model().pictures().size(), 1u) << k;
            const QImage shown = w->grab().toImage();
            ASSERT_GE(shown.width(), 300);
            EXPECT_EQ(shown.pixelColor(200, 100), c.shows(k)) << "window " << k + 1;
        }

        // Saved under another name, it holds the same pictures and opens again.
        answer = dir.filePath(QStringLiteral("zones_saved.orv"));
        ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
        design_document_s saved;
        doc_error_s error;
        ASSERT_TRUE(read_design_document(file_bytes(answer), saved, error)) << error.message().toStdString();
        EXPECT_EQ(window_pictures(saved), window_pictures(d));
        boxes.calls.clear();
        ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
        EXPECT_EQ(ctx.current_file_name, answer);
        EXPECT_EQ(groups.levels().all_buttons().size(), 25u);
        boxes.calls.clear();
    }
}

// Each picture file is decoded once however many pictures show it, but nothing bounded how many
// different files a design decodes: a design naming many files of the largest size, each drawn
// small, decoded 64 MB for every one. The files a design shows decode to at most
// kMaxDesignPictureFilePixels pixels: a document beyond is refused on opening naming the
// picture that goes over (the open design kept), and a picture the user loads beyond is
// refused with a message naming its file; a file already shown counts once. A file counts
// what it decodes to: icons whose directory declares 16 x 16 but which hold PNGs of the
// largest size were counted 16 x 16 on opening, so a design of one more than the bound opened
// and decoded them all.
TEST_F(PanelPicturesProgram, the_picture_files_a_design_decodes_are_bounded_naming_the_picture_that_goes_over)
{
    MainForm->ShowImageControlWindow1->trigger();
    for (const bool in_icons : {false, true}) {
        SCOPED_TRACE(in_icons ? "icons holding PNGs" : "PNGs");
        expect_picture_files_bounded(in_icons);
    }
}

void PanelPicturesProgram::expect_picture_files_bounded(bool in_icons)
{
    const int most = int(kMaxDesignPictureFilePixels / (int64_t(kMaxPictureExtent) * kMaxPictureExtent));
    ASSERT_GE(most, 1);
    const QStringList large = largest_picture_files(most + 1, in_icons);
    const QString name = in_icons ? QStringLiteral("large%1.bmp") : QStringLiteral("large%1.png");
    const auto file_of = [&large](int k) { return platform::path_bytes(large[k]); };

    // One file more than the bound, each in its own group window, drawn small.
    const QString open_before = ctx.current_file_name;
    design_document_s d = with_zone_windows(file_of, most + 1, {64, 64});
    d.monitor.levels[0][0].down = 0;
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("large_files.orv")));
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("picture 1 of group window %1").arg(most + 1)))
        << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.contains(name.arg(most + 1))) << boxes.describe();
    EXPECT_EQ(ctx.current_file_name, open_before);
    EXPECT_EQ(ctx.row_count(), kept_rows);
    EXPECT_EQ(current_dsp_window()->design().module_count(), 1);
    boxes.calls.clear();

    // As many as the bound, each shown in two windows and on the Monitor window: they open.
    d = with_zone_windows([&](int k) { return file_of(k % most); }, 2 * most, {64, 64});
    d.monitor.pictures = {picture_record_s{file_of(0), 0, 0, 32, 32}};
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("shared_files.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    // A file more, loaded by the user, is refused naming it; one the design shows is taken.
    PanelWidgets& panel = MainForm->monitor_window()->widgets();
    const PanelModel& model = MainForm->monitor_window()->editor().model();
    panel.load_picture_file(large[most]);
    EXPECT_EQ(model.pictures().size(), 1u);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("\"%1\"").arg(name.arg(most + 1)))) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The picture \"%1\" (%2 x %2) does not fit: the picture files "
                                                  "of a design decode to at most %3 pixels.")
                                       .arg(name.arg(most + 1))
                                       .arg(kMaxPictureExtent)
                                       .arg(kMaxDesignPictureFilePixels));
    boxes.calls.clear();
    panel.load_picture_file(large[most - 1]);
    EXPECT_EQ(model.pictures().size(), 2u);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    boxes.calls.clear();
}

namespace {

// `count` labels of `bytes` bytes each, one below the other 40 pixels apart (from the top again
// after 800 of them).
std::vector<label_record_s> long_labels(int count, int bytes, int last_bytes = -1)
{
    std::vector<label_record_s> out;
    for (int k = 0; k < count; ++k) {
        label_record_s l;
        l.left = 20;
        l.top = 20 + 40 * (k % 800);
        l.width = 60;
        l.height = 13;
        const int n = k + 1 == count && last_bytes >= 0 ? last_bytes : bytes;
        for (int i = 0; i < n; ++i)
            l.text.append(char('A' + (i + k) % 26));
        l.brush_colour = 0xFFFFFF;
        l.rect_left = 20;
        l.rect_top = l.top;
        l.rect_right = 20 + 7 * n;
        l.rect_bottom = l.rect_top + 30;
        out.push_back(l);
    }
    return out;
}

} // namespace

// Each label made a bitmap as wide as its text (4096 bytes: some 30000 pixels), every label was
// rendered at the first paint whether it showed or not, and the bitmaps were kept: 50 labels took
// 4 s and 200 MB. A label makes no bitmap now: the text of a label that shows is laid out whole
// once (and kept), and a paint draws only the glyphs within what it paints.
TEST_F(HostileDocumentProgram, labels_of_the_longest_text_make_no_bitmap_and_a_paint_lays_out_only_what_shows)
{
    shell.label_texts.clear();
    design_document_s d = kept;
    d.monitor.labels = long_labels(50, int(kMaxPanelText));
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("labels.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(shell.label_texts.kept_glyphs(), 0) << "opening lays out no label";
    MainForm->ShowImageControlWindow1->trigger();
    TImageForm* monitor = MainForm->monitor_window();
    ASSERT_EQ(monitor->editor().model().labels().size(), 50u);
    shell.label_texts.clear();
    // A paint of 800 x 600: labels 1 to 15 show, 800 pixels of each.
    const QRect area(0, 0, 800, 600);
    for (int paint = 1; paint <= 2; ++paint) {
        SCOPED_TRACE(paint);
        CountingDevice device(area.size());
        {
            QPainter p(&device);
            monitor->widgets().paint(p, area, Qt::lightGray);
        }
        const CountingEngine& e = device.engine;
        EXPECT_EQ(e.image_pixels, 0) << "labels are painted, not drawn from bitmaps";
        EXPECT_EQ(e.text_rows.size(), 15u) << "the labels that show are painted";
        // Their glyphs within the area, give or take a glyph's reach; none far beyond it.
        EXPECT_LT(e.text_bounds.left(), 40);
        EXPECT_GT(e.text_bounds.right(), area.right() - 10);
        EXPECT_LT(e.text_bounds.right(), area.right() + 100);
        EXPECT_LT(e.text_width, 15 * (area.width() + 200.0));
        // Laid out whole: the texts of the labels that show (one glyph a letter), once.
        EXPECT_EQ(shell.label_texts.kept_glyphs(), 15 * int64_t(kMaxPanelText));
    }
    // The window shows them.
    EXPECT_FALSE(monitor->grab().isNull());
}

// What the labels of a design may hold is bounded: a document beyond is refused naming the
// label that goes over, the open design kept; the editor keeps within the same bounds, and a
// design saved at them opens again.
TEST_F(HostileDocumentProgram, the_labels_of_a_design_are_bounded_naming_the_label_that_goes_over)
{
    const int longest = int(kMaxPanelText);
    const int most_long = int(kMaxDesignLabelText / longest);
    design_document_s d = kept;
    d.monitor.labels = long_labels(most_long + 1, longest);
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("too_long.orv")));
    expect_refused_keeping_the_design(QStringLiteral("label %1 of the Monitor window: its text of 4096 bytes brings "
                                                     "the design's labels to %2 bytes of text (at most %3)")
                                          .arg(most_long + 1)
                                          .arg(int64_t(most_long + 1) * longest)
                                          .arg(kMaxDesignLabelText));
    d = with_group_button();
    d.monitor.labels = long_labels(kMaxDesignLabels, 1);
    d.monitor.levels[0][0].labels = long_labels(1, 1);
    EXPECT_FALSE(open_with_file_menu(d, QStringLiteral("too_many.orv")));
    expect_refused_keeping_the_design(QStringLiteral("label 1 of group window 1 is one more than a design holds "
                                                     "(at most %1 labels)")
                                          .arg(kMaxDesignLabels));

    // Two bytes short of the text bound: a new label takes two characters, not a third.
    d = kept;
    d.monitor.labels = long_labels(most_long, longest, longest - 2);
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("text_bound.orv"))) << boxes.describe();
    MainForm->ShowImageControlWindow1->trigger();
    TImageForm* m = MainForm->monitor_window();
    m->editor().mouse_down(panel_button::right, {40, 10});
    m->AddLabelClick();
    const int32_t typed = m->editor().model().labels().back().id;
    TBrixEdit* edit = m->label_edit(typed);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    QTest::keyClicks(edit, QStringLiteral("c"));
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The label text does not fit: the labels of a design hold at most "
                                                  "%1 bytes of text.")
                                       .arg(kMaxDesignLabelText));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m->editor().model().label(typed)->text, QByteArray("ab"));
    boxes.calls.clear();
    answer = dir.filePath(QStringLiteral("text_bound_saved.orv"));
    ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
    ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
    EXPECT_EQ(MainForm->monitor_window()->editor().model().labels().size(), size_t(most_long + 1));

    // One label short of the count bound (one in a group window not made yet): one more is
    // added, then none.
    d = with_group_button();
    d.monitor.labels = long_labels(kMaxDesignLabels - 2, 1);
    d.monitor.levels[0][0].labels = long_labels(1, 1);
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("count_bound.orv"))) << boxes.describe();
    boxes.calls.clear();
    m = MainForm->monitor_window();
    m->editor().mouse_down(panel_button::right, {40, 10});
    m->AddLabelClick();
    edit = m->label_edit(m->editor().model().labels().back().id);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Return);
    const size_t labels = m->editor().model().labels().size();
    EXPECT_EQ(labels, size_t(kMaxDesignLabels - 1));
    m->editor().mouse_down(panel_button::right, {40, 60});
    m->AddLabelClick();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text,
              QStringLiteral("No label can be added: a design holds at most %1 labels.").arg(kMaxDesignLabels));
    EXPECT_EQ(m->editor().model().labels().size(), labels);
    boxes.calls.clear();
    answer = dir.filePath(QStringLiteral("count_bound_saved.orv"));
    ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
    ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
    EXPECT_EQ(MainForm->monitor_window()->editor().model().labels().size(), labels);
}

// A document naming many missing or unreadable picture files listed every one in one box (10,000
// names: a box 27,790 pixels tall; 5,000 pictures of one unreadable file: the file 5,000
// times). The box names a few, then how many more, each file once.
TEST_F(HostileDocumentProgram, many_missing_or_unreadable_picture_files_are_named_a_few_then_counted)
{
    const auto pictures = [](int count, const std::function<QByteArray(int)>& path) {
        std::vector<picture_record_s> out;
        for (int k = 0; k < count; ++k)
            out.push_back(picture_record_s{path(k), k % 100, k / 100, k % 100 + 2, k / 100 + 2});
        return out;
    };
    design_document_s d = kept;
    d.monitor.pictures = pictures(10000, [](int k) { return "/nowhere/m" + QByteArray::number(k) + ".bmp"; });
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("missing.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The picture files \"m0.bmp\", \"m1.bmp\", \"m2.bmp\", \"m3.bmp\", "
                                                  "\"m4.bmp\" and 9995 more were not found; the panel shows "
                                                  "placeholders in their place."));
    boxes.calls.clear();

    // Three files, each shown by many pictures on the Monitor window and in a group window.
    d = with_group_button();
    d.monitor.pictures = pictures(3000, [](int k) { return "/nowhere/z" + QByteArray::number(k % 3) + ".bmp"; });
    d.monitor.levels[0][0].down = 1;
    d.monitor.levels[0][0].pictures = pictures(30, [](int k) { return "/nowhere/z" + QByteArray::number(k % 3) + ".bmp"; });
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("three.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The picture files \"z0.bmp\", \"z1.bmp\", \"z2.bmp\" were not "
                                                  "found; the panel shows placeholders in their place."));
    boxes.calls.clear();

    // 5,000 pictures of one unreadable file: the file once.
    QStringList broken;
    for (int k = 0; k < 7; ++k) {
        broken << dir.filePath(QStringLiteral("broken%1.bmp").arg(k));
        QFile f(broken.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM this is no picture");
    }
    d = kept;
    d.monitor.pictures = pictures(5000, [&](int) { return platform::path_bytes(broken[0]); });
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("unreadable.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    const QString sentence = boxes.calls[0].text;
    EXPECT_FALSE(sentence.contains(QLatin1Char('\n'))) << sentence.toStdString();
    EXPECT_EQ(sentence.count(QStringLiteral("broken0.bmp")), 1) << sentence.toStdString();
    boxes.calls.clear();

    // Seven unreadable files: five sentences, then how many more.
    d.monitor.pictures = pictures(700, [&](int k) { return platform::path_bytes(broken[k % 7]); });
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("seven.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    QStringList expected;
    for (int k = 0; k < 5; ++k)
        expected << QString(sentence).replace(QStringLiteral("broken0.bmp"), QStringLiteral("broken%1.bmp").arg(k));
    expected << QStringLiteral("And 2 more picture files are not shown.");
    EXPECT_EQ(boxes.calls[0].text, expected.join(QLatin1Char('\n')));
}

// A label's frame width went from the file to the painter and the properties window unchecked:
// INT_MIN overflowed the arithmetic of its frame and of the properties window's width list. A
// width the label editor does not make (it offers 1 to 5, 0 is no frame) opens as the nearest it
// makes; the labels are drawn framed that wide, the properties window shows the width, and
// the design saves so and opens again.
TEST_F(HostileDocumentProgram, label_frame_widths_beyond_the_editors_open_as_it_makes_them_and_save_so)
{
    const int32_t written[] = {INT_MIN, -1, 0, 5, 6, INT_MAX};
    const int32_t opened[] = {0, 0, 0, 5, 5, 5};
    design_document_s d = kept;
    for (size_t k = 0; k < std::size(written); ++k) {
        label_record_s l;
        l.left = l.rect_left = 20;
        l.top = l.rect_top = 20 + 40 * int32_t(k);
        l.width = 60;
        l.height = 13;
        l.text = "   Frame " + QByteArray::number(written[k]); // its ink clear of the frame's left side
        l.brush_colour = 0xFFFFFF;
        l.pen_width = written[k];
        l.pen_colour = 0x0000FF; // red
        l.frame_style = 2;
        l.rect_right = l.rect_left + 100;
        l.rect_bottom = l.rect_top + 23;
        d.monitor.labels.push_back(l);
    }
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("frames.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    MainForm->ShowImageControlWindow1->trigger();
    TImageForm* m = MainForm->monitor_window();
    const PanelModel& model = m->editor().model();
    ASSERT_EQ(model.labels().size(), std::size(written));
    const QImage shown = m->widgets().surface()->grab(QRect(0, 0, 300, 280)).toImage();
    for (size_t k = 0; k < std::size(written); ++k) {
        SCOPED_TRACE(written[k]);
        const panel_label_s& l = model.labels()[k];
        EXPECT_EQ(l.look.pen_width, opened[k]);
        // Framed: red on the frame's left side, as wide as the width (none without a pen).
        int red = 0;
        for (int x = l.rect.left; x < l.rect.left + 10; ++x)
            red += shown.pixelColor(x, l.rect.top + 10) == QColor(Qt::red);
        EXPECT_NEAR(red, opened[k], 1) << "the frame's left side at row " << l.rect.top + 10;

        // The properties window shows the width (1 for no frame).
        m->editor().mouse_down(panel_button::right, {l.rect.left + 8, l.rect.top + 8});
        m->editor().mouse_up(panel_button::right, {l.rect.left + 8, l.rect.top + 8});
        m->property1->trigger();
        TPropertyForm* form = shell.windows.PropertyForm;
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(form->line_w_Combo->currentIndex(), std::max(opened[k], 1) - 1);
        form->close();
    }

    // Saved, the file holds the widths as opened, and opens again.
    answer = dir.filePath(QStringLiteral("frames_saved.orv"));
    ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
    design_document_s saved;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(answer), saved, error)) << error.message().toStdString();
    ASSERT_EQ(saved.monitor.labels.size(), std::size(written));
    for (size_t k = 0; k < std::size(written); ++k)
        EXPECT_EQ(saved.monitor.labels[k].pen_width, opened[k]) << written[k];
    ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(MainForm->monitor_window()->editor().model().labels().size(), std::size(written));
}

// A bitmap stored top-down declares a negative height, which passed the bound of 4096 a side:
// a file of 1,030 bytes declaring 16 x -1,000,000 decoded to 16 x 1,000,000 pixels when a
// document named it. It is refused before decoding, named in the box, and shows a
// placeholder; a top-down bitmap within the bound shows the right way up.
TEST_F(HostileDocumentProgram, a_top_down_picture_beyond_the_bound_is_refused_and_one_within_it_shows)
{
    const QString tall = dir.filePath(QStringLiteral("tall.bmp"));
    const QString rows = dir.filePath(QStringLiteral("rows.bmp"));
    {
        QFile f(tall);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bmp_declaring(16, -1000000, 1030));
        QFile g(rows);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        QList<QColor> colours;
        for (int y = 0; y < 30; ++y)
            colours << (y < 15 ? QColor(Qt::red) : QColor(Qt::blue));
        g.write(top_down_bmp(40, colours));
    }
    design_document_s d = kept;
    d.monitor.pictures = {picture_record_s{platform::path_bytes(tall), 10, 10, 50, 50},
                          picture_record_s{platform::path_bytes(rows), 100, 10, 140, 40}};
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("top_down.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("tall.bmp"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("declares 16 x 1000000 pixels"))) << boxes.describe();
    EXPECT_FALSE(boxes.calls[0].text.contains(QStringLiteral("rows.bmp"))) << boxes.describe();
    boxes.calls.clear();

    TImageForm* m = shown_with_first_picture_refused(QSize(40, 30));
    const QImage panel = m->widgets().surface()->grab(QRect(0, 0, 200, 60)).toImage();
    EXPECT_EQ(panel.pixelColor(20, 35), QColor(200, 200, 200)) << "the placeholder";
    EXPECT_EQ(panel.pixelColor(120, 12), QColor(Qt::red)) << "the first row on top";
    EXPECT_EQ(panel.pixelColor(120, 38), QColor(Qt::blue));
}

// An icon file whose directory declares 16 x 16 but which holds a PNG of 16 x 1,000,000
// (named .bmp: the readers go by content) passed the bound of 4096 pixels a side and showed as
// a picture of 16 x 1,000,000 (61 MiB as it is drawn). The bound holds for what a file decodes
// to: the icon is refused before it is decoded, naming the file, whether a document names it (its
// other pictures shown) or the user loads it.
TEST_F(HostileDocumentProgram, an_icon_holding_a_picture_beyond_the_bound_is_refused_naming_the_file)
{
    const QString icon = dir.filePath(QStringLiteral("icon.bmp"));
    {
        QFile f(icon);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(icon_holding(one_colour_png(16, 1000000)));
    }
    const QString refusal = QStringLiteral("Cannot load the picture \"%1\": it declares 16 x 1000000 pixels; at most "
                                           "4096 x 4096 are read.")
                                .arg(icon);
    design_document_s d = kept;
    d.monitor.pictures = {picture_record_s{platform::path_bytes(icon), 10, 10, 50, 50},
                          picture_record_s{platform::path_bytes(small_picture_file()), 100, 10, 108, 18}};
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("icon.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, refusal) << boxes.describe();
    boxes.calls.clear();

    TImageForm* m = shown_with_first_picture_refused(QSize(8, 8));
    const PanelModel& model = m->editor().model();

    // Loaded by the user ("LoadPicture"): refused, no picture added.
    m->widgets().load_picture_file(icon);
    EXPECT_EQ(model.pictures().size(), 2u);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, refusal) << boxes.describe();
}

// A JPEG of more scans than encoders write held the program while a decoder went through the
// whole picture in each (4096 x 4096: 20 KB of scans 4.2 s, 200 KB 21-26 s), and a progressive
// one of 170 bytes declaring 4096 x 4096 took 177-209 MB as it decoded (the coefficients of the
// whole picture beside its pixels). Each is refused before it is decoded, naming the file and
// the bound, whether a document shows it (its other pictures shown) or the user loads it; a
// progressive JPEG as encoders write it shows.
TEST_F(HostileDocumentProgram, a_jpeg_beyond_what_decoding_may_take_is_refused_naming_the_file_and_an_encoders_shows)
{
    const QString scans = dir.filePath(QStringLiteral("scans.jpg"));
    const QString tiny = dir.filePath(QStringLiteral("tiny.jpg"));
    const QString written = dir.filePath(QStringLiteral("written.jpg"));
    const QColor colour(30, 90, 200);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    for (const auto& [path, bytes] : {std::pair{scans, progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x22, 20000)},
                                      std::pair{tiny, progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x11, 3)},
                                      std::pair{written, jpeg_of(picture, true)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    ASSERT_LT(QFileInfo(tiny).size(), 200);
    const QString scans_refusal = QStringLiteral("Cannot load the picture \"%1\": it holds more than %2 scans; at "
                                                 "most %2 are read.")
                                      .arg(scans)
                                      .arg(platform::kMaxJpegScans);
    const QString memory_refusal = QStringLiteral("Cannot load the picture \"%1\": decoding it takes 160 MiB; at most "
                                                  "128 MiB are taken by a picture.")
                                       .arg(tiny);
    design_document_s d = kept;
    d.monitor.pictures = {picture_record_s{platform::path_bytes(scans), 10, 10, 50, 50},
                          picture_record_s{platform::path_bytes(written), 100, 10, 140, 40}};
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("scans.orv"))) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, scans_refusal) << boxes.describe();
    boxes.calls.clear();

    TImageForm* m = shown_with_first_picture_refused(QSize(40, 30));
    const QImage panel = m->widgets().surface()->grab(QRect(0, 0, 200, 60)).toImage();
    EXPECT_EQ(panel.pixelColor(20, 35), QColor(200, 200, 200)) << "the placeholder";
    const QColor shown = panel.pixelColor(120, 25);
    EXPECT_LE(std::abs(shown.red() - colour.red()) + std::abs(shown.green() - colour.green())
                  + std::abs(shown.blue() - colour.blue()),
              24)
        << shown.name().toStdString();

    // Loaded by the user ("LoadPicture"): refused, no picture added.
    const PanelModel& model = m->editor().model();
    for (const auto& [path, refusal] : {std::pair{tiny, memory_refusal}, std::pair{scans, scans_refusal}}) {
        m->widgets().load_picture_file(path);
        EXPECT_EQ(model.pictures().size(), 2u);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, refusal) << boxes.describe();
        boxes.calls.clear();
    }
}

// A PNG of 16 bits a channel of 2,897 x 2,897 or larger, within the side bound, was refused with
// the decoder's own words "Unable to read image data." when a document showed it or the user
// loaded it: its pixels take 8 bytes each as it decodes. It shows.
TEST_F(HostileDocumentProgram, a_png_of_16_bits_a_channel_within_the_side_bound_shows)
{
    const QString deep = dir.filePath(QStringLiteral("deep.png"));
    const QColor colour(20, 160, 90);
    {
        QFile f(deep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png_of_16_bits(2897, 2897, colour));
    }
    design_document_s d = kept;
    d.monitor.pictures = {picture_record_s{platform::path_bytes(deep), 10, 10, 60, 60}};
    ASSERT_TRUE(open_with_file_menu(d, QStringLiteral("deep.orv"))) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    boxes.calls.clear();
    MainForm->ShowImageControlWindow1->trigger();
    TImageForm* m = MainForm->monitor_window();
    const PanelModel& model = m->editor().model();
    ASSERT_EQ(model.pictures().size(), 1u);
    const QImage* drawn = m->widgets().bitmaps().loaded(model.pictures()[0].id);
    ASSERT_TRUE(drawn && drawn->size() == QSize(2897, 2897))
        << (drawn ? drawn->width() : -1) << " x " << (drawn ? drawn->height() : -1);
    const QImage panel = m->widgets().surface()->grab(QRect(0, 0, 100, 100)).toImage();
    const QColor shown = panel.pixelColor(35, 35);
    EXPECT_LE(std::abs(shown.red() - colour.red()) + std::abs(shown.green() - colour.green())
                  + std::abs(shown.blue() - colour.blue()),
              3)
        << shown.name().toStdString();

    // Loaded by the user ("LoadPicture").
    m->widgets().load_picture_file(deep);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(model.pictures().size(), 2u);
}

namespace {
QStringList g_save_files_made;
} // namespace

// Where the file system has no unnamed temporary files, a document saved under an ordinary name
// went through a temporary "name.XXXXXX" file that no clean-up removed when the save was
// killed. It is saved as the program's other files are: its named temporary file is locked and
// taken by the next save into the folder once the saving program has ended.
TEST_F(HostileDocumentProgram, a_killed_document_save_leaves_nothing_the_next_save_does_not_remove)
{
    platform::set_unnamed_save_files(false);
    g_save_files_made.clear();
    platform::set_save_file_made_hook([](const QString& f) { g_save_files_made << f; });
    const QString path = dir.filePath(QStringLiteral("saved.orv"));
    answer = path;
    ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
    ASSERT_EQ(g_save_files_made.size(), 1) << "the save made its own temporary file";
    EXPECT_TRUE(g_save_files_made[0].startsWith(dir.filePath(QStringLiteral(".tessaly-made-"))))
        << g_save_files_made[0].toStdString();
    const QByteArray saved = file_bytes(path);

    // A save killed while it writes (the file size limit reached) leaves its temporary file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        const rlimit small{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        platform::set_save_file_made_hook(nullptr);
        MainForm->documents().file_save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save went on past the file size limit";
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QStringList left = files();
    ASSERT_EQ(left.size(), 3) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".tessaly-save-"))) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(file_bytes(path), saved) << "the killed save left the document as it was";

    // The next save removes it.
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    platform::set_unnamed_save_files(true);
    platform::set_save_file_made_hook(nullptr);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("kept.orv"), QStringLiteral("saved.orv")}));
    EXPECT_EQ(file_bytes(path), saved);
    ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
}
