// Edits made at the panels' far ends in the started program are saved and open again: a group
// window's left and top sides dragged again and again, a group button renamed near the panel's
// right end, many mirrors pasted there. Each keeps what it moves within the places the document
// reader takes (+-32767), "Save" writes it and File > Open opens it whole.
#include "app_fixture.h"
#include "support/file_bytes.h"

#include "controls/canvas_rules.h"
#include "controls/cont_button.h"
#include "controls/control_registry.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/document_reader.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/panel/group_levels.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"
#include "platform/text8.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

namespace {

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
