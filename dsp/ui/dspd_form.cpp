// The "DSP Design Window" (TDSPDForm): the design canvas.
#include "dsp/ui/dspd_form.h"

#include "core/design_context.h"
#include "core/orv.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "dsp/dsp_design_host.h"
#include "dsp/ui/design_online.h"
#include "platform/text8.h"
#include "platform/clock_timer.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Width of the vertical bar and height of the horizontal bar; the corner frame fills the square
// where they meet.
constexpr int kScrollBarThickness = 16;
constexpr int kCornerHeight = 18;
// Below this client side the room is too small to fit: the window keeps its size.
constexpr int kMinFitSide = 100;
// Colour of wires being drawn and of the wire under the cursor in wire mode.
const QColor kLime(0, 255, 0);

// Gives the title of a catalogue row for a dropped module, or an empty name when there is no
// catalogue or the row is out of range. Reading it sets the catalogue's kind and current record
// before column 1 is read.
QByteArray catalogue_name_of_row(TOrv* catalogue, int32_t row)
{
    if (!catalogue || row < 0 || row >= catalogue->row_count())
        return {};
    catalogue->kind = TOrv::kCatalogue;
    catalogue->SetRecord(row);
    return catalogue->get_str(TOrv::kCatalogue, 1);
}

platform::ClockTimer* make_timer(QObject* owner, const char* name)
{
    // The window owns each timer, and each is named after its member; the constructor attaches the
    // handlers afterwards.
    auto* t = new platform::ClockTimer(owner, 1, false);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

} // namespace

// The design and an editor over it are created in the initialiser list because place_scroll_bars
// and the drag limits call into the editor.
TDSPDForm::TDSPDForm(const design_env_s& env, QWidget* owner, QRect room)
    : QWidget(owner, Qt::Window), design_(std::make_unique<DspDesign>(env)),
      editor_(std::make_unique<DesignEditor>(*design_)), room_(room)
{
    setObjectName(QStringLiteral("DSPDForm"));
    setWindowTitle(QStringLiteral("DSP Design"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(kClientWidth, kClientHeight);

    SB_h = new QScrollBar(Qt::Horizontal, this);
    SB_h->setObjectName(QStringLiteral("SB_h"));
    SB_v = new QScrollBar(Qt::Vertical, this);
    SB_v->setObjectName(QStringLiteral("SB_v"));
    for (QScrollBar* sb : {SB_h, SB_v}) {
        sb->setSingleStep(kScrollStep);
        sb->setPageStep(kScrollStep);
        sb->setFocusPolicy(Qt::NoFocus);
        sb->setMinimum(0);
        sb->setCursor(Qt::ArrowCursor);
    }
    // These maxima are provisional: place_scroll_bars, called from FormCreate, sets them to the
    // canvas size.
    SB_h->setMaximum(3000);
    SB_v->setMaximum(3000);
    // Moving a bar sets the editor's scroll offset and marks the background for redrawing.
    connect(SB_h, &QScrollBar::valueChanged, this, &TDSPDForm::SB_hScroll);
    connect(SB_v, &QScrollBar::valueChanged, this, &TDSPDForm::SB_vScroll);
    CBar_0 = new QFrame(this);
    CBar_0->setObjectName(QStringLiteral("CBar_0"));
    CBar_0->setFrameShape(QFrame::NoFrame);
    CBar_0->setAutoFillBackground(true);
    CBar_0->resize(kScrollBarThickness, kCornerHeight);

    PM_mode = new QMenu(this);
    PM_mode->setObjectName(QStringLiteral("PM_mode"));
    Edit1 = PM_mode->addAction(QStringLiteral("Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setCheckable(true);
    Wire1 = PM_mode->addAction(QStringLiteral("Wire"));
    Wire1->setObjectName(QStringLiteral("Wire1"));
    Wire1->setCheckable(true);
    connect(Edit1, &QAction::triggered, this, &TDSPDForm::Edit1Click);
    connect(Wire1, &QAction::triggered, this, &TDSPDForm::Wire1Click);
    PM_node = new QMenu(this);
    PM_node->setObjectName(QStringLiteral("PM_node"));
    Delete1 = PM_node->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Properity1 = PM_node->addAction(QStringLiteral("Properties"));
    Properity1->setObjectName(QStringLiteral("Properity1"));
    // Properties stays in the node menu but hidden; only Delete is connected.
    Properity1->setVisible(false);
    connect(Delete1, &QAction::triggered, this, &TDSPDForm::Delete1Click);
    // The node menu is the default popup until a right click chooses one.
    popup_ = PM_node;

    Tm_drag = make_timer(this, "Tm_drag");
    Tm_editsel = make_timer(this, "Tm_editsel");
    Tm_connect = make_timer(this, "Tm_connect");
    Tm_display = make_timer(this, "Tm_display");
    Tm_drag->set_handler([this] { Tm_dragTimer(); });
    Tm_editsel->set_handler([this] { Tm_editselTimer(); });
    Tm_connect->set_handler([this] { Tm_connectTimer(); });
    // DesignOnline takes the window as its QObject parent, so it is deleted with the window; the
    // display timer's handler forwards each tick to it.
    online_ = new DesignOnline(*this);
    Tm_display->set_handler([this] { online_->Tm_displayTimer(); });

    // The drag limits use the outer size, which is the client size plus the frame.
    editor_->set_drag_limits_from_window(width() + kFrameWidth, height() + kFrameHeight);
    FormCreate();
}

TDSPDForm::~TDSPDForm() = default;

// A null design is refused and leaves the window unchanged. Otherwise the queued display values
// are cleared while the old tables still exist, and the old design is handed back to the caller.
std::unique_ptr<DspDesign> TDSPDForm::replace_design(std::unique_ptr<DspDesign> design)
{
    if (!design)
        return nullptr;
    online_->clear();
    // The editor holds a reference to the current design, so it is dropped before the design is
    // swapped and rebuilt over the new one.
    editor_.reset();
    std::unique_ptr<DspDesign> old = std::move(design_);
    design_ = std::move(design);
    editor_ = std::make_unique<DesignEditor>(*design_);
    editor_->set_drag_limits_from_window(width() + kFrameWidth, height() + kFrameHeight);
    place_scroll_bars();
    // The mode menu's checks follow the mode stored in the new design.
    const bool wire = design_->mode() == edit_mode::wire;
    Edit1->setChecked(!wire);
    Wire1->setChecked(wire);
    // The cached module pictures belonged to the old design's modules.
    pictures_.clear();
    refresh();
    return old;
}

void TDSPDForm::FormCreate()
{
    // Height and width follow the main, status and palette windows when the shell gave them.
    if (room_.isValid())
        fit_to_room();
    else
        setFixedHeight(height());
    // The bitmap only needs the window's size, because the background is marked stale and drawn
    // over it whole.
    background_ = QImage(size(), QImage::Format_RGB32); // redraw_background covers it whole
    place_scroll_bars();
    Edit1->setChecked(true);
    Wire1->setChecked(false);
    redraw_background();
    // Entries 0 and 1 of the design's usage go to the usage display as soon as the window is set
    // up.
    design_->services().show_dsp_usage(design_->usage()[0], design_->usage()[1]);
}

// The room is an outer rectangle, so the frame margins are taken off it: an 800x600 room with
// margins 8, 31, 8, 8 gives a 784x561 client. A client side of 100 or less keeps the current size.
// The margins are remembered so that move and show events refit only when the frame changes.
void TDSPDForm::fit_to_room()
{
    const QMargins frame = window_frame_margins(this);
    fitted_margins_ = frame;
    const QSize client = room_.size().shrunkBy(frame);
    if (client.width() > kMinFitSide && client.height() > kMinFitSide)
        setFixedSize(client);
    // The window moves only when its client corner differs from the room's corner plus the left
    // and top margins.
    if (pos() != room_.topLeft() + QPoint(frame.left(), frame.top()))
        move_window_frame(this, room_.topLeft());
}

void TDSPDForm::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // A refit happens only when the frame margins differ from those used at the last fit, so an
    // ordinary move does not resize.
    if (room_.isValid() && window_frame_margins(this) != fitted_margins_)
        fit_to_room();
}

void TDSPDForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (room_.isValid() && window_frame_margins(this) != fitted_margins_)
        fit_to_room();
}

// The vertical bar runs down the right edge and the horizontal bar along the bottom, each stopping
// one bar thickness short of the corner. For example, a 640x480 client puts the vertical bar at x
// 624 with height 464. The editor gets the outer size together with the bar sizes.
void TDSPDForm::place_scroll_bars()
{
    const int w = width(), h = height();
    SB_v->setGeometry(w - kScrollBarThickness, 0, kScrollBarThickness, h - kScrollBarThickness);
    SB_v->setMaximum(kCanvasHeight);
    SB_h->setGeometry(0, h - kScrollBarThickness, w - kScrollBarThickness, kScrollBarThickness);
    SB_h->setMaximum(kCanvasWidth);
    CBar_0->move(SB_v->x(), SB_h->y());
    editor_->set_viewport(w + kFrameWidth, h + kFrameHeight, kScrollBarThickness, kScrollBarThickness);
}

void TDSPDForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The bitmap is reallocated only when the size changed; redraw_background then covers it.
    if (background_.size() != size()) {
        background_ = QImage(size(), QImage::Format_RGB32);
    }
    place_scroll_bars();
    redraw_background();
}

void TDSPDForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Only becoming the active window emits design_window_activated; losing activation does
    // nothing.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TDSPDForm::FormActivate()
{
    emit design_window_activated();
}

namespace {
// The pattern under the modules: the mode's word tiled over its colour. Drawn once for a mode
// and size and kept for every design window of the run (they all draw the same).
const QImage& background_pattern(bool wire, QSize size)
{
    // One pattern is cached per mode (index 1 for wire, 0 for edit) and redrawn only when the
    // requested size differs, so a window of another size redraws it.
    static QImage patterns[2];
    QImage& pattern = patterns[wire ? 1 : 0];
    if (pattern.size() == size)
        return pattern;
    pattern = QImage(size, QImage::Format_RGB32);
    pattern.fill(wire ? module_colour::wire_background : module_colour::edit_background);
    QPainter p(&pattern);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(18);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::white);
    const QString word = wire ? QStringLiteral("WIRE") : QStringLiteral("EDIT");
    const QFontMetrics fm(f);
    // Text rows are 30 pixels apart and start above the top edge. Rows with an odd y/30 start at
    // -90 in steps of 90, and the others are shifted right by 45: y = -30 gives -1, which is odd,
    // so it is not shifted.
    for (int y = -30; y < pattern.height(); y += 30) {
        const bool odd = (y / 30) % 2 != 0;
        for (int x = -90; x < pattern.width(); x += 90)
            p.drawText(QPoint(odd ? x : x + 45, y + fm.ascent()), word);
    }
    return pattern;
}
} // namespace

void TDSPDForm::redraw_background()
{
    // Drawn at the next paint (or when asked for): changes in a row cost one drawing.
    background_stale_ = true;
    update();
}

void TDSPDForm::draw_stale_background()
{
    if (background_stale_)
        draw_background();
}

const QImage& TDSPDForm::background_image()
{
    draw_stale_background();
    return background_;
}

// Modules and then wires are drawn from the last in their lists to the first, so the first of each
// ends on top. While a selection is dragged, selected modules and the wires touching them are left
// out here and draw_transient draws them at their moving positions.
void TDSPDForm::draw_background()
{
    background_stale_ = false;
    const bool wire = design_->mode() == edit_mode::wire;
    QPainter p(&background_);
    // The pattern is copied over the bitmap the window keeps (no new bitmap each time).
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, background_pattern(wire, background_.size()));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const auto& mods = design_->modules();
    // Pictures are trimmed to the current modules only when more are cached than there are
    // modules.
    if (pictures_.size() > static_cast<int>(mods.size()))
        pictures_.keep_only(mods);
    const bool dragging = editor_->dragging && !editor_->selected_modules().empty();
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) {
        const dsp_node_s* m = *it;
        if (dragging && m->selected)
            continue;
        p.drawImage(m->x - editor_->scroll_x, m->y - editor_->scroll_y, pictures_.shown(*m));
    }
    const auto& wires = design_->wires();
    for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
        const dsp_wire_s* w = *it;
        if (dragging && ((w->source && w->source->selected) || (w->destination && w->destination->selected)))
            continue;
        // Loop colour comes before idle colour, and black is the default; red overrides both when
        // no drag is running and the wire's state is set.
        QColor c = Qt::black;
        if (w->in_loop)
            c = module_colour::loop_wire;
        else if (!w->active)
            c = module_colour::idle_wire;
        if (!editor_->dragging && w->state)
            c = Qt::red;
        p.setPen(c);
        p.drawLine(w->start_x - editor_->scroll_x, w->start_y - editor_->scroll_y, w->end_x - editor_->scroll_x,
                   w->end_y - editor_->scroll_y);
    }
}

void TDSPDForm::draw_module_wires(QPainter& p, const dsp_node_s* m)
{
    // Unlike the background, wires drawn beside dragged modules show active wires in their own
    // colour.
    auto pen_of = [](const dsp_wire_s* w) {
        if (w->in_loop)
            return module_colour::loop_wire;
        if (w->active)
            return module_colour::active_wire;
        return module_colour::idle_wire;
    };
    auto line = [&](const dsp_wire_s* w) {
        p.setPen(pen_of(w));
        p.drawLine(w->start_x - editor_->scroll_x, w->start_y - editor_->scroll_y, w->end_x - editor_->scroll_x,
                   w->end_y - editor_->scroll_y);
    };
    for (int i = 0; i < m->input_count; ++i)
        if (const dsp_wire_s* w = m->inputs[static_cast<size_t>(i)].wire)
            line(w);
    for (int j = 0; j < m->output_count; ++j)
        for (const dsp_wire_s* w : design_->output_wires(m, j))
            line(w);
}

// The cursor's canvas x is taken relative to the module. Between the two pin strips the body is
// outlined. Otherwise the pin row is the cursor's y offset divided by kPinPitch, and the left
// strip uses places[row] while the right uses places[kMaxPins + row]. Rows outside 0 to kMaxPins -
// 1, or absent places, draw nothing.
void TDSPDForm::draw_hover_outline(QPainter& p, const dsp_node_s* m)
{
    p.setPen(Qt::red);
    p.setBrush(Qt::NoBrush);
    const int cx = editor_->mouse_x + editor_->scroll_x;
    const int off = cx - m->x;
    const int sx = editor_->scroll_x, sy = editor_->scroll_y;
    if (off >= kPinStrip && off < m->width - kPinStrip) {
        p.drawRect(m->x + kPinStrip - sx, m->y - sy, m->width - 2 * kPinStrip, m->height - 1);
        return;
    }
    const int row = (editor_->mouse_y + sy - m->y) / kPinPitch;
    if (row < 0 || row >= kMaxPins)
        return;
    const pin_place_s& place = m->places[static_cast<size_t>(off < kPinStrip ? row : kMaxPins + row)];
    if (place.present)
        p.drawRect(place.left - sx, place.top - sy, place.right - place.left, place.bottom - place.top);
}

// Layers are drawn in order over the background: dragged modules and their wires, wires being
// drawn, the hover outline, the hovered wire with its label, and the selection band last, on top.
void TDSPDForm::draw_transient(QPainter& p)
{
    const int sx = editor_->scroll_x, sy = editor_->scroll_y;
    const bool wire_mode = design_->mode() == edit_mode::wire;
    if (!wire_mode && editor_->dragging && !editor_->selected_modules().empty()) {
        for (const dsp_node_s* m : editor_->selected_modules()) {
            p.drawImage(m->x - sx, m->y - sy, pictures_.shown(*m));
            draw_module_wires(p, m);
        }
    }
    if (wire_mode && editor_->drawing && editor_->moved) {
        p.setPen(kLime);
        const QPoint cursor(editor_->mouse_x, editor_->mouse_y);
        for (const dsp_wire_s* w : editor_->pending_input_wires()) {
            // Over a module only wires with both ends are drawn in full; elsewhere a line follows
            // the cursor.
            if (editor_->over_module) {
                if (w->source && w->destination)
                    p.drawLine(w->start_x - sx, w->start_y - sy, w->end_x - sx, w->end_y - sy);
            } else {
                // Input wires reach the cursor from their end point, and output wires (below) from
                // their start point.
                p.drawLine(QPoint(w->end_x - sx, w->end_y - sy), cursor);
            }
        }
        for (const dsp_wire_s* w : editor_->pending_output_wires()) {
            if (editor_->over_module) {
                if (w->source && w->destination)
                    p.drawLine(w->start_x - sx, w->start_y - sy, w->end_x - sx, w->end_y - sy);
            } else {
                p.drawLine(QPoint(w->start_x - sx, w->start_y - sy), cursor);
            }
        }
    }
    // While a selection band is active, no module outline is drawn.
    if (wire_mode && !editor_->band_active) {
        if (const dsp_node_s* m = editor_->module_at(editor_->mouse_x, editor_->mouse_y))
            draw_hover_outline(p, m);
    }
    if (wire_mode && editor_->hovered_wire()) {
        const dsp_wire_s* w = editor_->hovered_wire();
        p.setPen(kLime);
        p.drawLine(w->start_x - sx, w->start_y - sy, w->end_x - sx, w->end_y - sy);
        // Instance, output and input numbers are shown one-based.
        const QString label = QStringLiteral("(%1<%2>#%3  -->  %4<%5>#%6)")
                                  .arg(platform::from_8bit(w->source->title))
                                  .arg(w->source->instance() + 1)
                                  .arg(w->source_output + 1)
                                  .arg(platform::from_8bit(w->destination->title))
                                  .arg(w->destination->instance() + 1)
                                  .arg(w->destination_input + 1);
        const QFontMetrics fm(p.font());
        // The label box sits 15 pixels above the cursor and is two pixels wider than the text.
        const QRect r(editor_->mouse_x, editor_->mouse_y - 15, fm.horizontalAdvance(label) + 2, fm.height());
        p.fillRect(r, Qt::white);
        p.setPen(module_colour::hover_label);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, label);
    }
    if (editor_->band_active) {
        p.setPen(Qt::blue);
        p.setBrush(Qt::NoBrush);
        // The rectangle is normalised so that a band dragged up or left still draws.
        p.drawRect(QRect(QPoint(editor_->band_x, editor_->band_y), QPoint(editor_->mouse_x, editor_->mouse_y)).normalized());
    }
}

// Transient drawing goes onto a copy of the background, so the kept background never holds it; the
// caller gets the composed image.
QImage TDSPDForm::work_image()
{
    draw_stale_background();
    work_ = background_.copy();
    QPainter p(&work_);
    draw_transient(p);
    p.end();
    return work_;
}

void TDSPDForm::paintEvent(QPaintEvent*)
{
    // The background as kept, the transient drawing over it (what work_image() shows).
    draw_stale_background();
    QPainter p(this);
    p.drawImage(0, 0, background_);
    // Transient drawing is painted over the kept background on every paint, so cursor moves need
    // no background redraw.
    draw_transient(p);
}

void TDSPDForm::sync_view()
{
    // Each editor timer runs exactly while the editor's flag for it is set.
    Tm_drag->set_enabled(editor_->timer_enabled(timer_drag));
    Tm_editsel->set_enabled(editor_->timer_enabled(timer_editsel));
    Tm_connect->set_enabled(editor_->timer_enabled(timer_connect));
    // Signals are blocked while the bars are set, so that syncing does not call SB_hScroll or
    // SB_vScroll back into the editor.
    const QSignalBlocker bh(SB_h), bv(SB_v);
    if (SB_h->value() != editor_->scroll_x)
        SB_h->setValue(editor_->scroll_x);
    if (SB_v->value() != editor_->scroll_y)
        SB_v->setValue(editor_->scroll_y);
}

void TDSPDForm::refresh()
{
    sync_view();
    redraw_background();
}

void TDSPDForm::design_changed(int flags)
{
    design_->design_changed(flags);
    refresh();
}

void TDSPDForm::update_resource_status()
{
    design_->update_resource_status();
}

void TDSPDForm::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        editor_->mouse_down_left(pos.x(), pos.y());
    } else if (e->button() == Qt::RightButton) {
        const bool locked = design_->context().locked != 0;
        const popup_kind kind = editor_->mouse_down_right(pos.x(), pos.y());
        // When the design is locked the editor still receives the right click, but no menu opens.
        if (!locked) {
            popup_ = kind == popup_kind::node_menu ? PM_node : PM_mode;
            refresh();
            popup_->popup(e->globalPosition().toPoint());
            // refresh has already run before the popup, so the common refresh is skipped.
            return;
        }
    }
    refresh();
}

void TDSPDForm::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    editor_->mouse_move(pos.x(), pos.y());
    // Moving only repaints; the kept background is redrawn only by events that call refresh.
    sync_view();
    update();
}

void TDSPDForm::mouseReleaseEvent(QMouseEvent* e)
{
    editor_->mouse_up(e->button() == Qt::LeftButton);
    refresh();
}

void TDSPDForm::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A double-clicked module opens its window; the press is then handled as an ordinary left
    // press.
    if (dsp_node_s* m = editor_->double_click())
        design_->services().show_module_window(m);
    // The second press of a double click is a press too (its moves are ignored until release).
    const QPoint pos = e->position().toPoint();
    editor_->mouse_down_left(pos.x(), pos.y());
    refresh();
}

void TDSPDForm::keyPressEvent(QKeyEvent* e)
{
    // When the editor refuses input because of the lock, the key is dropped but the view still
    // syncs.
    if (editor_->refuse_when_locked()) {
        refresh();
        return;
    }
    if (e->key() == Qt::Key_Delete)
        editor_->key_delete();
    refresh();
}

void TDSPDForm::dragEnterEvent(QDragEnterEvent* e)
{
    e->acceptProposedAction();
}

void TDSPDForm::dragMoveEvent(QDragMoveEvent* e)
{
    e->acceptProposedAction();
}

void TDSPDForm::dropEvent(QDropEvent* e)
{
    int32_t type_id = 0, row = 0;
    const QPoint pos = e->position().toPoint();
    // A drag that does not decode as a module is ignored and nothing is placed.
    if (!decode_module_drag(e->mimeData(), &type_id, &row)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The editor gets the dropped type, the catalogue title of the row and the drop point in
    // window coordinates.
    editor_->drop_module(type_id, catalogue_name_of_row(design_->library().module_catalogue.get(), row), pos.x(),
                         pos.y());
    refresh();
}

void TDSPDForm::set_mode_caption()
{
    // Other document kinds keep their current title.
    const document_kind kind = design_->context().editor_kind;
    if (kind == document_kind::single_design)
        setWindowTitle(QStringLiteral("DSP Design Window"));
    else if (kind == document_kind::brix_system)
        setWindowTitle(QStringLiteral("BRIX(%1) - DSP Edit Window").arg(design_->brix_unit));
}

void TDSPDForm::Edit1Click()
{
    editor_->set_edit_mode();
    set_mode_caption();
    Edit1->setChecked(true);
    Wire1->setChecked(false);
    refresh();
}

void TDSPDForm::Wire1Click()
{
    editor_->set_wire_mode();
    set_mode_caption();
    Wire1->setChecked(true);
    Edit1->setChecked(false);
    refresh();
}

void TDSPDForm::Delete1Click()
{
    editor_->popup_delete();
    refresh();
}

void TDSPDForm::Tm_dragTimer()
{
    editor_->tm_drag_tick();
    refresh();
}

void TDSPDForm::Tm_editselTimer()
{
    editor_->tm_editsel_tick();
    refresh();
}

void TDSPDForm::Tm_connectTimer()
{
    editor_->tm_connect_tick();
    refresh();
}

void TDSPDForm::SB_hScroll(int position)
{
    // Scrolling changes only the offset; the editor's other state and the timers are left as they
    // are.
    editor_->scroll_x = position;
    redraw_background();
}

void TDSPDForm::SB_vScroll(int position)
{
    editor_->scroll_y = position;
    redraw_background();
}
