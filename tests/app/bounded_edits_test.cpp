// Edits made at the panels' far ends in the started program are saved and open again: a group
// window's left and top sides dragged again and again, a group button renamed near the panel's
// right end, many mirrors pasted there, labels typed, restyled and dragged there, a meter turned
// there, a picture stretched there, and label edits of a document. Each keeps what it places
// within the places the document reader takes (+-32767), "Save" writes it and File > Open opens
// it whole. A paste into a group window keeps what it pastes inside that window.
#include "app_fixture.h"
#include "support/document_records.h"
#include "support/file_bytes.h"

#include "controls/canvas_rules.h"
#include "controls/cont_button.h"
#include "controls/control_common.h"
#include "controls/control_registry.h"
#include "controls/ledbar.h"
#include "controls/simple_controls.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/document_reader.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/panel/group_levels.h"
#include "designer/panel_widgets.h"
#include "designer/property_form.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"
#include "platform/binio.h"
#include "platform/text8.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

// What a panel shows of a label: its text and where it is drawn.
struct shown_label_s {
    QByteArray text;
    rect_s rect;
    bool operator==(const shown_label_s& o) const { return text == o.text && same_rect(rect, o.rect); }
};
[[maybe_unused]] void PrintTo(const shown_label_s& l, std::ostream* os)
{
    *os << l.text.size() << " bytes \"" << l.text.left(12).toStdString() << "\" at (" << l.rect.left << ", "
        << l.rect.top << ", " << l.rect.right << ", " << l.rect.bottom << ")";
}

class EditsAtTheBoundsProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
        for (int r = 0; r < ctx.row_count() && knob_row < 0; ++r)
            if (control_class_name(shell.controls.main_control(r)) == "TBMPKnob")
                knob_row = r;
        ASSERT_GE(knob_row, 0);
        path = dir.filePath(QStringLiteral("bounds.orv"));
        MainForm->documents().hooks().file_dialog = [this](const file_dialog_request_s&) { return path; };
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(monitor()->isVisible());
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }
    GroupWindows& groups() const { return monitor()->groups(); }
    // The window of the first group button of the Monitor window (made when not made yet).
    TBoxForm* first_group_window() const
    {
        const panel_control_id id = groups().levels().level(0).at(0).button;
        return groups().window(id) ? groups().window(id) : groups().make_window(id);
    }

    // `count` knobs of the design copied, then pasted at a point of a panel window through its
    // popup's "Paste" (`paste`).
    void paste_knobs(PanelEditor& editor, const std::function<void()>& paste, QPoint at, int count = 1)
    {
        for (int k = 0; k < count; ++k)
            ctx.control_clipboard.push_back({knob_row, "TBMPKnob"});
        editor.mouse_down(panel_button::right, at);
        editor.mouse_up(panel_button::right, at);
        paste();
    }

    // A side of a group window dragged with the left button from one window point to another.
    static void drag_side(TBoxForm* w, QPoint from, QPoint to)
    {
        const auto send = [w](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // Every placed control of a panel lies within the panel coordinates.
    static void expect_on_the_panel(const PanelModel& model, const char* where)
    {
        for (const panel_object_s& o : model.objects()) {
            EXPECT_GE(o.rect.left, -kMaxPanelCoordinate) << where;
            EXPECT_GE(o.rect.top, -kMaxPanelCoordinate) << where;
            EXPECT_LE(o.rect.right, kMaxPanelCoordinate) << where;
            EXPECT_LE(o.rect.bottom, kMaxPanelCoordinate) << where;
        }
    }

    // "Save" of the new design (its name from the save dialog), then File > Open of the file:
    // it reads and opens without a message.
    void save_and_open_again()
    {
        ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
        ASSERT_EQ(ctx.current_file_name, path);
        design_document_s doc;
        doc_error_s error;
        EXPECT_TRUE(read_design_document(file_bytes(path), doc, error)) << error.message().toStdString();
        ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        EXPECT_EQ(ctx.current_file_name, path);
    }

    // The first row of the design whose module-window control is of class `cls`.
    int row_showing(const char* cls) const
    {
        for (int r = 0; r < ctx.row_count(); ++r)
            if (control_class_name(shell.controls.main_control(r)) == cls)
                return r;
        return -1;
    }

    // Every control, picture and label of a panel, and every label's edit box, lies within the
    // panel coordinates.
    static void expect_items_on_the_panel(const PanelModel& model, const char* where)
    {
        expect_on_the_panel(model, where);
        const auto on_panel = [where](const rect_s& r, const char* what) {
            for (int v : {r.left, r.top, r.right, r.bottom}) {
                EXPECT_GE(v, -kMaxPanelCoordinate) << where << ": " << what;
                EXPECT_LE(v, kMaxPanelCoordinate) << where << ": " << what;
            }
        };
        for (const panel_picture_s& p : model.pictures())
            on_panel(p.rect, "a picture");
        for (const panel_label_s& l : model.labels()) {
            on_panel(l.rect, "a label");
            on_panel(l.edit, "a label's edit box");
        }
    }

    // A mouse event sent to a widget (a panel, a placed control) at one of its points.
    static void send_mouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button,
                           Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), target->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // A left-button drag on a widget from one of its points to another.
    static void drag_on(QWidget* target, QPoint from, QPoint to)
    {
        send_mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send_mouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send_mouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // A label's text typed into its edit box as a user types a long one (all but the last
    // character pasted in, the last one typed), then Enter.
    static void type_into_label(TBrixEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setText(text.chopped(1));
        edit->setCursorPosition(int(text.size()) - 1);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.right(1));
        QApplication::sendEvent(edit, &key);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // "AddLabel" of the Monitor window's popup at a point of its panel, the text typed, Enter.
    int32_t monitor_label(QPoint at, const QString& text)
    {
        send_mouse(monitor()->canvas(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        send_mouse(monitor()->canvas(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        monitor()->AddLabel1->trigger();
        const int32_t id = monitor()->editor().model().labels().back().id;
        type_into_label(monitor()->label_edit(id), text);
        return id;
    }

    static std::vector<shown_label_s> shown_labels(const PanelModel& model)
    {
        std::vector<shown_label_s> out;
        for (const panel_label_s& l : model.labels())
            out.push_back({l.text, l.rect});
        return out;
    }

    QTemporaryDir dir;
    QString path;
    int knob_row = -1;
};

} // namespace

// A group window's left or top side moves the controls and buttons at or past that edge by
// what the side gained: dragged inwards 23 times by 1500 pixels it put them at -34500, and the
// saved design was refused on opening ("a control of kind 1 at (-34500, ...) lies off a panel").
// They stop at the panel's end, and the design opens again with all of them.
TEST_F(EditsAtTheBoundsProgram, a_group_windows_sides_dragged_again_and_again_keep_its_controls_on_the_panel)
{
    ASSERT_EQ(groups().create_row(nullptr, 1, "Edge", 0x0000FF), row_result::made);
    TBoxForm* w = first_group_window();
    ASSERT_NE(w, nullptr);
    w->show();
    // A knob at the left edge, one at the top edge and a group button at the left edge.
    const auto paste = [w] { w->PasteClick(); };
    paste_knobs(w->editor(), paste, {0, 60});
    paste_knobs(w->editor(), paste, {60, 0});
    w->editor().mouse_down(panel_button::right, {0, 120});
    ASSERT_EQ(groups().create_row(w, 1, "Inner", 0x00FF00), row_result::made);
    ASSERT_EQ(w->editor().model().objects().size(), 3u);

    constexpr int kDrags = 23; // 23 x 1500 pixels pass the panel's end
    for (int k = 0; k < kDrags; ++k)
        drag_side(w, {2, 100}, {1502, 100});
    ASSERT_EQ(w->width(), kGroupWindowMin) << "the left side was dragged";
    for (int k = 0; k < kDrags; ++k)
        drag_side(w, {25, 2}, {25, 1502});
    ASSERT_EQ(w->height(), kGroupWindowMin) << "the top side was dragged";
    expect_on_the_panel(w->editor().model(), "after the drags");

    save_and_open_again();
    TBoxForm* again = first_group_window();
    ASSERT_NE(again, nullptr);
    const PanelModel& model = again->editor().model();
    ASSERT_EQ(model.objects().size(), 3u) << "both knobs and the nested button";
    for (const panel_object_s& o : model.objects()) {
        EXPECT_EQ(o.rect.left, -kMaxPanelCoordinate) << "at the panel's left end";
        EXPECT_EQ(o.rect.top, -kMaxPanelCoordinate) << "at the panel's top end";
    }
    EXPECT_EQ(shell.controls.mirrors(knob_row).size(), 2u);
}

// A group button renamed kept its left and took the caption's width: near the panel's right end
// its right edge passed 32767 and the saved design was refused on opening. A caption of 256 "W"
// (the widest a document's caption was made of) now fits a button whole, and the renamed button
// is pulled back so that it ends at the panel's end; a longer caption is clipped to the widest
// button.
TEST_F(EditsAtTheBoundsProgram, a_group_button_renamed_near_the_panels_right_end_stays_on_the_panel)
{
    monitor()->editor().mouse_down(panel_button::right, {32700, 40});
    ASSERT_EQ(groups().create_row(nullptr, 1, "Far", 0x0000FF), row_result::made);
    TName_Form* names = shell.windows.Name_Form;
    ASSERT_NE(names, nullptr);
    struct Case {
        const char* name;
        QString caption;
        int width;
    };
    // The widest character a caption holds, 256 times: a caption of 256 bytes fits whole.
    const QFont font = canvas::default_font();
    QString widest_character = QStringLiteral("W");
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const QString c = platform::from_8bit(QByteArray(1, char(byte)));
        if (canvas::text_width(font, c) > canvas::text_width(font, widest_character))
            widest_character = c;
    }
    const QString widest = widest_character.repeated(256);
    const QString ws(256, QLatin1Char('W'));
    const Case cases[] = {
        {"256 W", ws, canvas::text_width(font, ws) + kGroupButtonTextMargin},
        {"256 of the widest character", widest, canvas::text_width(font, widest) + kGroupButtonTextMargin},
        {"4096 W", QString(4096, QLatin1Char('W')), kMaxGroupButtonWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeForm->Edit_Radio->click();
        TCont_Button* b = groups().button(groups().levels().level(0).at(0).button);
        ASSERT_NE(b, nullptr);
        b->Change_name->trigger();
        ASSERT_TRUE(names->isVisible());
        names->Edit1->setText(c.caption);
        names->Button1->click();
        EXPECT_EQ(b->Caption_Text(), c.caption);
        EXPECT_EQ(b->width(), c.width);
        EXPECT_EQ(b->x() + b->width(), kMaxPanelCoordinate) << "pulled back to end at the panel's end";
        expect_on_the_panel(monitor()->editor().model(), "after the rename");

        save_and_open_again();
        TCont_Button* again = groups().button(groups().levels().level(0).at(0).button);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Caption_Text(), c.caption);
        EXPECT_EQ(again->width(), c.width);
        EXPECT_EQ(again->x() + again->width(), kMaxPanelCoordinate);
    }
}

// Paste steps 20 pixels to the right per control: 83 knobs pasted at x 32700 reached 34340 and
// the saved design was refused on opening. On the Monitor window and in a group window they stop
// at the panel's end, and the design opens again with all of them.
TEST_F(EditsAtTheBoundsProgram, mirrors_pasted_near_the_panels_right_end_stay_on_the_panel)
{
    constexpr int kKnobs = 83;
    ASSERT_EQ(groups().create_row(nullptr, 1, "Paste", 0x0000FF), row_result::made);
    TBoxForm* w = first_group_window();
    ASSERT_NE(w, nullptr);
    paste_knobs(monitor()->editor(), [this] { monitor()->Paste1Click(); }, {32700, 40}, kKnobs);
    paste_knobs(w->editor(), [w] { w->PasteClick(); }, {32700, 40}, kKnobs);
    for (const PanelModel* model : {&monitor()->editor().model(), &w->editor().model()}) {
        ASSERT_EQ(model->objects().size(), size_t(kKnobs) + (model == &monitor()->editor().model() ? 1 : 0));
        expect_on_the_panel(*model, "after the paste");
    }

    save_and_open_again();
    EXPECT_EQ(monitor()->editor().model().objects().size(), size_t(kKnobs) + 1) << "the knobs and the group button";
    TBoxForm* again = first_group_window();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->editor().model().objects().size(), size_t(kKnobs));
    EXPECT_EQ(shell.controls.mirrors(knob_row).size(), size_t(2 * kKnobs));
    for (const PanelModel* model : {&monitor()->editor().model(), &again->editor().model()})
        for (const panel_object_s& o : model->objects())
            EXPECT_LE(o.rect.right, kMaxPanelCoordinate);
}

// A label was drawn where its text took it: 4,096 "W" typed into a new label at x 200 ended at
// 44754, a label added at x 32740 ended past 32767, a replacement text of 3,200 "W" from the
// label properties window and a long label in a group window went as far; "Save" wrote them and
// File > Open refused the design ("a label's rectangle (200, 400, 44754, 423) does not fit a
// panel"). So did a long label re-edited by double click and saved with its edit box open (its
// box 44,552 wide, which the reader took for a right edge). Every label now stays on the panel
// as it is placed or drawn, and the design opens with the labels the user saw.
TEST_F(EditsAtTheBoundsProgram, labels_made_at_the_panels_end_stay_on_it_and_the_design_opens_with_them)
{
    const QString wide(4096, QLatin1Char('W'));
    TPropertyForm* properties = shell.windows.PropertyForm;
    ASSERT_NE(properties, nullptr);
    TBoxForm* w = nullptr;
    const auto right_click = [](QWidget* panel, QPoint at) {
        send_mouse(panel, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        send_mouse(panel, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    };

    struct Case {
        const char* name;
        int text_bytes; // what the label's edit box holds
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"\"AddLabel\" with 4,096 W typed", 4096,
         [&] {
             const int32_t id = monitor_label({200, 400}, wide);
             const rect_s r = monitor()->editor().model().label(id)->rect;
             EXPECT_EQ(r.left, 0) << "moved back as far as the panel's origin";
             EXPECT_EQ(r.right, kMaxPanelCoordinate) << "and cut at its end";
         }},
        {"a label added at x 32740", 4, [&] { monitor_label({32740, 40}, QStringLiteral("Gain")); }},
        {"a text of 3,200 W from the properties window", 4,
         [&] {
             monitor_label({200, 600}, QStringLiteral("Gain"));
             right_click(monitor()->canvas(), {205, 605});
             monitor()->property1->trigger();
             ASSERT_TRUE(properties->isVisible());
             properties->Edit2->setText(QString(3200, QLatin1Char('W')));
             properties->ok_Button->click();
         }},
        {"4,096 W typed into a label of a group window", 4096,
         [&] {
             right_click(w, {20, 40});
             w->AddLabel->trigger();
             const int32_t id = w->editor().model().labels().back().id;
             type_into_label(w->widgets().label_edit(id), wide);
         }},
        {"a long label re-edited by double click, saved with its box open", 4096,
         [&] {
             const int32_t id = monitor_label({200, 400}, wide);
             const rect_s r = monitor()->editor().model().label(id)->rect;
             const QPoint at(std::max(r.left, 0) + 20, r.top + 5);
             QWidget* canvas = monitor()->canvas();
             send_mouse(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
             send_mouse(canvas, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
             send_mouse(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
             ASSERT_TRUE(monitor()->label_edit(id)->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each on a new design with one group window.
        ASSERT_TRUE(MainForm->documents().file_new()) << boxes.describe();
        boxes.calls.clear(); // "File has been modified. Save changes?", answered Yes
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_EQ(groups().create_row(nullptr, 1, "Labels", 0x0000FF), row_result::made);
        w = first_group_window();
        ASSERT_NE(w, nullptr);
        w->show();

        c.edit();
        expect_items_on_the_panel(monitor()->editor().model(), "the Monitor window");
        expect_items_on_the_panel(w->editor().model(), "the group window");
        const std::vector<shown_label_s> seen = shown_labels(monitor()->editor().model());
        const std::vector<shown_label_s> seen_in_window = shown_labels(w->editor().model());
        ASSERT_EQ(seen.size() + seen_in_window.size(), 1u);
        EXPECT_EQ((seen.empty() ? seen_in_window : seen)[0].text.size(), c.text_bytes) << "every character kept";

        save_and_open_again();
        EXPECT_EQ(shown_labels(monitor()->editor().model()), seen);
        w = first_group_window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(shown_labels(w->editor().model()), seen_in_window);
    }
}

// A label edit of a group window (a member record of kind 9, which earlier versions wrote) became
// a label drawn over its box; the reader checked the box's width and height as if they were its
// right and bottom, so a box at top 32767, or 32767 wide, opened with a label past the panel's
// end, and the design saved from it was refused on opening. The label is kept on the panel when
// it is read, its text whole, in a window saved open or closed; Save As writes it there and
// File > Open opens it.
TEST_F(EditsAtTheBoundsProgram, a_label_edit_of_a_document_at_each_edge_is_kept_on_the_panel)
{
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    design_document_s base;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(path), base, error)) << error.message().toStdString();
    group_button_record_s b = group_button_as_made(1);
    b.top = 40;
    b.left = 30;
    b.caption = "Notes";
    b.colour = 0xF0CAA6;
    b.window_left = 10;
    b.window_top = 100;

    struct Case {
        const char* name;
        int32_t left, top, width, height;
    };
    const Case cases[] = {
        {"top 32767", 20, kMaxPanelCoordinate, 60, 18},
        {"left 32767", kMaxPanelCoordinate, 20, 60, 18},
        {"32767 wide", 5, 6, kMaxPanelCoordinate, 18},
        {"32767 high", 5, 6, 60, kMaxPanelCoordinate},
        {"at the panel's start", -kMaxPanelCoordinate, -kMaxPanelCoordinate, 60, 18},
    };
    int file = 0;
    for (const Case& c : cases)
        for (const int down : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (down ? ", window saved open" : ", window saved closed"));
            design_document_s d = base;
            b.down = down;
            d.monitor.levels = {{b}};
            QByteArray bytes = write_design_document(d);
            bytes.chop(4); // the group button's member count, 0
            control_record_s edit;
            edit.kind = kind_label_edit;
            edit.left = c.left;
            edit.top = c.top;
            edit.row = c.width;
            edit.module_id = c.height;
            edit.text = "Note";
            for (const int32_t v : {1, 0, 1, 1, 1}) // one member: level 0, group 1, member 1, window 1
                platform::put_i32le(bytes, v);
            write_control_record(bytes, edit);
            const QString written = dir.filePath(QStringLiteral("edit%1.orv").arg(++file));
            ASSERT_TRUE(save_file_bytes(written, bytes, nullptr));

            MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return written; };
            ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
            TBoxForm* w = first_group_window();
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(w->editor().model().labels().size(), 1u);
            EXPECT_EQ(w->editor().model().labels()[0].text, QByteArray("Note"));
            expect_items_on_the_panel(w->editor().model(), "as opened");
            const std::vector<shown_label_s> seen = shown_labels(w->editor().model());
            if (c.left == -kMaxPanelCoordinate) {
                EXPECT_TRUE(same_rect(seen[0].rect, {c.left, c.top, c.left + c.width, c.top + c.height}))
                    << "a box on the panel stays where it is";
            }

            const QString saved = dir.filePath(QStringLiteral("saved%1.orv").arg(file));
            MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return saved; };
            ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
            design_document_s back;
            EXPECT_TRUE(read_design_document(file_bytes(saved), back, error)) << error.message().toStdString();
            const bool opened = MainForm->documents().file_open();
            EXPECT_TRUE(opened) << boxes.describe();
            EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
            boxes.calls.clear();
            if (!opened)
                continue;
            w = first_group_window();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(shown_labels(w->editor().model()), seen);
            boxes.calls.clear();
        }
}

// Paste steps 20 pixels to the right per control: 500 knobs pasted into a group window 8,192
// wide ran past its right side from the 409th on, where no one could see, select or move them
// (only deleting the group removed them). A paste keeps what it pastes inside the window it
// pastes into: a row that reaches the right side goes on below, and what still passes a side is
// pulled back inside. Each pasted knob shows a part of its own, is selected by a click there
// and moves with a drag; the design saves and opens with all of them inside the window.
TEST_F(EditsAtTheBoundsProgram, controls_pasted_into_a_group_window_stay_inside_it)
{
    constexpr int kKnobs = 500;
    ASSERT_EQ(groups().create_row(nullptr, 1, "Wide", 0x0000FF), row_result::made);
    TBoxForm* w = first_group_window();
    ASSERT_NE(w, nullptr);
    w->show();
    drag_side(w, {w->width() - 2, 100}, {kMaxGroupWindowSide - 2, 100});
    ASSERT_EQ(w->width(), kMaxGroupWindowSide);
    paste_knobs(w->editor(), [w] { w->PasteClick(); }, {20, 40}, kKnobs);
    // Three more near the lower right corner.
    paste_knobs(w->editor(), [w] { w->PasteClick(); }, {w->width() - 10, w->height() - 10}, 3);
    ASSERT_EQ(w->widgets().placed_controls().size(), size_t(kKnobs + 3));

    ModeForm->Edit_Radio->click();
    if (!ModeForm->Shap_But->isChecked())
        ModeForm->Shap_But->click();
    const auto expect_inside = [](TBoxForm* window) {
        const QRect inside(QPoint(0, 0), window->size());
        for (QWidget* c : window->widgets().placed_controls())
            EXPECT_TRUE(inside.contains(c->geometry())) << c->x() << ", " << c->y();
        expect_items_on_the_panel(window->editor().model(), "the group window");
    };
    expect_inside(w);
    // A point of a control that no other control covers.
    const auto own_point = [w](QWidget* c) -> std::optional<QPoint> {
        for (int y = 1; y < c->height(); y += 4)
            for (int x = 1; x < c->width(); x += 4) {
                const QPoint p = c->mapTo(w, QPoint(x, y));
                QWidget* top = w->childAt(p);
                if (top == c || (top && c->isAncestorOf(top)))
                    return QPoint(x, y);
            }
        return std::nullopt;
    };
    // The knobs of the first paste each show a part of their own (the three at the corner lie
    // on one another there, the last on top).
    const std::vector<QWidget*> placed = w->widgets().placed_controls();
    for (size_t k = 0; k < placed.size(); ++k) {
        if (k >= size_t(kKnobs) && k + 1 < placed.size())
            continue;
        QWidget* c = placed[k];
        const std::optional<QPoint> p = own_point(c);
        ASSERT_TRUE(p.has_value()) << "control " << k << " is covered whole";
        send_mouse(c, QEvent::MouseButtonPress, *p, Qt::LeftButton, Qt::LeftButton);
        send_mouse(c, QEvent::MouseButtonRelease, *p, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(w->editor().model().object_selected(w->widgets().control_id(c))) << "control " << k;
    }
    // The last knob of the first paste dragged 30 to the left and 20 down.
    QWidget* moved = placed[kKnobs - 1];
    const QPoint before = moved->pos();
    const QPoint grip = *own_point(moved);
    drag_on(moved, grip, grip + QPoint(-30, 20));
    EXPECT_EQ(moved->pos(), before + QPoint(-30, 20));
    expect_inside(w);
    std::vector<QPoint> places;
    for (QWidget* c : w->widgets().placed_controls())
        places.push_back(c->pos());

    save_and_open_again();
    // The window is stored 8,192 wide (a screen may show less of it) with every control inside.
    design_document_s doc;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(path), doc, error)) << error.message().toStdString();
    const group_button_record_s& stored = doc.monitor.levels.at(0).at(0);
    EXPECT_EQ(stored.window_width, kMaxGroupWindowSide);
    ASSERT_EQ(stored.members.size(), size_t(kKnobs + 3));
    TBoxForm* again = first_group_window();
    ASSERT_NE(again, nullptr);
    std::vector<QPoint> places_again;
    for (QWidget* c : again->widgets().placed_controls()) {
        places_again.push_back(c->pos());
        EXPECT_LE(c->x() + c->width(), stored.window_width);
        EXPECT_LE(c->y() + c->height(), stored.window_height);
    }
    EXPECT_EQ(places_again, places);
}

// A meter pasted at x 32740 and turned horizontal ended at 32842, and the design saved with it
// was refused on opening: the panel's end was kept by the paste, not by the turn. Every edit
// that places or sizes a panel item now keeps it on the panel: a turn, a control or label
// dragged past the end, a picture stretched past it by a handle, a label restyled with a wide
// frame or given a longer text there. Each is saved and opened again.
TEST_F(EditsAtTheBoundsProgram, every_edit_that_places_or_sizes_an_item_keeps_it_on_the_panel)
{
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form->editor().drop_module(49, "Input module", 20, 200), nullptr);
    const int meter_row = row_showing("TLedBar");
    ASSERT_GE(meter_row, 0);
    TImageForm* m = monitor();
    QWidget* canvas = m->canvas();
    const auto click = [&](QPoint at, Qt::MouseButton button) {
        send_mouse(canvas, QEvent::MouseButtonPress, at, button, button);
        send_mouse(canvas, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    };
    const auto select_tool = [&] {
        ModeForm->Edit_Radio->click();
        if (!ModeForm->Shap_But->isChecked())
            ModeForm->Shap_But->click();
    };
    const QString picture = dir.filePath(QStringLiteral("plate.bmp"));
    QImage plate(20, 20, QImage::Format_RGB32);
    plate.fill(Qt::darkCyan);
    ASSERT_TRUE(plate.save(picture, "BMP"));
    m->choose_picture_file = [picture] { return picture; };

    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a meter pasted at x 32740 and turned horizontal",
         [&] {
             ctx.control_clipboard.push_back({meter_row, "TLedBar"});
             click({32740, 40}, Qt::RightButton);
             m->Paste1->trigger();
             auto* meter = qobject_cast<TLedBar*>(m->placed_controls().back());
             ASSERT_NE(meter, nullptr);
             meter->popup_item(QStringLiteral("Horizontal"))->trigger();
             ASSERT_EQ(meter->Orientation(), TLedBar::Horizontal);
             EXPECT_EQ(meter->x() + meter->width(), kMaxPanelCoordinate) << "pulled back to end at the panel's end";
         }},
        {"a knob dragged past the panel's end",
         [&] {
             ctx.control_clipboard.push_back({knob_row, "TBMPKnob"});
             click({32600, 200}, Qt::RightButton);
             m->Paste1->trigger();
             QWidget* knob = m->placed_controls().back();
             select_tool();
             drag_on(knob, {5, 5}, {405, 5});
             EXPECT_EQ(knob->x() + knob->width(), kMaxPanelCoordinate);
         }},
        {"a label dragged past the panel's end",
         [&] {
             monitor_label({32600, 300}, QStringLiteral("Drag"));
             select_tool();
             send_mouse(canvas, QEvent::MouseButtonPress, {32605, 305}, Qt::LeftButton, Qt::LeftButton);
             send_mouse(canvas, QEvent::MouseMove, {33005, 305}, Qt::NoButton, Qt::LeftButton);
             send_mouse(canvas, QEvent::MouseButtonRelease, {33005, 305}, Qt::LeftButton, Qt::NoButton);
             EXPECT_EQ(m->editor().model().labels().back().rect.right, kMaxPanelCoordinate);
         }},
        {"a picture stretched past the panel's end by its right handle",
         [&] {
             send_mouse(canvas, QEvent::MouseMove, {32600, 400}, Qt::NoButton, Qt::NoButton);
             m->LoadPicture2->trigger();
             ASSERT_FALSE(m->editor().model().pictures().empty());
             if (!ModeForm->Image_Move->isChecked())
                 ModeForm->Image_Move->click();
             click({32610, 410}, Qt::LeftButton);
             ASSERT_TRUE(m->editor().handles_shown());
             send_mouse(canvas, QEvent::MouseButtonPress, {32620, 410}, Qt::LeftButton, Qt::LeftButton);
             ASSERT_TRUE(m->editor().resizing());
             send_mouse(canvas, QEvent::MouseMove, {32900, 410}, Qt::NoButton, Qt::LeftButton);
             send_mouse(canvas, QEvent::MouseButtonRelease, {32900, 410}, Qt::LeftButton, Qt::NoButton);
             EXPECT_LE(m->editor().model().pictures().back().rect.right, kMaxPanelCoordinate);
         }},
        {"a label at the panel's end framed 5 wide, which moves it 5 right and down",
         [&] {
             monitor_label({32740, 500}, QStringLiteral("Frame"));
             const rect_s r = m->editor().model().labels().back().rect;
             click({r.left + 2, r.top + 2}, Qt::RightButton);
             m->property1->trigger();
             TPropertyForm* properties = shell.windows.PropertyForm;
             ASSERT_TRUE(properties->isVisible());
             properties->fram_Radio->click();
             for (int k = 0; k < 4; ++k) // from "1" to "5"
                 QTest::keyClick(properties->line_w_Combo, Qt::Key_Down);
             properties->ok_Button->click();
             const rect_s framed = m->editor().model().labels().back().rect;
             EXPECT_EQ(framed.top, r.top + 5);
             EXPECT_EQ(framed.left, std::min(r.left + 5, kMaxPanelCoordinate - rect_width(framed)))
                 << "5 to the right, as far as the panel's end";
         }},
        {"a label at the panel's end given a longer text",
         [&] {
             const int32_t id = monitor_label({32700, 600}, QStringLiteral("Short"));
             const rect_s r = m->editor().model().label(id)->rect;
             select_tool();
             send_mouse(canvas, QEvent::MouseMove, {r.left + 2, r.top + 2}, Qt::NoButton, Qt::NoButton);
             send_mouse(canvas, QEvent::MouseButtonDblClick, {r.left + 2, r.top + 2}, Qt::LeftButton, Qt::LeftButton);
             send_mouse(canvas, QEvent::MouseButtonRelease, {r.left + 2, r.top + 2}, Qt::LeftButton, Qt::NoButton);
             TBrixEdit* edit = m->label_edit(id);
             ASSERT_TRUE(edit && edit->isVisible());
             type_into_label(edit, QStringLiteral("Short, and then a much longer text"));
             EXPECT_EQ(m->editor().model().label(id)->rect.right, kMaxPanelCoordinate);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each on a panel of its own.
        m->clear_monitor_items();
        c.edit();
        expect_items_on_the_panel(m->editor().model(), "after the edit");
        const size_t controls = m->editor().model().objects().size();
        const std::vector<shown_label_s> labels = shown_labels(m->editor().model());
        save_and_open_again();
        m = monitor();
        canvas = m->canvas();
        expect_items_on_the_panel(m->editor().model(), "opened again");
        EXPECT_EQ(m->editor().model().objects().size(), controls);
        EXPECT_EQ(shown_labels(m->editor().model()), labels);
    }
}
