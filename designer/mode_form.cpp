// The tool palette of the panel windows (TModeForm, "Tool").
#include "designer/mode_form.h"

#include "core/ui/window_menu.h"
#include "designer/panel/panel_session.h"
#include "designer/panel/panel_zoom.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The palette is a separate window that stays above the others; every control forwards to the
// session held by reference, so the session must outlive the window.
TModeForm::TModeForm(panel_session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), session_(session)
{
    setObjectName(QStringLiteral("ModeForm"));
    setWindowTitle(QStringLiteral("Tool"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    mode_GroupBox = new QGroupBox(QStringLiteral("Mode"), this);
    mode_GroupBox->setObjectName(QStringLiteral("mode_GroupBox"));
    mode_GroupBox->setToolTip(QStringLiteral("All form operate  mode"));
    auto* mode = new QGridLayout(mode_GroupBox);
    mode->setContentsMargins(4, 4, 4, 4);
    Edit_Radio = new QRadioButton(QStringLiteral("Edit"), mode_GroupBox);
    Edit_Radio->setObjectName(QStringLiteral("Edit_Radio"));
    Control_Radio = new QRadioButton(QStringLiteral("Control"), mode_GroupBox);
    Control_Radio->setObjectName(QStringLiteral("Control_Radio"));
    // Control is checked only until refresh() at the end of the constructor sets both radios from
    // the session's mode.
    Control_Radio->setChecked(true);
    mode->addWidget(Edit_Radio, 0, 0);
    mode->addWidget(Control_Radio, 0, 1);
    layout->addWidget(mode_GroupBox);

    RzGroupBox1 = new QGroupBox(QStringLiteral("Image size"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* size = new QGridLayout(RzGroupBox1);
    size->setContentsMargins(4, 4, 4, 4);
    size->setSpacing(2);
    auto zoom_button = [this](const char* name, const char* text) {
        auto* b = new QToolButton(RzGroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    RzToolbarButton2 = zoom_button("RzToolbarButton2", "Reduce");
    RzToolbarButton1 = zoom_button("RzToolbarButton1", "Magnify");
    RzToolbarButton3 = zoom_button("RzToolbarButton3", "Full screen");
    RzToolbarButton4 = zoom_button("RzToolbarButton4", "Original Size");
    ComboBox1 = new QComboBox(RzGroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("Image Size"));
    for (const char* item : kZoomItems)
        ComboBox1->addItem(QString::fromLatin1(item));
    // 100% is only a starting choice; refresh() below replaces it with the session's combo text
    // when that text is one of the items.
    ComboBox1->setCurrentText(QStringLiteral("100%"));
    Button1 = new QPushButton(QStringLiteral("TreeView"), RzGroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // One column keeps the palette narrow enough to stand beside the Monitor window.
    int line = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{RzToolbarButton2, RzToolbarButton1, RzToolbarButton3,
                                                      RzToolbarButton4, ComboBox1, Button1})
        size->addWidget(w, line++, 0);
    layout->addWidget(RzGroupBox1);

    auto tool = [this, layout](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromLatin1(text));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(b);
        return b;
    };
    Shap_But = tool("Shap_But", "Select element");
    Image_Move = tool("Image_Move", "Select picture");
    Imag_But = tool("Imag_But", "Load picture");
    Lab_But = tool("Lab_But", "Add label");
    Group_But = tool("Group_But", "Add Group Button");
    Del_But = tool("Del_But", "Delete Object");
    // Btn_size is made like the tools but hidden and given no click handler, so it never reaches
    // the session.
    Btn_size = tool("Btn_size", "");
    Btn_size->hide();
    layout->addStretch(1);

    connect(Edit_Radio, &QRadioButton::clicked, this, &TModeForm::Edit_RadioClick);
    connect(Control_Radio, &QRadioButton::clicked, this, &TModeForm::Control_RadioClick);
    // Each of the five tools forwards its own panel_tool; Del_But is connected apart because it
    // calls delete_click rather than click_tool.
    for (panel_tool t : {panel_tool::select, panel_tool::move_picture, panel_tool::load_picture, panel_tool::add_label,
                         panel_tool::add_group})
        connect(tool_button(t), &QToolButton::clicked, this, [this, t] { tool_click(t); });
    connect(Del_But, &QToolButton::clicked, this, &TModeForm::Del_ButClick);
    // Btn_size only goes down and up.
    connect(Button1, &QPushButton::clicked, this, &TModeForm::Button1Click);
    connect(RzToolbarButton1, &QToolButton::clicked, this, &TModeForm::RzToolbarButton1Click);
    connect(RzToolbarButton2, &QToolButton::clicked, this, &TModeForm::RzToolbarButton2Click);
    connect(RzToolbarButton3, &QToolButton::clicked, this, &TModeForm::RzToolbarButton3Click);
    connect(RzToolbarButton4, &QToolButton::clicked, this, &TModeForm::RzToolbarButton4Click);
    // activated fires only on a user's choice, not on the setCurrentIndex in refresh(), so showing
    // the session's size never comes back as a new choice.
    connect(ComboBox1, &QComboBox::activated, this, &TModeForm::ComboBox1Change);
    // The session calls this when its palette state changes; the destructor clears it so the
    // session never calls into a freed window.
    session_.palette_changed = [this] { refresh(); };
    refresh();
    resize(sizeHint());
}

TModeForm::~TModeForm() { session_.palette_changed = nullptr; }

// Only the five tools with buttons map to one; none gives null, which refresh() never meets
// because it loops over the five only.
QToolButton* TModeForm::tool_button(panel_tool tool) const
{
    switch (tool) {
    case panel_tool::select: return Shap_But;
    case panel_tool::move_picture: return Image_Move;
    case panel_tool::load_picture: return Imag_But;
    case panel_tool::add_label: return Lab_But;
    case panel_tool::add_group: return Group_But;
    case panel_tool::none: break;
    }
    return nullptr;
}

void TModeForm::Edit_RadioClick() { session_.set_edit_mode(); }
void TModeForm::Control_RadioClick() { session_.set_control_mode(); }
void TModeForm::tool_click(panel_tool tool) { session_.click_tool(tool); }
void TModeForm::Del_ButClick() { session_.delete_click(); }
void TModeForm::Button1Click() { emit tree_view_requested(); }
void TModeForm::RzToolbarButton1Click() { session_.magnify(); }
void TModeForm::RzToolbarButton2Click() { session_.reduce(); }
void TModeForm::RzToolbarButton3Click() { session_.full_screen(); }
void TModeForm::RzToolbarButton4Click() { session_.original_size(); }

void TModeForm::ComboBox1Change(int index)
{
    // A negative index means no item, so nothing is sent; otherwise the item's text, such as
    // "100%", goes to the session as the chosen size.
    if (index >= 0)
        session_.choose_percent(ComboBox1->itemText(index));
}

void TModeForm::refresh()
{
    // Both radios are set from one flag, so exactly one is checked; a tool button is down only
    // when it is the session's tool, which leaves all five up for none.
    const tool_palette_state& p = session_.palette();
    Edit_Radio->setChecked(p.edit_mode());
    Control_Radio->setChecked(!p.edit_mode());
    for (panel_tool t : {panel_tool::select, panel_tool::move_picture, panel_tool::load_picture, panel_tool::add_label,
                         panel_tool::add_group})
        tool_button(t)->setChecked(p.tool() == t);
    Del_But->setChecked(p.delete_down());
    // The combo changes only when its text differs, and a text matching no item leaves the current
    // choice showing rather than clearing it.
    if (ComboBox1->currentText() != p.combo_text()) {
        const int i = ComboBox1->findText(p.combo_text());
        if (i >= 0)
            ComboBox1->setCurrentIndex(i);
    }
}

void TModeForm::showEvent(QShowEvent* e)
{
    // The base handler runs first so the window is shown and has a frame before it is pulled back
    // onto its screen.
    QWidget::showEvent(e);
    keep_on_screen();
}

void TModeForm::closeEvent(QCloseEvent* e)
{
    // With no Window menu set, closing only closes; with one, the palette leaves its list first.
    if (menu_)
        menu_->remove_window_menu(this);
    QWidget::closeEvent(e);
}

void TModeForm::keep_on_screen()
{
    // A window not yet on a screen uses the primary one; with no screen at all the position stays
    // as it is.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    // For an area from 0 to 1919 and a 300-wide frame at 1800, the upper bound is 1620, so x
    // becomes 1620. For a frame wider than the area, max keeps the bound at least area.left, as
    // std::clamp needs, and pins the window to the left edge.
    const int x = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1));
    const int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1));
    // move() runs only when a coordinate changed, so a window already inside its area is never
    // repositioned.
    if (x != frame.left() || y != frame.top())
        move(x, y);
}
