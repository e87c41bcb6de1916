/*
 * Builds and runs one group window: a frameless tool window with its own title strip (two close
 * buttons and a move grip, all drawn here at run time), two popup menus, and event handlers that
 * pass mouse, key and paint work on to its PanelWidgets and PanelEditor. The constructor wires the
 * widgets' callbacks back into the window and the destructor unhooks them. Work on rows and
 * nesting leaves through signals. Edge drags go through edges_, the grip through eventFilter.
 * Showing and hiding add and remove the window's meters and Window menu entry, once each, guarded
 * by listed_.
 */
#include "designer/box_form.h"

#include "controls/cont_button.h"
#include "controls/canvas_rules.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/mirror_builder.h"
#include "designer/module_window_display.h"
#include "designer/panel/panel_session.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// The window colour (clInfoBk).
const QColor kInfoBk(255, 255, 225);
// Top of all three title-strip controls, in pixels from the window's top edge; resizeEvent places
// them all at this y.
constexpr int kStripTop = 5;
// Places of the title strip from the right side.
constexpr int kCloseFromRight = 56;
// Each offset is subtracted from the window width: in a 200-pixel-wide window the close button
// sits at x 144, the group close button at 162 and the grip at 180.
constexpr int kCloseGroupFromRight = 38;
constexpr int kGripFromRight = 20;
// The member number at the top left.
constexpr QPoint kMemberAt{1, 2};
// Side of the square glyph image, and the icon size the strip buttons are given, so the glyph is
// shown unscaled.
constexpr int kGlyph = 10;

// The 10 x 10 glyphs of the title strip: a cross (close), a cross over a bar (close the group).
QPixmap strip_glyph(bool whole_group)
{
    QImage img(kGlyph, kGlyph, QImage::Format_ARGB32);
    // A transparent fill leaves only the strokes visible over the flat, auto-raised button.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The group glyph's cross ends at 7 instead of 9, which leaves the bottom row (y 9) free for
    // the bar drawn under it.
    const int end = whole_group ? kGlyph - 3 : kGlyph - 1;
    canvas::line(p, {1, 1}, {end, end}, canvas::clBlack, 2);
    canvas::line(p, {end - 1, 1}, {0, end}, canvas::clBlack, 2);
    if (whole_group)
        canvas::line(p, {0, kGlyph - 1}, {kGlyph, kGlyph - 1}, canvas::clBlack, 2);
    return QPixmap::fromImage(img);
}

// The 14 x 15 move grip: a four-way arrow on white.
QPixmap grip_picture()
{
    const QSize s = TBoxForm::kGripPicture;
    QImage img(s, QImage::Format_ARGB32);
    // The white fill is the grip's opaque background.
    img.fill(canvas::clWhite);
    QPainter p(&img);
    // For 14 x 15 both centres are 7: the two lines cross at (7, 7), and each end gets a 3-pixel
    // triangle as an arrowhead.
    const int cx = s.width() / 2, cy = s.height() / 2;
    canvas::line(p, {1, cy}, {s.width() - 1, cy}, canvas::clBlack);
    canvas::line(p, {cx, 1}, {cx, s.height() - 1}, canvas::clBlack);
    canvas::polygon(p, {{cx, 0}, {cx - 3, 3}, {cx + 3, 3}}, canvas::clBlack);
    canvas::polygon(p, {{cx, s.height() - 1}, {cx - 3, s.height() - 4}, {cx + 3, s.height() - 4}}, canvas::clBlack);
    canvas::polygon(p, {{0, cy}, {3, cy - 3}, {3, cy + 3}}, canvas::clBlack);
    canvas::polygon(p, {{s.width() - 1, cy}, {s.width() - 4, cy - 3}, {s.width() - 4, cy + 3}}, canvas::clBlack);
    return QPixmap::fromImage(img);
}

} // namespace

// editor_ is built from measure_ and widgets_ from editor_, so the header must keep declaring
// session_, measure_, editor_ and widgets_ in that order.
TBoxForm::TBoxForm(PanelSession& session, LaidOutLabels& texts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), session_(session), measure_(texts),
      editor_(panel_kind::group, session, measure_), widgets_(*this, editor_, session, texts)
{
    setObjectName(QStringLiteral("BoxForm"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kInfoBk);
    setPalette(pal);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    // With tracking on, mouseMoveEvent also gets moves with no button held, which the edge hover
    // cursor needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not erase the background before paintEvent; widgets_.paint is handed the window
    // colour instead.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Matches the clamp in set_window_geometry, so a window-system resize cannot go below it
    // either.
    setMinimumSize(kGroupWindowMin, kGroupWindowMin);
    build_strip();
    build_popups();
    widgets_.set_surface(this);
    // After each widgets sync the menu checks and the edge cursor are refreshed; a paste from the
    // widgets runs the same handler as the menu item.
    widgets_.after_sync = [this] { sync_window(); };
    widgets_.paste = [this] { PasteClick(); };
    widgets_.group_dialog = [this] { emit group_dialog_requested(); };
    // The editor needs the window size before the first sync.
    editor_.set_window_size(size());
    sync_window();
}

TBoxForm::~TBoxForm()
{
    // widgets_ is destroyed after this body runs, so its callback into this window and its surface
    // pointer are cleared first.
    widgets_.after_sync = nullptr;
    widgets_.set_surface(nullptr);
}

void TBoxForm::set_shell_objects(const shell_objects_s& objects)
{
    objects_ = objects;
    // The widgets get the same shell objects, which showEvent and PopupMenu1Popup read through
    // objects_.
    widgets_.set_shell_objects(objects);
}

void TBoxForm::build_strip()
{
    auto strip_button = [this](const char* name, bool whole_group) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(kStripButton);
        b->setIcon(QIcon(strip_glyph(whole_group)));
        b->setIconSize({kGlyph, kGlyph});
        b->setAutoRaise(true);
        // NoFocus keeps keyboard focus on the window, where keyPressEvent passes keys to the
        // widgets.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    RzBitBtn1 = strip_button("RzBitBtn1", false);
    RzBitBtn1->setToolTip(QStringLiteral("Close"));
    RzBitBtn2 = strip_button("RzBitBtn2", true);
    RzBitBtn2->setToolTip(QStringLiteral("Close the group"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(grip_picture());
    Image1->setFixedSize(kGripPicture);
    Image1->setCursor(Qt::SizeAllCursor);
    // The grip's mouse events reach eventFilter first, which turns a left-button hold into a move
    // of the window.
    Image1->installEventFilter(this);
    connect(RzBitBtn1, &QToolButton::clicked, this, &TBoxForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QToolButton::clicked, this, &TBoxForm::RzBitBtn2Click);
}

void TBoxForm::build_popups()
{
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Paste = item(PopupMenu1, "Paste", "Paste");
    // Disabled until PopupMenu1Popup finds something in the control clipboard.
    Paste->setEnabled(false);
    LoadPicture1 = item(PopupMenu1, "LoadPicture1", "LoadPicture");
    EditModl = item(PopupMenu1, "EditModl", "EditMode");
    ControlMode = item(PopupMenu1, "ControlMode", "ControlMode");
    DeleteModel = item(PopupMenu1, "DeleteModel", "DeleteMode");
    AddLabel = item(PopupMenu1, "AddLabel", "AddLabel");
    AddinnerArea1 = item(PopupMenu1, "AddinnerArea1", "Add Group");
    EditModl->setCheckable(true);
    ControlMode->setCheckable(true);
    // Starts in control mode; sync_window then sets both checks from the session palette.
    ControlMode->setChecked(true);
    DeleteModel->setCheckable(true);
    DeleteModel->setVisible(false);
    connect(Paste, &QAction::triggered, this, &TBoxForm::PasteClick);
    connect(LoadPicture1, &QAction::triggered, this, &TBoxForm::LoadPicture1Click);
    connect(EditModl, &QAction::triggered, this, &TBoxForm::EditModlClick);
    connect(ControlMode, &QAction::triggered, this, &TBoxForm::ControlModeClick);
    connect(DeleteModel, &QAction::triggered, this, &TBoxForm::DeleteModelClick);
    connect(AddLabel, &QAction::triggered, this, &TBoxForm::AddLabelClick);
    connect(AddinnerArea1, &QAction::triggered, this, &TBoxForm::AddinnerArea1Click);
    // Each time the menu is about to show, its enabled states are worked out again.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TBoxForm::PopupMenu1Popup);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Delete1 = item(PopupMenu2, "Delete1", "Delete");
    Edit1 = item(PopupMenu2, "Edit1", "Edit");
    property1 = item(PopupMenu2, "property1", "property");
    connect(Delete1, &QAction::triggered, this, &TBoxForm::Delete1Click);
    connect(Edit1, &QAction::triggered, this, &TBoxForm::Edit1Click);
    connect(property1, &QAction::triggered, this, &TBoxForm::property1Click);
}

// ---- handlers ----------------------------------------------------------------------------------------

void TBoxForm::RzBitBtn1Click() { emit close_requested(false); }
void TBoxForm::RzBitBtn2Click() { emit close_requested(true); }

void TBoxForm::PopupMenu1Popup()
{
    // Enabled only when there is a design context and its control clipboard is not empty.
    Paste->setEnabled(objects_.context && !objects_.context->control_clipboard.empty());
    // holds_no_rows_ is only ever set to true, so disabling without re-enabling is enough.
    if (holds_no_rows_)
        AddinnerArea1->setEnabled(false);
}

void TBoxForm::PasteClick()
{
    const std::vector<QWidget*> made = widgets_.paste_clipboard();
    std::vector<panel_control_id> ids;
    // The ids follow the order in which paste_clipboard returned the new widgets.
    for (QWidget* w : made)
        ids.push_back(widgets_.control_id(w));
    // No signal when nothing was pasted.
    if (!ids.empty())
        emit controls_pasted(ids);
}

void TBoxForm::LoadPicture1Click() { widgets_.apply(editor_.load_picture_click()); }
void TBoxForm::EditModlClick() { session_.set_edit_mode(); }
void TBoxForm::ControlModeClick() { session_.set_control_mode(); }
void TBoxForm::AddLabelClick() { widgets_.apply(editor_.add_label_click()); }

void TBoxForm::AddinnerArea1Click()
{
    // Checked here as well, because the handler is public and can run without the menu.
    if (holds_no_rows_)
        return;
    widgets_.apply(editor_.add_group_click());
}

void TBoxForm::Delete1Click()
{
    session_.delete_selections();
    // The sync removes the deleted controls' widgets from the window.
    widgets_.sync();
}

void TBoxForm::Edit1Click() { widgets_.apply(editor_.edit_label_click()); }

void TBoxForm::property1Click()
{
    // No signal when the editor finds no label for the menu.
    if (const std::optional<int32_t> label = editor_.property_label())
        emit label_properties_requested(*label);
}

// ---- place and size --------------------------------------------------------------------------------

void TBoxForm::retire()
{
    hide();
    // Hidden first, so hideEvent releases the meters and the Window menu entry before the editor
    // leaves the session.
    editor_.leave_session();
}

void TBoxForm::set_window_geometry(const window_geometry_s& g)
{
    // Clamped to the 50-pixel minimum: a requested 30 x 80 becomes 50 x 80, and the editor gets
    // that clamped size, not the requested one.
    const QSize size(std::max(g.width, kGroupWindowMin), std::max(g.height, kGroupWindowMin));
    setGeometry(g.left, g.top, size.width(), size.height());
    editor_.set_window_size(size);
}

window_geometry_s TBoxForm::window_geometry() const
{
    const QRect g = geometry();
    return {g.left(), g.top(), g.width(), g.height()};
}

void TBoxForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = width();
    // The strip follows the right edge on every resize, at the offsets above.
    RzBitBtn1->move(w - kCloseFromRight, kStripTop);
    RzBitBtn2->move(w - kCloseGroupFromRight, kStripTop);
    Image1->move(w - kGripFromRight, kStripTop);
    Image1->show();
    // The editor always gets the current size, whoever resized the window.
    editor_.set_window_size(size());
    update();
}

// ---- events ----------------------------------------------------------------------------------------

void TBoxForm::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Only the damaged rectangle is repainted; the member number is drawn on top and left out once
    // the QPointer to the group button has gone null.
    widgets_.paint(p, e->rect(), kInfoBk);
    if (group_button)
        canvas::text_out(p, kMemberAt.x(), kMemberAt.y(), QString::number(group_button->member_number),
                      canvas::default_font());
}

void TBoxForm::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Only the left button starts a side drag: the popup menu that a right press opens takes
    // the release that would end it.
    if (e->button() == Qt::LeftButton && !edges_.press(p, size(), false, moving_))
        setCursor(Qt::ArrowCursor);
    // The widgets get every press, whether it is on an edge or not.
    widgets_.mouse(QEvent::MouseButtonPress, e->button(), p);
}

void TBoxForm::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // During a side drag the cursor value stays arrow. edge_cursor_ is only stored here;
    // sync_window, which runs after the widgets sync, sets the actual cursor.
    edge_cursor_ = panel_cursor::arrow;
    if (!edges_.resizing()) {
        edge_cursor_ = edges_.hover(p, size());
        // Over an edge the selection handles are hidden, so they do not compete with the edge
        // drag.
        if (edge_cursor_ != panel_cursor::arrow)
            editor_.hide_handles();
    }
    widgets_.mouse(QEvent::MouseMove, e->button(), p);
}

void TBoxForm::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    window_geometry_s g = window_geometry();
    // release may change g using the editor's model; only when it reports a change is the geometry
    // applied (clamped), the widgets synced and the signal sent.
    if (edges_.release(p, g, editor_.model())) {
        set_window_geometry(g);
        widgets_.sync();
        emit resized_by_edge();
    }
    widgets_.mouse(QEvent::MouseButtonRelease, e->button(), p);
}

// The double click comes before the second press, as the window system reports them.
void TBoxForm::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The widgets see the double click first; a normal press follows, because Qt delivers the
    // double click in place of the second press.
    widgets_.double_click();
    mousePressEvent(e);
}

void TBoxForm::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu takes the release: a hold of the move grip, a side drag and the panel's drags end.
    moving_ = false;
    edges_.cancel();
    widgets_.menu_opening();
    // Over a label the label menu opens; otherwise the panel menu, with its enabled states set
    // first.
    if (editor_.popup() == panel_popup::label_menu) {
        PopupMenu2->popup(e->globalPos());
    } else {
        PopupMenu1Popup();
        PopupMenu1->popup(e->globalPos());
    }
}

void TBoxForm::keyPressEvent(QKeyEvent* e)
{
    // The widgets handle the key first; the base class then passes it on unchanged.
    widgets_.key_press(e);
    QWidget::keyPressEvent(e);
}

// The move grip: the window follows the pointer while it is held with the left button. Only
// mouse events are looked at; every other event of the grip (paint, enter, hover, wheel, its
// menu ...) passes on, and so do the other buttons, to the window.
bool TBoxForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != Image1)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const auto* me = static_cast<const QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton)
            return false;
        moving_ = true;
        grip_press_ = me->globalPosition().toPoint();
        // Remembered with the window's place at that moment; each move adds the pointer's travel
        // since the press.
        grip_start_ = pos();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* me = static_cast<const QMouseEvent*>(e);
        // Press at global (500, 300) with the window at (400, 200); the pointer at (510, 305)
        // moves the window to (410, 205).
        if (moving_)
            move(grip_start_ + me->globalPosition().toPoint() - grip_press_);
        return moving_;
    }
    case QEvent::MouseButtonRelease:
        // Only a left release that ends a hold is taken; contextMenuEvent clears moving_, so a
        // hold ended by a menu sends no moved_by_grip.
        if (!moving_ || static_cast<const QMouseEvent*>(e)->button() != Qt::LeftButton)
            return false;
        moving_ = false;
        emit moved_by_grip();
        return true;
    default:
        return false;
    }
}

void TBoxForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The widgets sync on every show, spontaneous or not.
    widgets_.sync();
    // Shows that come from the window system (such as restoring from minimised) register nothing,
    // and listed_ stops a second registration.
    if (e->spontaneous() || listed_)
        return;
    listed_ = true;
    register_window_meters(objects_, this);
    if (objects_.menu)
        objects_.menu->add_window_menu(this);
}

void TBoxForm::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // A spontaneous hide, such as minimising, keeps the meters and the menu entry; only the
    // program's own hide releases them.
    if (e->spontaneous() || !listed_)
        return;
    listed_ = false;
    release_window_meters(objects_, this);
    if (objects_.menu)
        objects_.menu->remove_window_menu(this);
}

void TBoxForm::sync_window()
{
    // The two mode items mirror the session palette; DeleteModel is always left unchecked.
    const bool edit = session_.palette().edit_mode();
    EditModl->setChecked(edit);
    ControlMode->setChecked(!edit);
    DeleteModel->setChecked(false);
    if (edge_cursor_ != panel_cursor::arrow)
        setCursor(panel_cursor_shape(edge_cursor_));
}
