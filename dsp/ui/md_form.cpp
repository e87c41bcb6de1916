/*
 * Implements the Machine Deployment window and its DSP tiles. Every tile placement or drag goes
 * the same way: the layout is told the area's current size, it changes the tile's place, the tile
 * widget is moved to the layout's position, fit_area grows the area to the tiles' reach, and the
 * area repaints. The area's paint callback draws the layout's links under the tiles. Each tile
 * holds a guarded pointer to its unit's design window, made on placement and freed by
 * close_unit_windows when the window is destroyed.
 */
#include "dsp/ui/md_form.h"

#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "core/ui/window_menu.h"
#include "dsp/dsp_design_host.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
// Captions start at 10 points and shrink one point at a time, never below 6 points, even if they
// still do not fit.
constexpr int kCaptionPointSize = 10;
constexpr int kMinCaptionPointSize = 6;
constexpr int kFramePenWidth = 2;
constexpr int kLinkPenWidth = 2;

// The area the tiles sit on: it draws the links under them and reports its size.
class TileArea : public QWidget {
public:
    // Child widgets paint over their parent, so the links drawn by this area's paint callback sit
    // under the tiles; the resize callback keeps the layout's idea of the area size current.
    TileArea(std::function<void(QPainter&)> paint, std::function<void()> resized)
        : paint_(std::move(paint)), resized_(std::move(resized))
    {
        setObjectName(QStringLiteral("TileArea"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint_(p);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        resized_();
    }

private:
    std::function<void(QPainter&)> paint_;
    std::function<void()> resized_;
};
} // namespace

// ---------------------------------------------------------------- the tile

TBRXDSP::TBRXDSP(QWidget* parent) : QWidget(parent), main_colour_(palette().color(QPalette::Button))
{
    // The fixed size keeps the widget the same size as the tile geometry the layout and the cell
    // rectangles assume.
    setFixedSize(kTileWidth, kTileHeight);
    // paintEvent covers the whole widget with the off-screen image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBRXDSP::SetFrameColor(const QColor& c)
{
    frame_colour_ = c;
    RePaint();
}

void TBRXDSP::SetMainColor(const QColor& c)
{
    main_colour_ = c;
    RePaint();
}

void TBRXDSP::SetUpText(const QString& text)
{
    caption_up_ = text;
    RePaint();
}

void TBRXDSP::SetDownText(const QString& text)
{
    caption_down_ = text;
    RePaint();
}

void TBRXDSP::set_cell(int cell, bool on)
{
    // An out-of-range cell is ignored, and nothing is repainted.
    if (cell < 0 || cell >= kTileCells)
        return;
    cells_[static_cast<size_t>(cell)] = on ? 1 : 0;
    RePaint();
}

bool TBRXDSP::cell(int cell) const
{
    return cell >= 0 && cell < kTileCells && cells_[static_cast<size_t>(cell)] != 0;
}

void TBRXDSP::paintEvent(QPaintEvent*)
{
    // Drawn off screen, then copied; the captions go on top.
    QImage picture(kTileWidth, kTileHeight, QImage::Format_RGB32);
    // Pixels outside the frame take the parent's window colour, so the tile's corners blend into
    // the area.
    picture.fill(parentWidget() ? parentWidget()->palette().color(QPalette::Window) : Qt::white);
    {
        QPainter p(&picture);
        p.setPen(QPen(frame_colour_, kFramePenWidth));
        p.setBrush(main_colour_);
        p.drawRect(tile_frame_rect());
        p.setPen(QPen(Qt::black, 1));
        for (int cell = 0; cell < kTileCells; ++cell) {
            p.setBrush(cells_[static_cast<size_t>(cell)] ? Qt::black : Qt::white);
            const QRect r = tile_cell_rect(cell);
            // The pen draws on the rectangle's edge, inside its right and bottom limit.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, picture);
    // The captions keep clear of the right-hand cells: a smaller font where 10 points is too wide.
    QFont f = font();
    f.setPointSize(kCaptionPointSize);
    // The room runs from the upper caption's x to one pixel left of cell kTileCellRows; the same
    // room is used for both captions.
    const int room = tile_cell_rect(kTileCellRows).left() - kTileCaptionUp.x() - 1;
    // The wider of the two captions decides the size. For example, if the wider one is too wide at
    // 10 points but fits at 9, the loop stops at 9.
    while (f.pointSize() > kMinCaptionPointSize
           && std::max(QFontMetrics(f).horizontalAdvance(caption_up_), QFontMetrics(f).horizontalAdvance(caption_down_)) > room)
        f.setPointSize(f.pointSize() - 1);
    p.setFont(f);
    // Captions are drawn on an opaque background in the tile's main colour, so the frame and cell
    // lines do not show through the text.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(main_colour_);
    p.setPen(Qt::black);
    const QFontMetrics fm(f);
    // drawText places text by its baseline; adding the ascent puts the top of the text at the
    // caption point.
    p.drawText(kTileCaptionUp + QPoint(0, fm.ascent()), caption_up_);
    p.drawText(kTileCaptionDown + QPoint(0, fm.ascent()), caption_down_);
}

// Positions are in the tile's own coordinates; the drag code relies on both the press and the move
// being in the same coordinates.
void TBRXDSP::mousePressEvent(QMouseEvent* e) { emit mouse_down(this, e->button(), e->position().toPoint()); }
void TBRXDSP::mouseMoveEvent(QMouseEvent* e) { emit mouse_move(this, e->position().toPoint()); }
void TBRXDSP::mouseReleaseEvent(QMouseEvent*) { emit mouse_up(this); }
void TBRXDSP::mouseDoubleClickEvent(QMouseEvent*) { emit double_clicked(this); }

// ---------------------------------------------------------------- the window

TMDForm::TMDForm(const deployment_env_s& env, QWidget* parent) : QWidget(parent, Qt::Window), env_(env)
{
    setObjectName(QStringLiteral("MDForm"));
    setWindowTitle(QStringLiteral("Machine Deployment"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAcceptDrops(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("TileScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // The resize callback reads area_, which is assigned by this statement before the scroll area
    // can resize the area.
    area_ = new TileArea([this](QPainter& p) { draw_links(p); }, [this] { layout_.set_area(area_->size()); });
    scroll_->setWidget(area_);
    box->addWidget(scroll_);
    resize(kDesignWidth, kDesignHeight);
    layout_.set_area(area_->size());
}

void TMDForm::fit_area()
{
    // expandedTo(0, 0) turns a negative extent into zero; the minimum size makes the resizable
    // scroll area keep the area at least as large as the tiles reach, so tiles out of view can be
    // scrolled to.
    area_->setMinimumSize(layout_.extent().expandedTo(QSize(0, 0)));
    layout_.set_area(area_->size());
}

TMDForm::~TMDForm() { close_unit_windows(); }

TBRXDSP* TMDForm::tile(int n) const
{
    // Slots at or beyond tile_count hold no placed tile, so they return null.
    return n >= 0 && n < layout_.tile_count() ? tiles_[static_cast<size_t>(n)] : nullptr;
}

TDSPDForm* TMDForm::unit_window(int n) const
{
    const TBRXDSP* t = tile(n);
    // The QPointer reads null once its window has been deleted.
    return t ? t->design_window.data() : nullptr;
}

void TMDForm::close_unit_windows()
{
    // The menu entry is removed before the window is deleted. The table slot is cleared only while
    // it still holds this window, so a slot holding another window keeps it.
    for (TBRXDSP* t : tiles_) {
        if (!t || !t->design_window)
            continue;
        TDSPDForm* w = t->design_window;
        if (env_.menu)
            env_.menu->remove_window_menu(w);
        if (env_.design_windows && env_.design_windows->slot(t->number) == w)
            env_.design_windows->set_slot(t->number, nullptr);
        t->design_window = nullptr;
        delete w;
    }
}

void TMDForm::FormActivate()
{
    // Window activation swaps the palette to the system tree, the drag source for tiles.
    if (TTreeForm* palette = env_.palette) {
        palette->DSP_RTView->hide();
        palette->M_RTView->show();
    }
}

bool TMDForm::FormDragOver() const { return env_.palette && env_.palette->M_RTView->isVisible(); }

// An unset permission function means modifying is allowed.
bool TMDForm::modify_permitted() const { return !env_.modify_permitted || env_.modify_permitted(); }

void TMDForm::FormDragDrop(int x, int y)
{
    if (!modify_permitted())
        return;
    const QTreeWidgetItem* item = env_.palette ? env_.palette->M_RTView->currentItem() : nullptr;
    // With no current palette item an empty text is passed, and the layout decides the outcome.
    if (add_dsp_box(item ? item->text(0) : QString(), x, y))
        mark_modified();
}

// The tiles' places are stored with the system: a placed or moved tile changes the document.
void TMDForm::mark_modified() { env_.design.services.set_modified(1); }

TBRXDSP* TMDForm::add_dsp_box(const QString& text, int x, int y, tile_place place)
{
    // The count before adding is the new tile's index.
    const int c = layout_.tile_count();
    // The layout gets the current area size before the tile is placed, so a dropped tile is kept
    // inside what is shown now.
    layout_.set_area(area_->size());
    switch (layout_.add_tile(text, x, y, place)) {
    case tile_drop::too_many:
        platform::message_box(QStringLiteral("Error"), deployment_text::too_many, platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        return nullptr;
    case tile_drop::not_a_unit:
        platform::message_box(QStringLiteral("Error"), deployment_text::not_a_unit, platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        return nullptr;
    case tile_drop::placed: break;
    }
    // Only logged when the layout put the tile somewhere other than the requested point.
    if (layout_.tile_position(c) != QPoint(x, y))
        platform::debug_log(QStringLiteral("Machine Deployment: tile %1 placed at (%2, %3) inside the window instead of (%4, %5)")
                                .arg(c)
                                .arg(layout_.tile_position(c).x())
                                .arg(layout_.tile_position(c).y())
                                .arg(x)
                                .arg(y));
    // As a child of the area, the tile scrolls with it and lies above the links.
    auto* t = new TBRXDSP(area_);
    t->setObjectName(tile_name(c));
    t->SetUpText(tile_caption_up(c));
    t->SetDownText(tile_caption_down(c));
    t->number = c;
    t->move(layout_.tile_position(c));
    t->show();
    connect(t, &TBRXDSP::mouse_down, this, &TMDForm::DSPMouseDown);
    connect(t, &TBRXDSP::mouse_move, this, &TMDForm::DSPMouseMove);
    connect(t, &TBRXDSP::mouse_up, this, &TMDForm::DSPMouseUp);
    connect(t, &TBRXDSP::double_clicked, this, &TMDForm::DSPDblClick);
    tiles_[static_cast<size_t>(c)] = t;
    fit_area();
    area_->update();
    // The unit's design window is made at placement but stays hidden until a double click.
    open_dsp_window(t);
    return t;
}

TDSPDForm* TMDForm::open_dsp_window(TBRXDSP* tile)
{
    if (!tile)
        return nullptr;
    // A tile that already has a window returns it, so there is only ever one window per tile.
    if (tile->design_window)
        return tile->design_window;
    const int n = tile->number;
    auto* w = new TDSPDForm(env_.design);
    if (env_.main_window && env_.palette) {
        const QRect main = window_frame(env_.main_window);
        const QRect palette = window_frame(env_.palette);
        // The offset grows by 20 pixels per unit. For example, for unit 2 the window sits at
        // main.left + palette.width + 60 and palette.top + 60.
        move_window_frame(w, QPoint(main.left() + palette.width() + kUnitWindowStep * n + kUnitWindowStep,
                                    palette.top() + kUnitWindowStep * n + kUnitWindowStep));
    }
    if (env_.design_windows)
        env_.design_windows->set_slot(n, w);
    w->setWindowTitle(QStringLiteral("DSP Edit Window"));
    w->set_dsp_number(static_cast<uint32_t>(n));
    // The units share the parameter table: each follows the others' row removals.
    w->design().set_row_partner_key(this);
    if (TTreeForm* palette = env_.palette)
        connect(w, &TDSPDForm::design_window_activated, palette, &TTreeForm::show_module_tree);
    tile->design_window = w;
    // Emitted before the window is listed in the menu.
    emit unit_window_made(w);
    if (env_.menu)
        env_.menu->add_window_menu(w);
    return w;
}

void TMDForm::DSPMouseDown(TBRXDSP*, Qt::MouseButton button, QPoint at)
{
    if (button != Qt::LeftButton)
        return;
    // The press point is kept in tile coordinates; each move shifts the tile by how far the cursor
    // is from this point, so the grabbed spot stays under the cursor.
    drag_start_ = at;
    dragging_ = true;
}

void TMDForm::DSPMouseMove(TBRXDSP* tile, QPoint at)
{
    if (!dragging_ || !tile)
        return;
    // The position before the move is kept so that a move the layout refuses or clamps does not
    // mark the document modified.
    const QPoint before = layout_.tile_position(tile->number);
    layout_.set_area(area_->size());
    // For example, pressing at (10, 30) and then moving to (15, 28) moves the tile by (5, -2).
    layout_.move_tile(tile->number, at.x() - drag_start_.x(), at.y() - drag_start_.y());
    tile->move(layout_.tile_position(tile->number));
    fit_area();
    area_->update();
    if (layout_.tile_position(tile->number) != before)
        mark_modified();
}

void TMDForm::DSPMouseUp(TBRXDSP*) { dragging_ = false; }

void TMDForm::DSPDblClick(TBRXDSP* tile)
{
    if (!modify_permitted())
        return;
    // The window is made here if the tile has none yet.
    TDSPDForm* w = open_dsp_window(tile);
    if (!w)
        return;
    w->show();
    w->raise();
    if (env_.menu)
        env_.menu->add_window_menu(w);
}

void TMDForm::draw_link(QPainter& p, const tile_link_s& link)
{
    p.drawLine(link.x1, link.y1, link.x2, link.y2);
}

void TMDForm::draw_links(QPainter& p)
{
    p.setPen(QPen(Qt::black, kLinkPenWidth));
    // Only the links the layout lists as drawn are painted, indexed into its full link list.
    for (int k : layout_.drawn_links())
        draw_link(p, layout_.links()[static_cast<size_t>(k)]);
}

void TMDForm::dragEnterEvent(QDragEnterEvent* e)
{
    if (FormDragOver())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TMDForm::dragMoveEvent(QDragMoveEvent* e)
{
    if (FormDragOver())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TMDForm::dropEvent(QDropEvent* e)
{
    if (!FormDragOver()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The drop point is mapped into area coordinates, which takes the scroll offset into account,
    // before it is handed to the layout.
    const QPoint at = area_->mapFrom(this, e->position().toPoint());
    FormDragDrop(at.x(), at.y());
}

void TMDForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Only gaining activation swaps the palette; losing it leaves the palette as it is.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
