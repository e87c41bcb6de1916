/*
 * Builds a fixed-size tool window holding a row-size combo, a name entry, a colour button and OK.
 * set_target names where the row goes, and must run before OK for any row to be made: with no
 * groups_ the result stays no_target. "Select color" changes the kept `colour`, through the
 * choose_colour hook when one is set or else the platform colour dialog. OK checks the name, asks
 * GroupWindows::create_row for the row, closes the dialog in every case and reports only the
 * level-limit and too-many results.
 */
#include "designer/group_form.h"

#include "controls/canvas_rules.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_entry.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/panel/group_levels.h"
#include "platform/msgbox.h"
#include "platform/text8.h"

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGroupForm::TGroupForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("GroupForm"));
    setWindowTitle(QStringLiteral("GroupForm"));
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Select color and number"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    auto* grid = new QGridLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Item i - 1 holds the number i, so Button1Click reads the count as index + 1: index 2 gives a
    // row of 3 buttons.
    for (int i = 1; i <= kMaxRowButtons; ++i)
        ComboBox1->addItem(QString::number(i));
    ComboBox1->setCurrentIndex(0);
    Label1 = new QLabel(QStringLiteral("Key in name :"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RzBitBtn1 = new QPushButton(QStringLiteral("Select color"), GroupBox1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    Button1 = new QPushButton(QStringLiteral("OK"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Only the group box title is bold; each control inside is reset to the same font without
    // bold.
    QFont plain = bold;
    plain.setBold(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Label1, Edit1, RzBitBtn1, Button1})
        w->setFont(plain);
    grid->addWidget(ComboBox1, 0, 0);
    grid->addWidget(RzBitBtn1, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Button1, 2, 1);
    layout->addWidget(GroupBox1);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TGroupForm::RzBitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &TGroupForm::Button1Click);
    new DialogKeys(*this, Button1, nullptr);
}

TGroupForm::~TGroupForm() = default;

void TGroupForm::set_target(GroupWindows* groups, TBoxForm* target)
{
    groups_ = groups;
    target_ = target;
    // Remembers that a window was given, so a target_ cleared later by QPointer (the window
    // deleted) is told apart from a Monitor target, which is null from the start.
    group_target_ = target != nullptr;
}

TBoxForm* TGroupForm::target() const { return target_; }

void TGroupForm::RzBitBtn1Click()
{
    uint32_t chosen = colour;
    // The dialog starts from the kept colour; a cancel in either path leaves `colour` unchanged.
    const bool ok = choose_colour ? choose_colour(chosen) : [&] {
        QColor c = canvas::color(colour);
        if (!platform::choose_colour(c, this))
            return false;
        chosen = canvas::color_number(c);
        return true;
    }();
    if (ok)
        colour = chosen;
}

void TGroupForm::Button1Click()
{
    const int count = ComboBox1->currentIndex() + 1;
    // The dialog stays open with the name as typed.
    if (!accept_8bit_entry(this, QStringLiteral("Error"), QStringLiteral("The group name"), Edit1->text(),
                           max_row_name_bytes(count)))
        return;
    row_result result = row_result::no_target;
    // A target window that has gone since set_target leaves the result no_target: no row is made,
    // and the dialog still closes without a message.
    if (groups_ && (target_ || !group_target_))
        result = groups_->create_row(target_, count, platform::to_8bit(Edit1->text()), colour);
    close();
    if (result == row_result::level_limit)
        platform::message_box(QStringLiteral("Error"), QStringLiteral("The group button a limit to twenty"),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
    else if (result == row_result::too_many)
        platform::message_box(QStringLiteral("Error"),
                              QStringLiteral("A design holds at most %1 group buttons.").arg(kMaxGroupButtons),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
}
