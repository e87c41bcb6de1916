// The "Properties" window of knob faces and control colours (TAttribute).
#include "designer/attribute_form.h"

#include "controls/bmp_knob.h"
#include "controls/control_registry.h"
#include "controls/dovirivbar.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "core/design_context.h"
#include "core/document_reader.h"
#include "core/ui/text_entry.h"
#include "designer/colour_combo.h"
#include "designer/panel_painter.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/picture_file.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Size of the DBImage1 preview; pictures are scaled into it keeping their aspect ratio.
constexpr QSize kPreviewSize(96, 96);

// The colour group of a check button or fader: the controls carry none, so all are group 0.
constexpr int32_t kControlColourGroup = 0;

// Builds row names from a letter and a decimal number: numbered('P', 12) gives "P12".
QByteArray numbered(char letter, int n) { return QByteArray(1, letter) + QByteArray::number(n); }

// The number in the second character of a row name ("C1" -> 1); -1 when there is none.
int second_digit(const QByteArray& name)
{
    // Only one character is read, so "C12" gives 1.
    return name.size() >= 2 && name[1] >= '0' && name[1] <= '9' ? name[1] - '0' : -1;
}

// The picture number of a knob row ("P" followed by its decimal digits); -1 when it is none.
int picture_number(const QByteArray& name)
{
    if (name.size() < 2 || name[0] != 'P')
        return -1;
    bool ok = false;
    // "P12" gives 12; "PX" and "P-1" give -1.
    const int n = name.mid(1).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TAttribute::TAttribute(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Attribute"));
    setWindowTitle(QStringLiteral("Properties"));

    GroupBox3 = new QGroupBox(QStringLiteral("Set Image "), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    RzListBox1 = new QListWidget(GroupBox3);
    RzListBox1->setObjectName(QStringLiteral("RzListBox1"));
    view_label = new QLabel(QStringLiteral("View Picture"), GroupBox3);
    DBImage1 = new QLabel(GroupBox3);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFixedSize(kPreviewSize);
    DBImage1->setAlignment(Qt::AlignCenter);
    DBImage1->setFrameShape(QFrame::Panel);
    DBImage1->setFrameShadow(QFrame::Sunken);
    AddButton = button(GroupBox3, "AddButton", "Add image");
    DeleteButton = button(GroupBox3, "DeleteButton", "Delete image");
    SETButton = button(GroupBox3, "SETButton", "Apply");
    {
        auto* lay = new QGridLayout(GroupBox3);
        lay->addWidget(RzListBox1, 0, 0, 4, 1);
        lay->addWidget(view_label, 0, 1);
        lay->addWidget(DBImage1, 1, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(AddButton);
        row->addWidget(DeleteButton);
        row->addWidget(SETButton);
        lay->addLayout(row, 4, 0, 1, 2);
    }

    GroupBox1 = new QGroupBox(QStringLiteral("Set  Button Color "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    BrixComboBox1 = new TBrixComboBox(GroupBox1);
    BrixComboBox1->setObjectName(QStringLiteral("BrixComboBox1"));
    BrixComboBox1->addItem(QStringLiteral("Button"));
    BrixComboBox1->setCurrentIndex(0);
    BrixComboBox1->hide();
    SCh_ColorBox = new QComboBox(GroupBox1);
    SCh_ColorBox->setObjectName(QStringLiteral("SCh_ColorBox"));
    fill_colour_combo(SCh_ColorBox);
    SCheckButton = button(GroupBox1, "SCheckButton", "Apply");
    {
        auto* lay = new QHBoxLayout(GroupBox1);
        lay->addWidget(BrixComboBox1);
        lay->addWidget(SCh_ColorBox, 1);
        lay->addWidget(SCheckButton);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Set Bar Color"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    BarCombo = new TBrixComboBox(GroupBox2);
    BarCombo->setObjectName(QStringLiteral("BarCombo"));
    BarCombo->addItems({QStringLiteral("Input Level"), QStringLiteral("OutPut Level")});
    BarCombo->setCurrentIndex(0);
    BarCombo->hide();
    Bar_ColorBox = new QComboBox(GroupBox2);
    Bar_ColorBox->setObjectName(QStringLiteral("Bar_ColorBox"));
    fill_colour_combo(Bar_ColorBox);
    BarButton = button(GroupBox2, "BarButton", "Apply");
    {
        auto* lay = new QHBoxLayout(GroupBox2);
        lay->addWidget(BarCombo);
        lay->addWidget(Bar_ColorBox, 1);
        lay->addWidget(BarButton);
    }
    // GroupBox2 starts hidden; open_for_module shows both colour boxes and open_for_knob hides
    // them.
    GroupBox2->hide();

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox3);
    lay->addWidget(GroupBox1);
    lay->addWidget(GroupBox2);
    // The window follows the size of its shown group boxes, so hiding the colour boxes shrinks it.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Only a click runs RzListBox1Click; moving the current row by keyboard leaves the preview and
    // selected_picture unchanged, though SETButtonClick still uses the current row.
    connect(RzListBox1, &QListWidget::itemClicked, this, [this] { RzListBox1Click(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(SETButton, &QPushButton::clicked, this, [this] { SETButtonClick(); });
    connect(SCheckButton, &QPushButton::clicked, this, [this] { SCheckButtonClick(); });
    connect(BarButton, &QPushButton::clicked, this, [this] { BarButtonClick(); });
    connect(SCh_ColorBox, &QComboBox::activated, this, [this] { SCh_ColorBoxChange(); });
    connect(Bar_ColorBox, &QComboBox::activated, this, [this] { Bar_ColorBoxChange(); });
    connect(BrixComboBox1, &QComboBox::activated, this, [this] { BrixComboBox1Change(); });
    connect(BarCombo, &QComboBox::activated, this, [this] { BarComboChange(); });
}

// ---- opening ---------------------------------------------------------------------------------------

void TAttribute::open_for_knob(TBMPKnob* knob)
{
    // Only the picture box is shown; SETButtonClick applies the picture to this knob and then
    // clears the pointer.
    target_knob = knob;
    GroupBox1->hide();
    GroupBox2->hide();
    open_window();
}

void TAttribute::open_for_module(int32_t module_id)
{
    // has_target_module marks target_module as valid; closeEvent clears both.
    target_module = module_id;
    has_target_module = true;
    GroupBox1->show();
    GroupBox2->show();
    open_window();
}

void TAttribute::open_window()
{
    // The list is refilled from the context on each opening, so it follows picture_list changes
    // made elsewhere.
    show_picture_list();
    show();
    raise();
}

void TAttribute::show_picture_list()
{
    if (!registry_)
        return;
    RzListBox1->clear();
    RzListBox1->addItems(registry_->context().picture_list);
}

void TAttribute::show_preview(const QString& path)
{
    // Set before the read, so a failed read still counts and setVisible does not load the default
    // picture again.
    preview_set_ = true;
    QImage img;
    if (!platform::read_picture_file(path, img)) {
        DBImage1->clear();
        return;
    }
    DBImage1->setPixmap(QPixmap::fromImage(img.scaled(kPreviewSize, Qt::KeepAspectRatio)));
}

void TAttribute::setVisible(bool visible)
{
    // Until some preview has been set, showing the window loads the default picture from the
    // program folder.
    if (visible && !preview_set_)
        show_preview(platform::program_file(QStringLiteral("05.bmp")));
    QWidget::setVisible(visible);
}

void TAttribute::closeEvent(QCloseEvent* e)
{
    // Closing drops the module target, so a later knob-only opening cannot recolour or repicture
    // the module's rows.
    target_module = 0;
    has_target_module = false;
    QWidget::closeEvent(e);
}

// ---- pictures -----------------------------------------------------------------------------------------

void TAttribute::RzListBox1Click()
{
    const QListWidgetItem* item = RzListBox1->currentItem();
    if (!item)
        return;
    // The item text is the picture's path.
    selected_picture = item->text();
    show_preview(selected_picture);
}

void TAttribute::AddButtonClick()
{
    // An installed choose_picture_file callback takes precedence over the platform file dialog.
    const QString path = choose_picture_file
                             ? choose_picture_file()
                             : platform::choose_file(platform::FileChoice::open, this, QString(),
                                                     QStringLiteral("Bitmaps (*.bmp);;All (*)"));
    // The document keeps the path's bytes: a longer one than it holds is refused.
    if (path.isEmpty()
        || !accept_path_entry(this, QStringLiteral("Error"), QStringLiteral("The picture's path"), path, kMaxPanelText))
        return;
    // The list widget and picture_list are appended together so their indices stay aligned;
    // SETButtonClick and DeleteButtonClick use the list row as the picture number.
    RzListBox1->addItem(path);
    if (registry_)
        registry_->context().picture_list.append(path);
    show_preview(path);
}

void TAttribute::apply_picture_to_knob(TBMPKnob* knob, int n)
{
    if (!registry_)
        return;
    // The knob gets a copy of the whole picture list; only rows whose built main control is this
    // knob are renamed "P<n>".
    knob->picture_index = n;
    knob->picture_list = registry_->context().picture_list;
    for (int r = 0; r < static_cast<int>(registry_->context().parameter_table.size()); ++r)
        if (registry_->built_main_control(r) == knob)
            registry_->context().row(r)->name = numbered('P', n);
    knob->update();
}

void TAttribute::SETButtonClick()
{
    const int n = RzListBox1->currentRow();
    if (n < 0 || !registry_)
        return;
    if (target_knob) {
        apply_picture_to_knob(target_knob, n);
        // Cleared so a later Apply without reopening does not touch this knob again.
        target_knob = nullptr;
    }
    if (has_target_module) {
        DesignContext& ctx = registry_->context();
        for (int r = 0; r < static_cast<int>(ctx.parameter_table.size()); ++r) {
            parameterlist& row = *ctx.row(r);
            if (row.module_id != target_module)
                continue;
            // Knobs of the module get the picture; rows with no main control only have their name
            // changed, and only when it already names a picture.
            QWidget* main = registry_->main_control(r);
            if (auto* knob = qobject_cast<TBMPKnob*>(main))
                apply_picture_to_knob(knob, n);
            else if (!main && row.name.startsWith('P'))
                row.name = numbered('P', n);
        }
    }
    // close() runs closeEvent, which drops the module target.
    close();
}

void TAttribute::DeleteButtonClick()
{
    const int n = RzListBox1->currentRow();
    if (n < 0 || !registry_)
        return;
    DesignContext& ctx = registry_->context();
    const int rows = static_cast<int>(ctx.parameter_table.size());
    // Entry 0 is the default face every knob falls back to: it always counts as in use.
    bool in_use = n == 0;
    for (int r = 0; r < rows && !in_use; ++r)
        in_use = !registry_->main_control_class(r).isEmpty() && ctx.row(r)->name == numbered('P', n);
    if (in_use) {
        platform::message_box(QString(), QStringLiteral("Cannot delete-----image is in use"), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        return;
    }
    // Guards against a list row beyond picture_list.
    if (n < ctx.picture_list.size())
        ctx.picture_list.removeAt(n);
    // The pictures after the deleted one move up: rows and knobs that name them follow, so
    // every knob keeps the face it showed.
    for (int r = 0; r < rows; ++r) {
        parameterlist& row = *ctx.row(r);
        const int m = picture_number(row.name);
        // Deleting picture 2 turns "P5" into "P4" and leaves "P1" alone; "P2" cannot occur here
        // because the in-use check stopped that case.
        if (m > n)
            row.name = numbered('P', m - 1);
        if (auto* knob = qobject_cast<TBMPKnob*>(registry_->built_main_control(r))) {
            if (knob->picture_index > n)
                --knob->picture_index;
            knob->picture_list = ctx.picture_list;
            knob->update();
        }
    }
    // takeItem hands the item over, so it is deleted here; removing it keeps the list aligned with
    // picture_list.
    delete RzListBox1->takeItem(n);
    selected_picture.clear();
}

// ---- colours ------------------------------------------------------------------------------------------

void TAttribute::SCh_ColorBoxChange() { button_color = combo_colour(SCh_ColorBox); }
void TAttribute::Bar_ColorBoxChange() { bar_color = combo_colour(Bar_ColorBox); }
// Groups count from 1: the first entry gives 1.
void TAttribute::BrixComboBox1Change() { button_group = BrixComboBox1->currentIndex() + 1; }
void TAttribute::BarComboChange() { bar_group = BarCombo->currentIndex() + 1; }

void TAttribute::SCheckButtonClick()
{
    if (has_target_module && registry_) {
        DesignContext& ctx = registry_->context();
        for (int r = 0; r < static_cast<int>(ctx.parameter_table.size()); ++r) {
            parameterlist& row = *ctx.row(r);
            if (row.module_id != target_module)
                continue;
            QWidget* main = registry_->main_control(r);
            if (auto* b = qobject_cast<TSCheckButton*>(main)) {
                if (kControlColourGroup != button_group)
                    continue;
                // The colour is set before init_back_bmps so the button's background pictures are
                // built in the new colour.
                b->SetColor(colour_of(button_color));
                b->init_back_bmps();
                b->update();
                row.name = numbered('C', button_group);
                // The row stores the number of the colour the button reports after SetColor, not
                // button_color directly.
                row.colour = static_cast<int32_t>(colour_number(b->Color()));
            } else if (!main && row.name.startsWith('C') && second_digit(row.name) == button_group) {
                // Rows without a main control are matched by a name such as "C1" whose second
                // character is the group; they take the chosen colour number.
                row.colour = static_cast<int32_t>(button_color);
            }
        }
    }
    close();
}

void TAttribute::BarButtonClick()
{
    if (has_target_module && registry_) {
        DesignContext& ctx = registry_->context();
        for (int r = 0; r < static_cast<int>(ctx.parameter_table.size()); ++r) {
            parameterlist& row = *ctx.row(r);
            if (row.module_id != target_module)
                continue;
            QWidget* main = registry_->main_control(r);
            if (qobject_cast<TDovirivBar*>(main)) {
                // Bars matching the group only get their name "B<group>"; their colour is not
                // changed here.
                if (kControlColourGroup == bar_group)
                    row.name = numbered('B', bar_group);
            } else if (!main && row.name.startsWith('B') && second_digit(row.name) == bar_group) {
                // Rows without a main control whose name is "B<group>" take the chosen bar colour
                // number.
                row.colour = static_cast<int32_t>(bar_color);
            }
        }
    }
    close();
}
