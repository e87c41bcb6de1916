// The Monitor window (TImageForm): the user-made control panel.
#include "designer/image_form.h"

#include "admin/ath_state.h"
#include "comm/ui/port_combo.h"
#include "controls/control_registry.h"
#include "controls/simple_controls.h"
#include "controls/canvas_rules.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/cached_scroll_bar.h"
#include "designer/group_windows.h"
#include "designer/mirror_builder.h"
#include "designer/module_window_display.h"
#include "dsp/display_list.h"
#include "designer/panel/panel_session.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Design size of the window.
constexpr int kFormWidth = 638;
constexpr int kFormHeight = 473;

} // namespace

// ---- the panel area ------------------------------------------------------------------------------

PanelCanvas::PanelCanvas(TImageForm* form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("PanelCanvas"));
    // Mouse tracking makes moves reach mouseMoveEvent even with no button held, so the panel
    // widgets see hover moves, which arrive with Qt::NoButton as their button.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt skips erasing the background before paintEvent; the paint call is handed clBtnFace as its
    // background colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelCanvas::paintEvent(QPaintEvent* e)
{
    // Only the part to repaint (the panel may be far larger than what shows).
    QPainter p(this);
    // The canvas is the scroll area's widget and can be larger than the viewport, so e->rect() is
    // in canvas coordinates and covers only the exposed part.
    form_->widgets_.paint(p, e->rect(), canvas::clBtnFace);
}

void PanelCanvas::mousePressEvent(QMouseEvent* e)
{
    // Every mouse event goes to widgets_ tagged with its event type, so one entry point handles
    // press, move and release.
    form_->widgets_.mouse(QEvent::MouseButtonPress, e->button(), e->position().toPoint());
}

void PanelCanvas::mouseMoveEvent(QMouseEvent* e)
{
    form_->widgets_.mouse(QEvent::MouseMove, e->button(), e->position().toPoint());
}

void PanelCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    form_->widgets_.mouse(QEvent::MouseButtonRelease, e->button(), e->position().toPoint());
}

// The double click comes before the second press, as the window system reports them.
void PanelCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    form_->widgets_.double_click();
    // Qt sends the double click in place of the second press, so a press is forwarded too; without
    // it the release that follows would reach widgets_ with no matching press.
    form_->widgets_.mouse(QEvent::MouseButtonPress, e->button(), e->position().toPoint());
}

void PanelCanvas::contextMenuEvent(QContextMenuEvent* e)
{
    // Global screen coordinates, at which the chosen popup menu opens.
    form_->canvas_context_menu(e->globalPos());
}

// ---- the window --------------------------------------------------------------------------------

TImageForm::TImageForm(PanelSession& session, LaidOutLabels& texts, QWidget* parent)
    : QWidget(parent, Qt::Window), choose_picture_file(widgets_.choose_picture_file), session_(session),
      measure_(texts), editor_(panel_kind::monitor, session, measure_), widgets_(*this, editor_, session, texts)
{
    setObjectName(QStringLiteral("ImageForm"));
    setWindowTitle(QStringLiteral("Monitor window"));
    // Starts at the design size, 638 by 473; after that the user may resize it.
    resize(kFormWidth, kFormHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // build_tool_bar creates CoolBar1, so it must run before CoolBar1 is added to the layout.
    build_tool_bar();
    layout->addWidget(CoolBar1);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PanelScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size sync_canvas_size gives it instead of being stretched to the
    // viewport; scroll bars appear when it grows past the viewport.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBar(new CachedScrollBar(Qt::Horizontal));
    scroll_->setVerticalScrollBar(new CachedScrollBar(Qt::Vertical));
    // Any viewport area the canvas does not cover shows the same face colour as the panel.
    QPalette pal = scroll_->viewport()->palette();
    pal.setColor(QPalette::Window, canvas::clBtnFace);
    scroll_->viewport()->setPalette(pal);
    // Made without a parent; setWidget then reparents it into the scroll area, which owns it from
    // then on.
    canvas_ = new PanelCanvas(this, nullptr);
    scroll_->setWidget(canvas_);
    layout->addWidget(scroll_, 1);
    build_popups();
    // widgets_ places its controls on this canvas, so the canvas must exist before the first sync
    // below.
    widgets_.set_surface(canvas_);
    // After each sync of the widgets, the menu checks and the canvas size follow the editor again.
    widgets_.after_sync = [this] { sync_window(); };
    widgets_.paste = [this] { Paste1Click(); };
    widgets_.group_dialog = [this] { emit group_dialog_requested(); };
    // Built after the callbacks above are set, because GroupWindows works with this window and its
    // widgets_.
    groups_ = std::make_unique<GroupWindows>(session, *this, widgets_);
    // First sync, so the panel and menus match the session before the window is shown.
    sync();
}

TImageForm::~TImageForm()
{
    // The group windows go while the buttons on this window still exist.
    groups_.reset();
    // Cleared so that nothing in widgets_ calls back into sync_window, which reads scroll_ and
    // canvas_, once they are gone.
    widgets_.after_sync = nullptr;
    // The surface is detached before scroll_ is deleted, because deleting scroll_ also deletes the
    // canvas it holds.
    widgets_.set_surface(nullptr);
    delete scroll_;
    // Nulled so that refresh_image and sync_canvas_size return early if they are reached during
    // the rest of the teardown.
    scroll_ = nullptr;
    canvas_ = nullptr;
}

void TImageForm::set_shell_objects(const shell_objects_s& objects)
{
    objects_ = objects;
    widgets_.set_shell_objects(objects);
    groups_->set_shell_objects(objects);
    // The old connections are dropped first, so a repeated call never leaves two handlers on the
    // same context signal.
    QObject::disconnect(slot_shown_);
    QObject::disconnect(slot_file_shown_);
    // Without a design context, the preset combo and the file label keep whatever they show.
    if (DesignContext* ctx = objects_.context) {
        // The preset combo and the file label show the current slot and its file.
        const auto show_slot = [this, ctx](int slot) {
            select_preset(slot);
            show_file_name(ctx->preset_slot_file(slot));
        };
        // With this window as the receiver, the connection ends when either object is destroyed.
        slot_shown_ = connect(ctx, &DesignContext::current_preset_slot_changed, this, show_slot);
        slot_file_shown_ = connect(ctx, &DesignContext::preset_slot_changed, this, [this, ctx](int slot) {
            // Only a file change on the current slot reaches the label; for example, a new file in
            // slot 2 while slot 0 is current changes nothing.
            if (slot == ctx->current_preset_slot())
                show_file_name(ctx->preset_slot_file(slot));
        });
        // The signals report only later changes, so the current slot is shown once now.
        show_slot(ctx->current_preset_slot());
    }
}

void TImageForm::build_tool_bar()
{
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* bands = new QVBoxLayout(CoolBar1);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    // Each band is a QToolBar stacked vertically in CoolBar1; the first band made ends up on top.
    auto band = [this, bands](const char* name) {
        auto* bar = new QToolBar(CoolBar1);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bands->addWidget(bar);
        return bar;
    };
    QToolBar* link_band = band("CoolBand1");
    QToolBar* preset_band = band("CoolBand2");
    // The button's text doubles as its tooltip.
    auto button = [](QToolBar* bar, const char* name, const char* text) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromLatin1(text));
        bar->addWidget(b);
        return b;
    };
    RzComboBox1 = new QComboBox(link_band);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->setEditable(true);
    RzComboBox1->setMinimumContentsLength(8);
    // The filter watches the combo only for focus-out, which becomes port_combo_left.
    RzComboBox1->installEventFilter(this);
    keep_port_choice_explicit(RzComboBox1);
    link_band->addWidget(RzComboBox1);
    RzToolbarButton1 = button(link_band, "RzToolbarButton1", "Scan machine");
    RzToolbarButton2 = button(link_band, "RzToolbarButton2", "Communication");
    RzToolbarButton3 = button(link_band, "RzToolbarButton3", "Save machine parameters");
    RzToolbarButton6 = button(link_band, "RzToolbarButton6", "Version Check");
    RzToolbarButton4 = button(preset_band, "RzToolbarButton4", "Freeze / unFreeze");
    RzLabel1 = new QLabel(QStringLiteral("Present number:"), preset_band);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    preset_band->addWidget(RzLabel1);
    RzCobx_preset = new QComboBox(preset_band);
    RzCobx_preset->setObjectName(QStringLiteral("RzCobx_preset"));
    // Item index equals preset slot: "Preset 1" is slot 0, so select_preset and
    // RzCobx_presetChange pass indexes straight through.
    RzCobx_preset->addItems({QStringLiteral("Preset 1"), QStringLiteral("Preset 2"), QStringLiteral("Preset 3")});
    RzCobx_preset->setCurrentIndex(0);
    preset_band->addWidget(RzCobx_preset);
    RzLabel2 = new QLabel(QStringLiteral("File name:"), preset_band);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    preset_band->addWidget(RzLabel2);
    RzGroupBox1 = new QGroupBox(preset_band);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* box = new QHBoxLayout(RzGroupBox1);
    box->setContentsMargins(4, 0, 4, 0);
    // Starts as "New", the same text show_file_name gives an empty path.
    M_lab_file_name = new QLabel(QStringLiteral("New"), RzGroupBox1);
    M_lab_file_name->setObjectName(QStringLiteral("M_lab_file_name"));
    M_lab_file_name->setMinimumWidth(120);
    box->addWidget(M_lab_file_name);
    preset_band->addWidget(RzGroupBox1);
    RzToolbarButton5 = button(preset_band, "RzToolbarButton5", "Exit");

    connect(RzToolbarButton1, &QToolButton::clicked, this, &TImageForm::scan_machine_clicked);
    connect(RzToolbarButton2, &QToolButton::clicked, this, &TImageForm::communication_clicked);
    connect(RzToolbarButton3, &QToolButton::clicked, this, &TImageForm::save_machine_parameters_clicked);
    connect(RzToolbarButton6, &QToolButton::clicked, this, &TImageForm::version_check_clicked);
    connect(RzToolbarButton4, &QToolButton::clicked, this, &TImageForm::freeze_clicked);
    connect(RzToolbarButton5, &QToolButton::clicked, this, &TImageForm::RzToolbarButton5Click);
    // activated fires only on a user's choice, not on setCurrentIndex, so select_preset never
    // triggers preset_chosen.
    connect(RzCobx_preset, &QComboBox::activated, this, &TImageForm::RzCobx_presetChange);
    connect(RzComboBox1, &QComboBox::activated, this, [this] {
        // An empty text chooses nothing, but the combo still gives up the focus below.
        if (!RzComboBox1->currentText().isEmpty())
            emit port_chosen(RzComboBox1->currentText());
        // Closed up, the combo box gives up the focus.
        RzComboBox1->setEnabled(false);
        RzComboBox1->setEnabled(true);
    });
}

void TImageForm::build_popups()
{
    auto item = [this](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Paste1 = item(PopupMenu1, "Paste1", "Paste");
    LoadPicture2 = item(PopupMenu1, "LoadPicture2", "LoadPicture");
    EditModel1 = item(PopupMenu1, "EditModel1", "EditMode");
    ControlMode = item(PopupMenu1, "ControlMode", "ControlMode");
    AddLabel1 = item(PopupMenu1, "AddLabel1", "AddLabel");
    Add_AreaBox = item(PopupMenu1, "Add_AreaBox", "Add Group");
    EditModel1->setCheckable(true);
    ControlMode->setCheckable(true);
    // Control mode starts checked; sync_window later sets both checks from the session's palette.
    ControlMode->setChecked(true);
    connect(Paste1, &QAction::triggered, this, &TImageForm::Paste1Click);
    connect(LoadPicture2, &QAction::triggered, this, &TImageForm::LoadPicture2Click);
    connect(EditModel1, &QAction::triggered, this, &TImageForm::EditModel1Click);
    connect(ControlMode, &QAction::triggered, this, &TImageForm::ControlModeClick);
    connect(AddLabel1, &QAction::triggered, this, &TImageForm::AddLabelClick);
    connect(Add_AreaBox, &QAction::triggered, this, &TImageForm::Add_AreaBoxClick);
    // Before the menu shows, PopupMenu1Popup decides whether Paste is enabled.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TImageForm::PopupMenu1Popup);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Delete1 = item(PopupMenu2, "Delete1", "Delete");
    Edit1 = item(PopupMenu2, "Edit1", "Edit");
    property1 = item(PopupMenu2, "property1", "property");
    connect(Delete1, &QAction::triggered, this, [this] {
        // The selections are deleted in the session, then sync brings the placed widgets in line
        // with what is left.
        session_.delete_selections();
        sync();
    });
    connect(Edit1, &QAction::triggered, this, &TImageForm::Edit1Click);
    connect(property1, &QAction::triggered, this, &TImageForm::property1Click);
}

// ---- the frame -----------------------------------------------------------------------------------

void TImageForm::set_operator_frame(bool on)
{
    // Stored before the early return, so closeEvent and changeEvent use the new value even when
    // the flags already match.
    operator_frame_ = on;
    // A title bar without buttons: the window manager is asked for neither minimise, maximise
    // nor close.
    if (windowFlags().testFlag(Qt::CustomizeWindowHint) == on)
        return;
    const bool shown = isVisible();
    // setWindowFlags hides a visible window, so a window that was shown is shown again below.
    setWindowFlags(on ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint : Qt::Window);
    if (shown)
        show();
}

void TImageForm::close_panel()
{
    // close() sends the close event synchronously, so closeEvent sees this flag set and lets the
    // operator frame close.
    closing_panel_ = true;
    close();
    closing_panel_ = false;
}

// ---- tool bar ------------------------------------------------------------------------------------

void TImageForm::show_file_name(const QString& path)
{
    M_lab_file_name->setText(path.isEmpty() ? QStringLiteral("New") : platform::file_name_part(path));
    // The label grows to fit a name longer than its 120-pixel minimum width.
    M_lab_file_name->adjustSize();
}

void TImageForm::select_preset(int slot)
{
    // An out-of-range slot is ignored; with the three presets, slot 3 or -1 leaves the combo as it
    // is.
    if (slot >= 0 && slot < RzCobx_preset->count())
        RzCobx_preset->setCurrentIndex(slot);
}

void TImageForm::RzCobx_presetChange(int index)
{
    // Index -1 comes from an empty selection; choosing the current slot again does nothing. For
    // example, with slot 1 current, picking "Preset 2" emits nothing. With no context, every index
    // of 0 or more is emitted.
    if (index < 0 || (objects_.context && index == objects_.context->current_preset_slot()))
        return;
    emit preset_chosen(index);
}

void TImageForm::RzToolbarButton5Click()
{
    // With no logged user, or rights other than kOperatorRights, the button does nothing.
    if (!user_ || user_->rights != kOperatorRights)
        return;
    const auto answer = platform::message_box(QStringLiteral("Exit"), QStringLiteral("Exit now?"),
                                              platform::MsgIcon::Question, platform::MsgButtons::YesNo, this);
    if (answer == platform::MsgAnswer::Yes)
        emit exit_confirmed();
}

void TImageForm::link_port_items(const QStringList& names)
{ set_port_combo_items(RzComboBox1, names); }

void TImageForm::link_port_chosen(const QString& port)
{ show_port_in_combo(RzComboBox1, port, true); }

// ---- popup items ---------------------------------------------------------------------------------

void TImageForm::PopupMenu1Popup()
{
    // Paste is enabled only when there is a design context and its control clipboard holds
    // something.
    Paste1->setEnabled(objects_.context && !objects_.context->control_clipboard.empty());
}

void TImageForm::ControlModeClick() { session_.set_control_mode(); }
void TImageForm::EditModel1Click() { session_.set_edit_mode(); }
// The editor works out the change; widgets_.apply carries its result onto the placed widgets.
void TImageForm::AddLabelClick() { widgets_.apply(editor_.add_label_click()); }
void TImageForm::LoadPicture2Click() { widgets_.apply(editor_.load_picture_click()); }
void TImageForm::Add_AreaBoxClick() { widgets_.apply(editor_.add_group_click()); }
void TImageForm::Edit1Click() { widgets_.apply(editor_.edit_label_click()); }

void TImageForm::property1Click()
{
    // With no label under the popup, no properties window is requested.
    if (const std::optional<int32_t> label = editor_.property_label())
        emit label_properties_requested(*label);
}

void TImageForm::widget_delete_click() { widgets_.delete_click(); }

void TImageForm::refresh_image()
{
    // canvas_ is null once the destructor has run.
    if (canvas_)
        canvas_->update();
}

// ---- events ----------------------------------------------------------------------------------------

void TImageForm::canvas_context_menu(const QPoint& global)
{
    // widgets_ is told first, and only then is the editor asked which popup applies.
    widgets_.menu_opening();
    // Over a label, PopupMenu2 (Delete, Edit, property) opens; anywhere else, PopupMenu1 opens
    // with Paste enabled or disabled first.
    if (editor_.popup() == panel_popup::label_menu) {
        PopupMenu2->popup(global);
    } else {
        PopupMenu1Popup();
        PopupMenu1->popup(global);
    }
}

bool TImageForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RzComboBox1 && e->type() == QEvent::FocusOut)
        emit port_combo_left();
    // Returning false means the event is never consumed, so the combo still handles its own focus
    // loss.
    return false;
}

void TImageForm::keyPressEvent(QKeyEvent* e)
{
    // widgets_ sees every key first; the base class then passes an unhandled key on to the parent.
    widgets_.key_press(e);
    QWidget::keyPressEvent(e);
}

void TImageForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    sync();
    // Only a show made by the program adds the display items; a spontaneous one, such as the
    // window system restoring the window, does not add them twice.
    if (!e->spontaneous())
        add_display_items();
}

void TImageForm::closeEvent(QCloseEvent* e)
{
    // The operator's only window does not go by its frame.
    if (operator_frame_ && !closing_panel_) {
        e->ignore();
        return;
    }
    // Only a visible window removes its display items, matching the add in showEvent.
    if (isVisible())
        del_display_items();
    if (objects_.menu)
        objects_.menu->remove_window_menu(this);
    QWidget::closeEvent(e);
}

void TImageForm::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // A spontaneous hide, such as a minimise, does not emit monitor_hidden, so the tool palette
    // stays.
    if (!e->spontaneous())
        emit monitor_hidden();
}

void TImageForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The operator's only window does not stay minimised: it comes back on the next turn.
    if (e->type() == QEvent::WindowStateChange && operator_frame_ && isMinimized())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because the state may have changed before the queued call runs.
                if (operator_frame_ && isMinimized())
                    setWindowState(windowState() & ~Qt::WindowMinimized);
            },
            Qt::QueuedConnection);
}

void TImageForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A new viewport size can change how large the canvas must be.
    sync_canvas_size();
}

// ---- keeping the widgets in line with the editor ---------------------------------------------------

void TImageForm::sync_window()
{
    // Exactly one of the two mode items is checked, following the session's palette.
    const bool edit = session_.palette().edit_mode();
    EditModel1->setChecked(edit);
    ControlMode->setChecked(!edit);
    sync_canvas_size();
}

// The panel is as large as the visible area, or larger to hold every item.
void TImageForm::sync_canvas_size()
{
    // Returns early before the canvas exists and after the destructor has cleared the pointers.
    if (!canvas_ || !scroll_)
        return;
    const QSize view = scroll_->viewport()->size();
    // The editor is told the visible size before the items are measured.
    editor_.set_window_size(view);
    // Starts at the viewport size and grows to the furthest right and bottom edge of any object,
    // picture or label. For example, with a 600 by 400 view and one object ending at right 900 and
    // bottom 300, the canvas becomes 900 by 400, so only a horizontal scroll bar appears.
    int right = view.width(), bottom = view.height();
    const PanelModel& model = editor_.model();
    for (const panel_object_s& o : model.objects()) {
        right = std::max(right, o.rect.right);
        bottom = std::max(bottom, o.rect.bottom);
    }
    for (const panel_picture_s& p : model.pictures()) {
        right = std::max(right, p.rect.right);
        bottom = std::max(bottom, p.rect.bottom);
    }
    for (const panel_label_s& l : model.labels()) {
        right = std::max(right, l.rect.right);
        bottom = std::max(bottom, l.rect.bottom);
    }
    // Resized only on a real change, which avoids a needless resize and repaint.
    if (canvas_->size() != QSize(right, bottom))
        canvas_->resize(right, bottom);
}

// ---- placed controls -----------------------------------------------------------------------------

std::vector<QWidget*> TImageForm::placed_controls() const { return widgets_.placed_controls(); }
QWidget* TImageForm::placed_control(panel_control_id id) const { return widgets_.placed_control(id); }
panel_control_id TImageForm::control_id(const QWidget* placed) const { return widgets_.control_id(placed); }
TBrixEdit* TImageForm::label_edit(int32_t label) const { return widgets_.label_edit(label); }
void TImageForm::delete_widget(QWidget* placed) { widgets_.delete_widget(placed); }

void TImageForm::fader_orientation_click(QWidget* control, const QByteArray& item_name)
{
    // Faders and level meters share this handler; ledbar_orientation_click forwards here.
    widgets_.orientation_click(control, item_name);
}

void TImageForm::set_panel_menus_mode(int mode)
{
    // Mode 1 hides every item of both popup menus; any other mode, such as 0 or 2, shows them.
    const bool show = mode != 1;
    for (QMenu* menu : {PopupMenu1, PopupMenu2})
        for (QAction* a : menu->actions())
            a->setVisible(show);
    // The group windows follow the same mode.
    groups_->set_panel_menus_mode(mode);
    // Without the shell's controls object, the placed controls' own menus are left as they are.
    if (!objects_.controls)
        return;
    for (QWidget* control : widgets_.bound_controls())
        objects_.controls->set_widget_menus_mode(control, 2, mode);
}
