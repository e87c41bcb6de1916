// The look a label gets from the properties window's "Ok": frame and background, font, the
// replacement text, the move of wide frames, and the choice the window starts from.
#include "panel_fixture.h"

#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_records.h"

namespace {

// Background colour used across the choices and looks below; in the unframed, filled case it is
// expected as the pen colour too, so one constant checks both fields.
constexpr uint32_t kYellowish = 0xA0F0F0;

// Fixture helpers that drive the monitor the way a user would, so tests of apply_label_properties
// have a label whose popup flag is set.
struct label_choices : panel_fixture {
    // A committed label "Gain" at (40, 30) whose popup flag is set by a right click on it.
    int32_t popup_label()
    {
        const int32_t id = model().add_label(rect_xywh(40, 30, 60, 18));
        monitor->label_text_changed(id, "Gain");
        monitor->label_enter(id);
        // The point (45, 35) lies inside the label's rect at (40, 30), 60 by 18, so the right
        // click lands on the label.
        monitor->mouse_down(panel_button::right, {45, 35});
        monitor->mouse_up(panel_button::right, {45, 35});
        return id;
    }
    // Dereferences without a check, so callers must pass an id that the model holds.
    const panel_label_s& label(int32_t id) { return *model().label(id); }
};

TEST_F(label_choices, frame_and_background_choices_give_the_looks_the_panel_draws)
{
    // Inputs are framed and transparent; the rest is the look and drawing expected after
    // apply_label_choice.
    struct row {
        bool framed, transparent;
        uint32_t brush, pen;
        int32_t pen_width, frame_style;
        bool clear, box;
    };
    // A frame gives a black pen at the chosen width 4; no frame and transparent gives pen width 0
    // and no box; no frame and filled gives a box drawn with the background as pen at width 1.
    const row rows[] = {
        {true, true, kClWhite, kClBlack, 4, kLabelFramed, true, true},
        {false, true, kClWhite, kClBlack, 0, kLabelNoFrame, true, false},
        {false, false, kYellowish, kYellowish, 1, kLabelNoFrame, false, true},
        {true, false, kYellowish, kClBlack, 4, kLabelFramed, false, true},
    };
    for (const row& r : rows) {
        panel_label_s l;
        l.text = "Gain";
        l.rect = rect_xywh(10, 10, 38, 23);
        label_choice_s c;
        c.framed = r.framed;
        c.transparent = r.transparent;
        // Colour and width are the same in every row, so only the two flags change the outcome.
        c.bg_color = kYellowish;
        c.line_width = 4;
        apply_label_choice(l, c, measure);
        SCOPED_TRACE(testing::Message() << "framed " << r.framed << ", transparent " << r.transparent);
        EXPECT_EQ(l.look.brush_colour, r.brush);
        EXPECT_EQ(l.look.pen_colour, r.pen);
        EXPECT_EQ(l.look.pen_width, r.pen_width);
        EXPECT_EQ(l.look.frame_style, r.frame_style);
        EXPECT_EQ(l.look.clear_brush, r.clear);
        // The drawing fills exactly when the look's brush is not clear.
        const label_drawing_s d = label_drawing(l);
        EXPECT_EQ(d.box, r.box);
        EXPECT_EQ(d.fill, !r.clear);
        // What the window reads back from the look is what was chosen.
        const label_properties_s back = label_properties(l);
        EXPECT_EQ(back.framed, r.framed);
        EXPECT_EQ(back.transparency, r.transparent);
    }
}

TEST_F(label_choices, font_name_colour_and_style_follow_the_choice)
{
    struct row {
        bool standard;
        int32_t kind;
        int32_t style;
    };
    // A standard style gives regular whatever the kind; otherwise kind 0 gives bold and kind 1
    // gives italic.
    const row rows[] = {{true, 0, kLabelRegular}, {true, 1, kLabelRegular}, {false, 0, kLabelBold}, {false, 1, kLabelItalic}};
    for (const row& r : rows) {
        panel_label_s l;
        l.text = "Gain";
        label_choice_s c;
        c.font_name = "Courier";
        c.font_colour = 0x0000FF;
        c.standard_style = r.standard;
        c.style_kind = r.kind;
        // For "Gain" the expected bitmap is 4 × 7 + 10 = 38 by 23 pixels, or 4 × 8 + 10 = 42 wide
        // in bold.
        apply_label_choice(l, c, measure);
        EXPECT_EQ(l.look.font_style, r.style) << "standard " << r.standard << ", kind " << r.kind;
        EXPECT_EQ(l.look.font_name, "Courier");
        EXPECT_EQ(l.look.font_colour, 0x0000FFu);
        // The bitmap is measured in the new font (8 pixels a character when bold).
        EXPECT_EQ(l.bitmap, QSize((r.style == kLabelBold ? 8 : 7) * 4 + 10, 13 + 10));
    }
}

TEST_F(label_choices, widths_above_2_move_the_label_on_every_ok)
{
    for (int width = 1; width <= 5; ++width) {
        panel_label_s l;
        l.text = "Gain";
        l.rect = rect_xywh(20, 30, 38, 23);
        label_choice_s c;
        c.line_width = width;
        // Widths 3 to 5 shift left and top by the width and widths 1 and 2 do not: width 4 moves
        // (20, 30) to (24, 34), then to (28, 38) after a second Ok, with the size left at 38 by
        // 23.
        const int step = width > 2 ? width : 0;
        apply_label_choice(l, c, measure);
        EXPECT_EQ(l.rect.left, 20 + step) << "width " << width;
        EXPECT_EQ(l.rect.top, 30 + step) << "width " << width;
        // The shift is applied again on each call, so repeated Ok presses keep moving a
        // wide-framed label.
        apply_label_choice(l, c, measure);
        EXPECT_TRUE(same_rect(l.rect, rect_xywh(20 + 2 * step, 30 + 2 * step, 38, 23))) << "width " << width;
    }
    // A width out of range is taken as the nearest one of the list.
    panel_label_s l;
    l.text = "Gain";
    label_choice_s c;
    // Width 6 is expected to be stored as 5, and the move uses the stored width.
    c.line_width = 6;
    apply_label_choice(l, c, measure);
    EXPECT_EQ(l.look.pen_width, 5);
    EXPECT_EQ(l.rect.left, 5);
}

TEST_F(label_choices, a_word_replaces_what_the_label_shows_but_not_its_text)
{
    const int32_t id = popup_label();
    label_choice_s c = label_choice(label(id));
    // The bitmap follows the word: "Master volume" is 13 characters, so 7 × 13 + 10 = 101 pixels
    // wide.
    c.word = "Master volume";
    ASSERT_TRUE(monitor->apply_label_properties(c));
    EXPECT_EQ(label(id).text, "Gain");
    EXPECT_EQ(label_shown_text(label(id)), "Master volume");
    EXPECT_EQ(label(id).bitmap, QSize(7 * 13 + 10, 23));
    // The properties window reads the label's own text, not the word.
    EXPECT_EQ(label_properties(label(id)).text, "Gain") << "the window shows the edit box's text";

    // An empty word shows the label's own text again.
    c.word.clear();
    // With the word cleared, the bitmap goes back to the 38 pixels of "Gain".
    ASSERT_TRUE(monitor->apply_label_properties(c));
    EXPECT_EQ(label_shown_text(label(id)), "Gain");
    EXPECT_EQ(label(id).bitmap, QSize(7 * 4 + 10, 23));

    // Re-edited and committed, a label shows its edit box's text and keeps its look.
    c.word = "Other";
    c.standard_style = false;
    c.style_kind = 1;
    ASSERT_TRUE(monitor->apply_label_properties(c));
    // A left click, a double click, a text change and Enter re-edit and commit the label; the
    // commit drops the word but keeps the italic style.
    monitor->mouse_down(panel_button::left, {45, 35});
    monitor->mouse_up(panel_button::left, {45, 35});
    monitor->double_click();
    monitor->label_text_changed(id, "Trim");
    monitor->label_enter(id);
    EXPECT_EQ(label_shown_text(label(id)), "Trim");
    EXPECT_EQ(label(id).look.font_style, kLabelItalic);
}

TEST_F(label_choices, ok_without_a_popup_label_changes_nothing)
{
    // Committed but never right-clicked, so no popup flag is set: apply_label_properties returns
    // false and leaves the look, rect and shown text as they were.
    const int32_t id = model().add_label(rect_xywh(40, 30, 60, 18));
    monitor->label_text_changed(id, "Gain");
    monitor->label_enter(id);
    const panel_label_s before = label(id);
    label_choice_s c;
    c.word = "Other";
    c.line_width = 5;
    EXPECT_FALSE(monitor->apply_label_properties(c));
    EXPECT_EQ(label(id).look, before.look);
    EXPECT_TRUE(same_rect(label(id).rect, before.rect));
    EXPECT_EQ(label_shown_text(label(id)), "Gain");
}

TEST_F(label_choices, the_choice_read_from_a_label_keeps_its_look_on_ok)
{
    // Looks as a document stores them: italic framed width 2, a filled box, a transparent one.
    std::vector<label_look_s> looks(3);
    looks[0].font_name = "Courier";
    looks[0].font_style = kLabelItalic;
    looks[0].frame_style = kLabelFramed;
    looks[0].pen_width = 2;
    looks[0].brush_colour = kYellowish;
    looks[0].font_colour = 0x00FF00;
    looks[1].brush_colour = kYellowish;
    looks[1].pen_colour = kYellowish;
    looks[1].pen_width = 1;
    looks[2].font_style = kLabelBold;
    for (const label_look_s& look : looks) {
        panel_label_s l;
        l.text = "Gain";
        l.look = look;
        l.rect = rect_xywh(20, 30, 38, 23);
        // Reading a choice from a label and applying it must give back the same look. Width 2 is
        // below the move threshold, so the rect stays at (20, 30).
        const label_choice_s c = label_choice(l);
        apply_label_choice(l, c, measure);
        EXPECT_EQ(l.look.font_style, look.font_style);
        EXPECT_EQ(l.look.frame_style, look.frame_style);
        EXPECT_EQ(l.look.pen_width, look.pen_width);
        EXPECT_EQ(l.look.brush_colour, look.brush_colour);
        EXPECT_EQ(l.look.pen_colour, look.pen_colour);
        EXPECT_EQ(l.look.font_colour, look.font_colour);
        // A look with an empty font name comes back with "Arial".
        EXPECT_EQ(l.look.font_name, look.font_name.isEmpty() ? QByteArray("Arial") : look.font_name);
        EXPECT_EQ(l.rect.left, 20);
        EXPECT_EQ(l.rect.top, 30);
    }
}

TEST_F(label_choices, the_document_keeps_the_chosen_look)
{
    const int32_t id = popup_label();
    label_choice_s c;
    c.font_name = "Courier";
    c.font_colour = 0x0000FF;
    c.standard_style = false;
    // A non-standard style with kind 0 is stored as bold in the record.
    c.style_kind = 0;
    c.framed = true;
    c.line_width = 2;
    c.bg_color = kYellowish;
    c.word = "Gain";
    ASSERT_TRUE(monitor->apply_label_properties(c));
    const label_record_s r = label_record(label(id));
    EXPECT_EQ(r.font_name, "Courier");
    EXPECT_EQ(r.font_colour, 0x0000FF);
    EXPECT_EQ(r.font_style, kLabelBold);
    EXPECT_EQ(r.frame_style, kLabelFramed);
    EXPECT_EQ(r.pen_width, 2);
    // The record holds colours as int32_t, hence the casts. Because the label is framed, the pen
    // is black rather than the background colour.
    EXPECT_EQ(r.brush_colour, int32_t(kYellowish));
    EXPECT_EQ(r.pen_colour, int32_t(kClBlack));

    // Building a label in a fresh model from the record must reproduce the same look and rect.
    PanelModel other;
    const int32_t back = add_label_record(other, r);
    EXPECT_EQ(other.label(back)->look, label(id).look);
    EXPECT_TRUE(same_rect(other.label(back)->rect, label(id).rect));
}

} // namespace
