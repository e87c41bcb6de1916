/*
 * A small window that edits one group button: either its name (with an OK button) or its colour
 * (with a colour button). `open_for` stores the `GroupWindows` and button targets and enables only
 * the box in use. The two click handlers check their input and pass the change to `GroupWindows`
 * before closing.
 */
#include "designer/name_form.h"

#include "controls/cont_button.h"
#include "controls/canvas_rules.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_entry.h"
#include "designer/group_windows.h"
#include "designer/panel/group_levels.h"
#include "platform/msgbox.h"
#include "platform/text8.h"

#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Only the box's own title is meant to be bold; the child widgets are set back to normal weight in
// the constructor.
QGroupBox* bold_box(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}
} // namespace

TName_Form::TName_Form(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Name_Form"));
    setWindowTitle(QStringLiteral("Name_Form"));
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = bold_box(QStringLiteral("Input Name"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* name_row = new QHBoxLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("&OK"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    name_row->addWidget(Edit1);
    name_row->addWidget(Button1);
    GroupBox2 = bold_box(QStringLiteral("Select Color"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* colour_row = new QHBoxLayout(GroupBox2);
    RzBitBtn1 = new QPushButton(QStringLiteral("Select color"), GroupBox2);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    colour_row->addWidget(RzBitBtn1);
    // Children take their font from the bold box, so these three are reset to non-bold.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Button1, RzBitBtn1}) {
        QFont f = w->font();
        f.setBold(false);
        w->setFont(f);
    }
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    // The window keeps the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &TName_Form::Button1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TName_Form::RzBitBtn1Click);
    new DialogKeys(*this, Button1, nullptr);
}

TName_Form::~TName_Form() = default;

void TName_Form::open_for(GroupWindows* groups, TCont_Button* button, bool name)
{
    groups_ = groups;
    target_ = button;
    // With no button the edit starts empty.
    Edit1->setText(button ? button->Caption_Text() : QString());
    // Exactly one box is enabled: the name box when `name` is true, the colour box otherwise.
    GroupBox1->setEnabled(name);
    GroupBox2->setEnabled(!name);
    show();
    raise();
    activateWindow();
}

TCont_Button* TName_Form::target() const { return target_; }

void TName_Form::Button1Click()
{
    // An empty name, or a missing target or groups, leaves the window open and changes nothing.
    if (!target_ || !groups_ || Edit1->text().isEmpty())
        return;
    const QString text = Edit1->text();
    // A name that accept_8bit_entry rejects (it is given kMaxGroupCaptionBytes as the limit) also
    // leaves the window open.
    if (!accept_8bit_entry(this, QStringLiteral("Error"), QStringLiteral("The group button's name"), text,
                           kMaxGroupCaptionBytes))
        return;
    // The new button width is the name's width in the default canvas font plus a fixed margin.
    const int width = canvas::text_width(canvas::default_font(), text) + kGroupButtonTextMargin;
    groups_->rename(target_, platform::to_8bit(text), width);
    close();
}

void TName_Form::RzBitBtn1Click()
{
    // The choice starts from the button's colour, or 0 without a target.
    uint32_t chosen = target_ ? target_->Color() : 0;
    // When the choose_colour hook is set it is used instead of the platform colour dialog.
    const bool ok = choose_colour ? choose_colour(chosen) : [&] {
        QColor c = canvas::color(chosen);
        if (!platform::choose_colour(c, this))
            return false;
        chosen = canvas::color_number(c);
        return true;
    }();
    if (ok && target_ && groups_)
        groups_->recolour(target_, chosen);
    // The window closes whether or not a colour was chosen.
    close();
}
