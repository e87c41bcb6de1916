/*
 * Builds the label property window by hand from group boxes in a grid, and keeps its public fields
 * (font_name, style_kind, line_width, transparent, bg_color) in step with the controls through the
 * handlers. open_for takes the label the owner's editor marks for properties and records the
 * owner's panel. fill_from then loads the label's choice into the controls and fields. As the user
 * edits, the handlers update the fields and the sample line Edit1. ok_ButtonClick checks the text,
 * hands choice() to the owner panel's editor and syncs that panel. paintEvent draws the frame
 * preview around the colour view at the chosen width.
 */
#include "designer/property_form.h"

#include "core/document_reader.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_entry.h"
#include "designer/box_form.h"
#include "designer/colour_combo.h"
#include "designer/image_form.h"
#include "designer/panel_painter.h"
#include "platform/msgbox.h"
#include "platform/text8.h"

#include <QColor>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

constexpr uint32_t kPickerStart = 14811135; // custom and selected colour of the picker

// The group boxes keep the object names of the form, as every other control does.
QGroupBox* group(QWidget* parent, const char* name, const char* caption)
{
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

} // namespace

TPropertyForm::TPropertyForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("PropertyForm"));

    GroupBox4 = group(this, "GroupBox4", "Font ");
    RzFontListBox1 = new QListWidget(GroupBox4);
    RzFontListBox1->setObjectName(QStringLiteral("RzFontListBox1"));
    // The list holds the system's font families; select_font finds a label's font in it by name.
    RzFontListBox1->addItems(QFontDatabase::families());
    (new QVBoxLayout(GroupBox4))->addWidget(RzFontListBox1);

    GroupBox7 = group(this, "GroupBox7", "Font color");
    Font_ColorCombo = new QComboBox(GroupBox7);
    Font_ColorCombo->setObjectName(QStringLiteral("Font_ColorCombo"));
    fill_colour_combo(Font_ColorCombo);
    (new QVBoxLayout(GroupBox7))->addWidget(Font_ColorCombo);

    GroupBox5 = group(this, "GroupBox5", "Font style");
    font_styleCombo = new QComboBox(GroupBox5);
    font_styleCombo->setObjectName(QStringLiteral("font_styleCombo"));
    // Index 0 is standard, 1 bold and 2 italic; show_sample_style and font_styleComboChange rely
    // on this order.
    font_styleCombo->addItems({QStringLiteral("standard"), QStringLiteral("Boldfaced"), QStringLiteral("Italicized")});
    font_styleCombo->setCurrentIndex(0);
    (new QVBoxLayout(GroupBox5))->addWidget(font_styleCombo);

    GroupBox6 = group(this, "GroupBox6", "Word edit");
    Edit2 = new QLineEdit(GroupBox6);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    (new QVBoxLayout(GroupBox6))->addWidget(Edit2);

    GroupBox2 = group(this, "GroupBox2", "Frame");
    fram_Radio = new QRadioButton(QStringLiteral("Frame"), GroupBox2);
    fram_Radio->setObjectName(QStringLiteral("fram_Radio"));
    fram_Radio->setChecked(true);
    non_Radio = new QRadioButton(QStringLiteral("Non-frame"), GroupBox2);
    non_Radio->setObjectName(QStringLiteral("non_Radio"));
    line_width_label = new QLabel(QStringLiteral("line_width"), GroupBox2);
    line_w_Combo = new QComboBox(GroupBox2);
    line_w_Combo->setObjectName(QStringLiteral("line_w_Combo"));
    // Item i stands for line width i + 1; the empty sixth item is ignored by line_w_ComboChange.
    line_w_Combo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                            QStringLiteral("5"), QString()});
    line_w_Combo->setCurrentIndex(0);
    {
        auto* lay = new QGridLayout(GroupBox2);
        lay->addWidget(fram_Radio, 0, 0);
        lay->addWidget(non_Radio, 0, 1);
        lay->addWidget(line_width_label, 1, 0);
        lay->addWidget(line_w_Combo, 1, 1);
    }

    GroupBox3 = group(this, "GroupBox3", " Bottom color");
    RzBitBtn1 = new QToolButton(GroupBox3);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setText(QStringLiteral("Transparency"));
    RzBitBtn1->setCheckable(true);
    RzColorPicker1 = new QToolButton(GroupBox3);
    RzColorPicker1->setObjectName(QStringLiteral("RzColorPicker1"));
    RzColorPicker1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    {
        auto* lay = new QHBoxLayout(GroupBox3);
        lay->addWidget(RzBitBtn1);
        lay->addWidget(RzColorPicker1);
    }

    GroupBox1 = group(this, "GroupBox1", "Color view");
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFrame(false);
    Edit1->setReadOnly(true);
    Edit1->setText(QStringLiteral("          -------- AaBbCcDdEe--------------"));
    Edit1->setAutoFillBackground(true);
    // font_name already holds its initializer here; the family is only stored now and applied to
    // the sample by show_sample_font.
    sample_family_ = platform::from_8bit(font_name);
    (new QVBoxLayout(GroupBox1))->addWidget(Edit1);

    ok_Button = new QPushButton(QStringLiteral("Ok"), this);
    ok_Button->setObjectName(QStringLiteral("ok_Button"));

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    // The font list spans rows 0 to 3 of the first column, beside the four boxes stacked in the
    // second.
    grid->addWidget(GroupBox4, 0, 0, 4, 1);
    grid->addWidget(GroupBox7, 0, 1);
    grid->addWidget(GroupBox5, 1, 1);
    grid->addWidget(GroupBox6, 2, 1);
    grid->addWidget(GroupBox2, 3, 1);
    grid->addWidget(GroupBox3, 4, 0, 1, 2);
    grid->addWidget(GroupBox1, 5, 0, 1, 2);
    grid->addWidget(ok_Button, 6, 1, Qt::AlignRight);

    // The picker shows kPickerStart until fill_from puts a label's colour there.
    show_picker_colour(kPickerStart);

    connect(RzFontListBox1, &QListWidget::itemClicked, this, [this] { RzFontListBox1Click(); });
    connect(font_styleCombo, &QComboBox::activated, this, [this] { font_styleComboChange(); });
    connect(fram_Radio, &QRadioButton::clicked, this, [this] { fram_RadioClick(); });
    connect(non_Radio, &QRadioButton::clicked, this, [this] { non_RadioClick(); });
    connect(line_w_Combo, &QComboBox::activated, this, [this] { line_w_ComboChange(); });
    connect(RzBitBtn1, &QToolButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzColorPicker1, &QToolButton::clicked, this, [this] {
        // The chooser starts from the current background, and the change is applied only when it
        // returns true; a cancel changes nothing.
        uint32_t colour = bg_color;
        // A set choose_colour replaces the platform dialog; otherwise the colour is converted to a
        // QColor for the dialog and back to a number.
        if (choose_colour ? choose_colour(colour) : [&] {
                QColor c = colour_of(colour);
                if (!platform::choose_colour(c, this))
                    return false;
                colour = colour_number(c);
                return true;
            }())
            RzColorPicker1Change(colour);
    });
    connect(ok_Button, &QPushButton::clicked, this, [this] { ok_ButtonClick(); });
    new DialogKeys(*this, ok_Button, nullptr);
}

// ---- filling -------------------------------------------------------------------------------------

bool TPropertyForm::open_for(TImageForm& owner) { return open_for_panel(owner, owner.widgets()); }
bool TPropertyForm::open_for(TBoxForm& owner) { return open_for_panel(owner, owner.widgets()); }

bool TPropertyForm::open_for_panel(QWidget& owner, PanelWidgets& panel)
{
    // Nothing is shown and the owner stays unchanged when no label is marked or the marked label
    // no longer exists in the model.
    const std::optional<int32_t> id = panel.editor().property_label();
    const panel_label_s* label = id ? panel.editor().model().label(*id) : nullptr;
    if (!label)
        return false;
    // The owner is recorded before filling, so "Ok" applies the choice to this panel's editor.
    owner_window = &owner;
    owner_panel_ = &panel;
    fill_from(*label);
    show();
    raise();
    activateWindow();
    return true;
}

void TPropertyForm::fill_from(const panel_label_s& label)
{
    show_sample_font();
    // The fields follow what the controls show, so "Ok" at once keeps the label's look.
    const label_choice_s c = label_choice(label);
    font_name = c.font_name;
    select_font(c.font_name);
    select_font_colour(c.font_colour);
    Edit2->setText(platform::from_8bit(c.word));
    // A label with style_kind 0 selects item 1 (bold), and one with style_kind 1 selects item 2
    // (italic).
    font_styleCombo->setCurrentIndex(c.standard_style ? 0 : c.style_kind + 1);
    style_kind = c.style_kind;
    show_sample_style();
    line_width = c.line_width;
    // Width 3 selects index 2, the item "3".
    line_w_Combo->setCurrentIndex(c.line_width - 1);
    // The handlers set the list's enabled state and the preview; for an unframed label
    // non_RadioClick also sets line_width back to 1 and the list to "1".
    if (c.framed) {
        fram_Radio->setChecked(true);
        fram_RadioClick();
    } else {
        non_Radio->setChecked(true);
        non_RadioClick();
    }
    transparent = c.transparent;
    RzBitBtn1->setChecked(c.transparent);
    // The background colour is kept even for a transparent label, so unchecking transparency
    // brings it back.
    bg_color = c.bg_color;
    show_picker_colour(c.bg_color);
}

label_choice_s TPropertyForm::choice() const
{
    label_choice_s c;
    c.font_name = font_name;
    // The font colour has no field; it is read from the combo box each time.
    c.font_colour = font_colour();
    // Index -1 (no selection) counts as standard too.
    c.standard_style = font_styleCombo->currentIndex() <= 0;
    c.style_kind = style_kind;
    c.word = platform::to_8bit(Edit2->text());
    c.framed = fram_Radio->isChecked();
    c.line_width = line_width;
    c.transparent = transparent;
    c.bg_color = bg_color;
    return c;
}

uint32_t TPropertyForm::font_colour() const { return combo_colour(Font_ColorCombo); }

void TPropertyForm::select_font_colour(uint32_t colour) { select_combo_colour(Font_ColorCombo, colour); }

void TPropertyForm::show_sample_font()
{
    // Runs once only; later calls return, so the family that select_font set on the sample is not
    // replaced.
    if (sample_font_shown_)
        return;
    sample_font_shown_ = true;
    QFont f = Edit1->font();
    f.setFamily(sample_family_);
    Edit1->setFont(f);
}

void TPropertyForm::select_font(const QByteArray& name)
{
    // The first-font step runs first; run later, it would overwrite the family set below.
    show_sample_font();
    // An exact match that ignores case; with no match the list loses its selection, but the sample
    // still takes the name.
    const QList<QListWidgetItem*> found = RzFontListBox1->findItems(platform::from_8bit(name), Qt::MatchFixedString);
    RzFontListBox1->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    QFont f = Edit1->font();
    f.setFamily(platform::from_8bit(name));
    Edit1->setFont(f);
}

void TPropertyForm::show_picker_colour(uint32_t colour)
{
    RzColorPicker1->setIcon(colour_swatch(colour));
    // The text is six upper-case hex digits: 255 shows as "#0000FF".
    RzColorPicker1->setText(QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')).toUpper());
    QPalette pal = Edit1->palette();
    // The colour view's background shows the picked colour even while transparency is checked.
    pal.setColor(QPalette::Base, colour_of(colour));
    Edit1->setPalette(pal);
}

void TPropertyForm::show_sample_style()
{
    show_sample_font();
    QFont f = Edit1->font();
    const int index = font_styleCombo->currentIndex();
    // The standard item clears both bold and italic.
    f.setBold(index == 1);
    f.setItalic(index == 2);
    Edit1->setFont(f);
}

// ---- handlers --------------------------------------------------------------------------------------

void TPropertyForm::RzFontListBox1Click()
{
    // With no current item the click changes nothing.
    if (const QListWidgetItem* item = RzFontListBox1->currentItem()) {
        // The document keeps the font's name in 8 bits: a name it cannot hold is refused and the
        // font chosen before stays.
        if (!accept_8bit_entry(this, QStringLiteral("Error"), QStringLiteral("The font name"), item->text(),
                               kMaxPanelText)) {
            // The previous font is selected again in both the list and the sample.
            select_font(font_name);
            return;
        }
        font_name = platform::to_8bit(item->text());
        select_font(font_name);
    }
}

void TPropertyForm::font_styleComboChange()
{
    const int index = font_styleCombo->currentIndex();
    // The standard item leaves style_kind as it was; choice reports it through standard_style
    // instead.
    if (index == 1)
        style_kind = 0;
    else if (index == 2)
        style_kind = 1;
    show_sample_style();
}

void TPropertyForm::fram_RadioClick()
{
    line_w_Combo->setEnabled(true);
    frame_preview_ = true;
    update();
}

void TPropertyForm::non_RadioClick()
{
    // The list shows "1" again, and the width it stands for is 1.
    line_w_Combo->setCurrentIndex(0);
    line_w_Combo->setEnabled(false);
    line_width = 1;
    // The preview is turned off and the window repainted without the frame.
    frame_preview_ = false;
    update();
}

void TPropertyForm::line_w_ComboChange()
{
    const int index = line_w_Combo->currentIndex();
    // The empty sixth item keeps the width chosen before.
    if (index >= 0 && index < kMaxLabelLineWidth)
        line_width = index + 1;
    update();
}

void TPropertyForm::RzColorPicker1Change(uint32_t colour)
{
    // Picking a colour ends transparency: the button is unchecked and the flag cleared.
    RzBitBtn1->setChecked(false);
    bg_color = colour;
    transparent = false;
    show_picker_colour(colour);
}

// Toggling leaves bg_color as it is.
void TPropertyForm::RzBitBtn1Click() { transparent = RzBitBtn1->isChecked(); }

void TPropertyForm::ok_ButtonClick()
{
    // The window stays open with the text as typed.
    if (!accept_8bit_entry(this, QStringLiteral("Error"), QStringLiteral("The label's text"), Edit2->text(),
                           kMaxPanelText))
        return;
    // owner_window is a QPointer, so if the owner window has been destroyed the choice is not
    // applied and the window just closes.
    if (owner_window && owner_panel_) {
        owner_panel_->editor().apply_label_properties(choice());
        // The editor has the new look now; sync brings the panel's widgets in line with it and
        // repaints.
        owner_panel_->sync();
    }
    close();
}

void TPropertyForm::setVisible(bool visible)
{
    // The first showing loads the sample font even when the window is shown without open_for.
    if (visible)
        show_sample_font();
    QWidget::setVisible(visible);
}

void TPropertyForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The preview is painted on the form itself, in the space around GroupBox1.
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!frame_preview_)
        return;
    QPen pen(Qt::black, line_width, Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRect g = GroupBox1->geometry();
    // Width 1 gives out = 1 and g.adjusted(-1, -1, 0, 0); width 3 gives out = 2 and g.adjusted(-2,
    // -2, 1, 1).
    const int out = 1 + line_width / 2;
    p.drawRect(g.adjusted(-out, -out, out - 1, out - 1));
}
