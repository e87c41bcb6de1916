#include "designer/image_form.h"

#include "admin/ath_state.h"
#include "comm/ui/port_combo.h"
#include "controls/control_registry.h"
#include "controls/simple_controls.h"
#include "controls/vcl_canvas.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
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
// Rights word of the operator: the only user "Exit" closes the program for.
constexpr int32_t kOperatorRights = 138;
constexpr int kLabelEditFont = 8;

Qt::CursorShape cursor_shape(panel_cursor c)
{
    switch (c) {
    case panel_cursor::size_nwse: return Qt::SizeFDiagCursor;
    case panel_cursor::size_we: return Qt::SizeHorCursor;
    case panel_cursor::size_nesw: return Qt::SizeBDiagCursor;
    case panel_cursor::size_ns: return Qt::SizeVerCursor;
    case panel_cursor::arrow: break;
    }
    return Qt::ArrowCursor;
}

panel_button button_of(Qt::MouseButton b)
{
    if (b == Qt::RightButton)
        return panel_button::right;
    if (b == Qt::MiddleButton)
        return panel_button::middle;
    return panel_button::left;
}

// A widget into which text is typed: the keys of the window leave it alone.
bool is_text_box(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

} // namespace

// ---- the panel area ------------------------------------------------------------------------------

PanelCanvas::PanelCanvas(TImageForm* form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("PanelCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_panel(p, rect(), vcl::clBtnFace, form_->editor_.paint_ops(), form_->editor_.model(), form_->bitmaps_);
}

void PanelCanvas::mousePressEvent(QMouseEvent* e)
{
    form_->canvas_mouse(QEvent::MouseButtonPress, e->button(), e->position().toPoint());
}

void PanelCanvas::mouseMoveEvent(QMouseEvent* e)
{
    form_->canvas_mouse(QEvent::MouseMove, e->button(), e->position().toPoint());
}

void PanelCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    form_->canvas_mouse(QEvent::MouseButtonRelease, e->button(), e->position().toPoint());
}

// The double click comes before the second press, as the window system reports them.
void PanelCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    form_->canvas_double_click();
    form_->canvas_mouse(QEvent::MouseButtonPress, e->button(), e->position().toPoint());
}

void PanelCanvas::contextMenuEvent(QContextMenuEvent* e)
{
    form_->canvas_context_menu(e->globalPos());
}

// ---- the window --------------------------------------------------------------------------------

TImageForm::TImageForm(panel_session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), editor_(panel_kind::monitor, session, measure_)
{
    setObjectName(QStringLiteral("ImageForm"));
    setWindowTitle(QStringLiteral("Monitor window"));
    resize(kFormWidth, kFormHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_tool_bar();
    layout->addWidget(CoolBar1);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PanelScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    QPalette pal = scroll_->viewport()->palette();
    pal.setColor(QPalette::Window, vcl::clBtnFace);
    scroll_->viewport()->setPalette(pal);
    canvas_ = new PanelCanvas(this, nullptr);
    scroll_->setWidget(canvas_);
    layout->addWidget(scroll_, 1);
    build_popups();
    editor_.changed = [this] { sync(); };
    editor_.controls_deleted = [this](const std::vector<panel_control_id>& ids) { controls_deleted(ids); };
    sync();
}

TImageForm::~TImageForm()
{
    QObject::disconnect(rows_moved_);
    editor_.changed = nullptr;
    editor_.controls_deleted = nullptr;
    // The placed controls go while the window's records of them still exist.
    for (const placed_s& p : placed_)
        QObject::disconnect(p.widget, &QObject::destroyed, this, nullptr);
    placed_.clear();
    delete scroll_;
    scroll_ = nullptr;
    canvas_ = nullptr;
}

void TImageForm::set_shell_objects(const shell_objects_s& objects)
{
    objects_ = objects;
    QObject::disconnect(rows_moved_);
    if (objects_.context) {
        // The group levels held for later follow the rows: members of removed rows go.
        rows_moved_ = connect(objects_.context, &DesignContext::rows_moved, this, [this](const row_map& map) {
            for (auto& level : levels_)
                for (group_button_record_s& b : level)
                    std::erase_if(b.members, [&](member_record_s& m) {
                        if (!m.control.has_row())
                            return false;
                        m.control.row = map(m.control.row);
                        return m.control.row < 0;
                    });
        });
    }
}

void TImageForm::build_tool_bar()
{
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* bands = new QVBoxLayout(CoolBar1);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    auto band = [this, bands](const char* name) {
        auto* bar = new QToolBar(CoolBar1);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bands->addWidget(bar);
        return bar;
    };
    QToolBar* link_band = band("CoolBand1");
    QToolBar* preset_band = band("CoolBand2");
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
    RzComboBox1->installEventFilter(this);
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
    connect(RzCobx_preset, &QComboBox::activated, this, &TImageForm::RzCobx_presetChange);
    connect(RzComboBox1, &QComboBox::activated, this, [this] {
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
    ControlMode->setChecked(true);
    connect(Paste1, &QAction::triggered, this, &TImageForm::Paste1Click);
    connect(LoadPicture2, &QAction::triggered, this, &TImageForm::LoadPicture2Click);
    connect(EditModel1, &QAction::triggered, this, &TImageForm::EditModel1Click);
    connect(ControlMode, &QAction::triggered, this, &TImageForm::ControlModeClick);
    connect(AddLabel1, &QAction::triggered, this, &TImageForm::AddLabelClick);
    connect(Add_AreaBox, &QAction::triggered, this, &TImageForm::Add_AreaBoxClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TImageForm::PopupMenu1Popup);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Delete1 = item(PopupMenu2, "Delete1", "Delete");
    Edit1 = item(PopupMenu2, "Edit1", "Edit");
    property1 = item(PopupMenu2, "property1", "property");
    connect(Delete1, &QAction::triggered, this, [this] {
        session_.delete_selections();
        sync();
    });
    connect(Edit1, &QAction::triggered, this, &TImageForm::Edit1Click);
    connect(property1, &QAction::triggered, this, &TImageForm::property1Click);
}

// ---- tool bar ------------------------------------------------------------------------------------

void TImageForm::show_file_name(const QString& path)
{
    M_lab_file_name->setText(path.isEmpty() ? QStringLiteral("New") : platform::file_name_part(path));
    M_lab_file_name->adjustSize();
}

void TImageForm::select_preset(int slot)
{
    if (slot >= 0 && slot < RzCobx_preset->count())
        RzCobx_preset->setCurrentIndex(slot);
}

void TImageForm::RzCobx_presetChange(int index)
{
    if (index < 0 || (objects_.context && index == objects_.context->current_preset_slot))
        return;
    emit preset_chosen(index);
}

void TImageForm::RzToolbarButton5Click()
{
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
    Paste1->setEnabled(objects_.context && !objects_.context->control_clipboard.empty());
}

void TImageForm::ControlModeClick() { session_.set_control_mode(); }
void TImageForm::EditModel1Click() { session_.set_edit_mode(); }
void TImageForm::AddLabelClick() { apply(editor_.add_label_click()); }
void TImageForm::LoadPicture2Click() { apply(editor_.load_picture_click()); }
void TImageForm::Add_AreaBoxClick() { apply(editor_.add_group_click()); }
void TImageForm::Edit1Click() { apply(editor_.edit_label_click()); }

void TImageForm::property1Click()
{
    if (const std::optional<int32_t> label = editor_.property_label())
        emit label_properties_requested(*label);
}

void TImageForm::widget_delete_click() { apply(editor_.control_delete_click()); }

void TImageForm::refresh_image()
{
    if (canvas_)
        canvas_->update();
}

// ---- events ----------------------------------------------------------------------------------------

void TImageForm::canvas_mouse(QEvent::Type type, Qt::MouseButton button, QPoint p)
{
    if (type == QEvent::MouseButtonPress)
        apply(editor_.mouse_down(button_of(button), p));
    else if (type == QEvent::MouseMove)
        apply(editor_.mouse_move(p));
    else if (type == QEvent::MouseButtonRelease)
        apply(editor_.mouse_up(button_of(button), p));
}

void TImageForm::canvas_double_click() { apply(editor_.double_click()); }

void TImageForm::canvas_context_menu(const QPoint& global)
{
    if (editor_.popup() == panel_popup::label_menu) {
        PopupMenu2->popup(global);
    } else {
        PopupMenu1Popup();
        PopupMenu1->popup(global);
    }
}

bool TImageForm::control_mouse(panel_control_id id, QEvent::Type type, QPoint local)
{
    if (type == QEvent::MouseButtonPress) {
        if (session_.palette().edit_mode())
            canvas_->setFocus(Qt::MouseFocusReason);
        apply(editor_.control_mouse_down(id, local));
    } else if (type == QEvent::MouseMove) {
        apply(editor_.control_mouse_move(id, local));
    } else if (type == QEvent::MouseButtonRelease) {
        apply(editor_.control_mouse_up(id));
    }
    return false;
}

bool TImageForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RzComboBox1) {
        if (e->type() == QEvent::FocusOut)
            emit port_combo_left();
        return false;
    }
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
        return false;
    for (const placed_s& p : placed_) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QEvent::Type type = t == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : t;
        if (watched == p.widget)
            return control_mouse(p.id, type, me->position().toPoint());
        if (watched == p.control && p.control != p.widget) {
            // A combo box on its panel: in edit mode a press on it selects and drags the panel
            // (a disabled combo box passes its presses to the panel itself).
            auto* inner = static_cast<QWidget*>(watched);
            if (!session_.palette().edit_mode() || !inner->isEnabled())
                return false;
            control_mouse(p.id, type, inner->mapTo(p.widget, me->position().toPoint()));
            return true;
        }
    }
    return false;
}

void TImageForm::keyPressEvent(QKeyEvent* e)
{
    panel_key key = panel_key::other;
    if (e->key() == Qt::Key_Delete)
        key = panel_key::delete_key;
    else if (e->key() == Qt::Key_C)
        key = panel_key::c;
    else if (e->key() == Qt::Key_V)
        key = panel_key::v;
    QWidget* focus = QApplication::focusWidget();
    editor_.set_text_focus(focus && isAncestorOf(focus) && is_text_box(focus));
    apply(editor_.key_down(key));
    QWidget::keyPressEvent(e);
}

void TImageForm::apply(const panel_response& r)
{
    if (r.lock_message)
        platform::message_box(QStringLiteral("Error"), QString::fromLatin1(kMonitorLockText), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
    if (!r.copy.empty() && objects_.context && objects_.controls) {
        for (panel_control_id id : r.copy)
            if (QWidget* w = placed_control(id))
                objects_.context->control_clipboard.push_back(
                    CopyObject{objects_.controls->widget_param_index(w), mirror_class(w)});
    }
    sync();
    if (r.paste)
        Paste1Click();
    if (r.open_group_dialog)
        emit group_dialog_requested();
    if (r.open_picture_dialog)
        open_picture_dialog();
    if (r.focus_label)
        if (TBrixEdit* edit = label_edit(r.focus_label))
            edit->setFocus(Qt::OtherFocusReason);
}

void TImageForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    sync();
    if (!e->spontaneous())
        add_display_items();
}

void TImageForm::closeEvent(QCloseEvent* e)
{
    if (isVisible())
        del_display_items();
    if (objects_.menu)
        objects_.menu->remove_window_menu(this);
    QWidget::closeEvent(e);
}

void TImageForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    sync_canvas_size();
}

// ---- keeping the widgets in line with the editor ---------------------------------------------------

void TImageForm::sync()
{
    if (!canvas_)
        return;
    const panel_model& model = editor_.model();
    for (const placed_s& p : placed_) {
        const panel_object_s* o = model.object(p.id);
        if (!o)
            continue;
        const rect_s r = model.object_client_rect(*o);
        if (p.widget->pos() != QPoint(r.left, r.top))
            p.widget->move(r.left, r.top);
        if (o->role == panel_control_role::combo_panel && p.control)
            p.control->setEnabled(!model.combo_disabled(p.id));
    }
    sync_labels();
    if (!editor_.caption().isEmpty() && windowTitle() != editor_.caption())
        setWindowTitle(editor_.caption());
    const bool edit = session_.palette().edit_mode();
    EditModel1->setChecked(edit);
    ControlMode->setChecked(!edit);
    canvas_->setCursor(cursor_shape(editor_.cursor()));
    bitmaps_.prune(model);
    sync_canvas_size();
    canvas_->update();
}

void TImageForm::sync_labels()
{
    const panel_model& model = editor_.model();
    for (auto it = edits_.begin(); it != edits_.end();) {
        if (!model.label(it->first)) {
            it->second->hide();
            it->second->deleteLater();
            it = edits_.erase(it);
        } else {
            ++it;
        }
    }
    for (const panel_label_s& l : model.labels()) {
        TBrixEdit* edit = label_edit(l.id);
        if (!edit && l.edit_visible)
            edit = make_label_edit(l.id);
        if (!edit)
            continue;
        if (!l.edit_visible) {
            edit->hide();
            continue;
        }
        const rect_s r = model.to_client(l.edit);
        edit->setGeometry(r.left, r.top, std::max(1, rect_width(r)), std::max(1, rect_height(r)));
        if (edit->text().toLatin1() != l.text)
            edit->setText(QString::fromLatin1(l.text));
        edit->show();
    }
}

TBrixEdit* TImageForm::make_label_edit(int32_t label)
{
    auto* edit = new TBrixEdit(canvas_);
    edit->setFrame(false);
    QFont f = edit->font();
    f.setPointSize(kLabelEditFont);
    edit->setFont(f);
    connect(edit, &QLineEdit::textEdited, this,
            [this, label](const QString& text) { editor_.label_text_changed(label, text.toLatin1()); });
    connect(edit, &QLineEdit::returnPressed, this, [this, label] { apply(editor_.label_enter(label)); });
    edits_[label] = edit;
    return edit;
}

TBrixEdit* TImageForm::label_edit(int32_t label) const
{
    const auto it = edits_.find(label);
    return it == edits_.end() ? nullptr : it->second;
}

// The panel is as large as the visible area, or larger to hold every item.
void TImageForm::sync_canvas_size()
{
    if (!canvas_ || !scroll_)
        return;
    const QSize view = scroll_->viewport()->size();
    editor_.set_window_size(view);
    int right = view.width(), bottom = view.height();
    const panel_model& model = editor_.model();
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
    if (canvas_->size() != QSize(right, bottom))
        canvas_->resize(right, bottom);
}

// ---- placed controls -----------------------------------------------------------------------------

std::vector<QWidget*> TImageForm::placed_controls() const
{
    std::vector<QWidget*> out;
    for (const placed_s& p : placed_)
        out.push_back(p.widget);
    return out;
}

QWidget* TImageForm::placed_control(panel_control_id id) const
{
    for (const placed_s& p : placed_)
        if (p.id == id)
            return p.widget;
    return nullptr;
}

panel_control_id TImageForm::control_id(const QWidget* placed) const
{
    for (const placed_s& p : placed_)
        if (p.widget == placed || p.control == placed)
            return p.id;
    return kNoControl;
}

void TImageForm::add_placed(const mirror_s& m)
{
    const panel_control_id id = next_id_++;
    placed_.push_back({id, m.placed, m.control});
    m.placed->installEventFilter(this);
    if (m.control != m.placed)
        m.control->installEventFilter(this);
    connect(m.placed, &QObject::destroyed, this, [this](QObject* o) { forget_placed(o); });
    const QRect g = m.placed->geometry();
    editor_.model().add_control_rect(id, m.role, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    m.placed->show();
}

// A placed control freed elsewhere (its module's rows went): its record goes with it.
void TImageForm::forget_placed(QObject* widget)
{
    for (auto it = placed_.begin(); it != placed_.end(); ++it)
        if (it->widget == widget) {
            editor_.model().remove_object(it->id);
            placed_.erase(it);
            if (canvas_)
                canvas_->update();
            return;
        }
}

void TImageForm::delete_widget(QWidget* placed)
{
    for (auto it = placed_.begin(); it != placed_.end(); ++it)
        if (it->widget == placed) {
            disconnect(placed, &QObject::destroyed, this, nullptr);
            editor_.model().remove_object(it->id);
            placed_.erase(it);
            break;
        }
    delete_mirror(objects_, placed);
}

void TImageForm::controls_deleted(const std::vector<panel_control_id>& ids)
{
    std::vector<QWidget*> gone;
    for (panel_control_id id : ids)
        if (QWidget* w = placed_control(id))
            gone.push_back(w);
    if (isVisible())
        if (DisplayList* list = objects_.context ? window_display_list(objects_, this) : nullptr)
            if (objects_.online && objects_.display_sync)
                ::del_display_items(*list, *objects_.context, *objects_.online, *objects_.display_sync,
                                    meter_rows(gone));
    for (QWidget* w : gone)
        delete_widget(w);
    sync();
}

void TImageForm::fader_orientation_click(QWidget* control, const QByteArray& item_name)
{
    if (!orient_mirror(control, item_name))
        return;
    const QRect g = control->geometry();
    editor_.model().set_object_client_rect(control_id(control),
                                           {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    sync();
}

void TImageForm::set_panel_menus_mode(int mode)
{
    const bool show = mode != 1;
    for (QMenu* menu : {PopupMenu1, PopupMenu2})
        for (QAction* a : menu->actions())
            a->setVisible(show);
    if (!objects_.controls)
        return;
    for (const placed_s& p : placed_)
        objects_.controls->set_widget_menus_mode(p.control, 2, mode);
}
