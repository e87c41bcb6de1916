// The parameter graph window (TGrp_form) of dynamics and filter modules.
#include "designer/graph/grp_form.h"

#include "core/design_context.h"
#include "designer/graph/graph_paint.h"
#include "designer/module_window_changes.h"
#include "platform/fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The window's own font: "MS Sans Serif" of height 11 pixels, 8 points.
constexpr int kFontPoints = 8;

// Colour numbers for the parts of the graph window; each passes through graph_paint::rgb_of to
// become an opaque pixel when drawn.
constexpr uint32_t kWindowColour = rgb(215, 238, 255);
constexpr uint32_t kPlotColour = rgb(0, 0, 0);
constexpr uint32_t kFrameColour = rgb(255, 127, 0);
// With wide_frame centring its pen on the outline, a width of 2 covers the plot's outline and one
// pixel outside it, so the frame does not cover the plot's edge cells.
constexpr int kFrameWidth = 2;
constexpr uint32_t kGridColour = rgb(127, 127, 127);
constexpr uint32_t kLabelColour = rgb(127, 0, 255);
constexpr uint32_t kTitleColour = rgb(255, 210, 166);
constexpr uint32_t kHoverColour = rgb(238, 238, 238);
constexpr uint32_t kUnbuiltColour = rgb(240, 240, 240);

} // namespace

// Start-up instance: no model and graph type -1, so built() stays false, every paint fills the
// window with kUnbuiltColour and each mouse handler returns at once.
TGrp_form::TGrp_form(QWidget* parent) : TGrp_form(parent, nullptr, -1) {}

TGrp_form::TGrp_form(QWidget* parent, std::unique_ptr<GraphModel> model, int graph_type)
    : QWidget(parent, Qt::Window),
      model_(std::move(model)),
      graph_type_(graph_type),
      font_(platform::designed_font(QStringLiteral("MS Sans Serif"), kFontPoints))
{
    setObjectName(QStringLiteral("Grp_form"));
    setWindowTitle(QStringLiteral("Grp_form"));
    setFont(font_);
    // Moves reach mouseMoveEvent even with no button held, so the model can ask for a repaint of
    // its hover label.
    setMouseTracking(true);
    // paintEvent covers the whole fixed-size window (the work image, or the unbuilt fill), so Qt
    // need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TGrp_form::~TGrp_form() = default;

QString TGrp_form::init_graph(const QByteArray& text1, const QByteArray& text2,
                              const QByteArray& text3, const QString& module)
{
    // Without a model there is nothing to build; the error names the module and the window keeps
    // its size.
    if (!model_)
        return QStringLiteral("Graph window of module %1 has no graph type.").arg(module);
    const QString error = model_->init_graph(text1, text2, text3, module);
    if (!error.isEmpty())
        return error;
    // The size is set only after the model accepts all three texts; any error returns above, so a
    // failed build leaves the old size.
    setFixedSize(model_->client_width(), model_->client_height());
    // The pictures are drawn when first needed (the window shows, or they are asked for).
    background_stale_ = true;
    // No compute has run yet, so there are no curves to draw; work_stale_ makes the first draw
    // copy the plain background into the work image.
    curves_stale_ = false;
    work_stale_ = true;
    update();
    return QString();
}

// Draws the stale pictures in a fixed order: the background first, because draw_curves starts from
// a copy of it. A curves redraw also clears work_stale_, since the fresh copy it starts from
// already holds the new background.
void TGrp_form::draw_pictures() const
{
    if (!built())
        return;
    // The const accessors draw on demand, so the drawing members are reached through a non-const
    // pointer; the stale flags are mutable for the same reason.
    auto* self = const_cast<TGrp_form*>(this);
    if (background_stale_) {
        self->draw_background();
        background_stale_ = false;
    }
    if (curves_stale_) {
        self->draw_curves();
        curves_stale_ = false;
        work_stale_ = false;
    } else if (work_stale_) {
        graph_paint::copy_into(self->work_bitmap_, background_);
        work_stale_ = false;
    }
}

const QImage& TGrp_form::background() const
{
    draw_pictures();
    return background_;
}

const QImage& TGrp_form::work_bitmap() const
{
    draw_pictures();
    return work_bitmap_;
}

void TGrp_form::set_shell_objects(const shell_objects_s& objects)
{
    // Any earlier connection is dropped first, so calling this again with another context leaves a
    // single follower.
    objects_ = objects;
    QObject::disconnect(rows_followed_);
    if (!objects_.context)
        return;
    // A bound row's new value redraws the curves (the window's own drags redraw by themselves).
    rows_followed_ = connect(objects_.context, &DesignContext::row_value_changed, this,
                             [this](int row, value_origin, const QObject* sender) {
                                 // Edits this window made itself come back with sender == this and
                                 // are ignored, because the drag step that made them already
                                 // redraws; rows the model does not bind are ignored too.
                                 if (sender != this && model_ && model_->binds_row(row))
                                     para_changed(0, 0, 0.0f);
                             });
}

bool TGrp_form::set_para_idx(int curve, int slot, int32_t row)
{
    // Without a model every binding is refused.
    return model_ && model_->set_para_idx(curve, slot, row);
}

void TGrp_form::rebase_para_idx(int32_t offset)
{
    if (model_)
        model_->rebase_para_idx(offset);
}

void TGrp_form::para_changed(int, int, float)
{
    redraw();
}

void TGrp_form::redraw()
{
    // The count rises on every call, even while the window is unbuilt.
    ++redraws_;
    if (!built())
        return;
    // The model reads its bound rows from the design's parameter table; without a design it reads
    // no_rows_, where every slot is 0.
    if (objects_.context)
        model_->compute(ParameterTableRows(objects_.context->parameter_table));
    else
        model_->compute(no_rows_);
    // A hidden window draws its curves when it shows.
    curves_stale_ = true;
    // A visible window draws at once; a hidden one keeps curves_stale_ until a paint or one of the
    // picture accessors calls draw_pictures.
    if (isVisible())
        draw_pictures();
    update();
}

void TGrp_form::draw_background()
{
    using namespace graph_paint;
    const GraphAxes& ax = model_->axes();
    // The picture is rebuilt at the model's client size in an opaque format, matching the opaque
    // paint attribute.
    background_ = QImage(model_->client_width(), model_->client_height(), QImage::Format_RGB32);
    background_.fill(rgb_of(kWindowColour));
    // Colour number 0 gives a pixel with every channel zero; the one-pixel border runs round the
    // whole window.
    frame(background_, 0, 0, background_.width(), background_.height(), rgb_of(0));
    // The plot is filled before the wide frame is drawn, so where they overlap the frame colour
    // wins.
    fill(background_, ax.plot_left(), ax.plot_top(), ax.plot_right(), ax.plot_bottom(),
         rgb_of(kPlotColour));
    wide_frame(background_, ax.plot_left(), ax.plot_top(), ax.plot_right(), ax.plot_bottom(),
               rgb_of(kFrameColour), kFrameWidth);

    // Grid lines go on after the plot fill and before the labels, so labels lie over the grid.
    for (const segment_s& s : ax.x_grid_lines())
        dotted_line(background_, s.x1, s.y1, s.x2, s.y2, rgb_of(kGridColour));
    for (const segment_s& s : ax.y_grid_lines())
        dotted_line(background_, s.x1, s.y1, s.x2, s.y2, rgb_of(kGridColour));
    // The axes place their labels from text sizes measured in the window's own font, the same font
    // the labels are drawn in.
    const FontMeasure m(font_);
    for (const placed_text_s& t : ax.x_grid_labels(m))
        text(background_, t.x, t.y, t.text, font_, rgb_of(kLabelColour));
    for (const placed_text_s& t : ax.y_grid_labels(m))
        text(background_, t.x, t.y, t.text, font_, rgb_of(kLabelColour));
    for (const placed_text_s& t : ax.axis_titles(model_->x_title(), model_->y_title(), m))
        text(background_, t.x, t.y, t.text, font_, rgb_of(kTitleColour));
}

void TGrp_form::draw_curves()
{
    using namespace graph_paint;
    // Each redraw starts from a fresh copy of the background, so curves and points from the
    // previous values leave no trace.
    copy_into(work_bitmap_, background_);
    const std::vector<ctl_point_s>& points = model_->points();
    // Curves are drawn in the model's draw order, and each curve's points are framed right after
    // its segments: a point sits above its own curve but under any curve drawn later.
    for (int c : model_->draw_order()) {
        const QRgb pen = rgb_of(model_->curve(c).colour);
        for (const segment_s& s : model_->curve_segments(c))
            line(work_bitmap_, s.x1, s.y1, s.x2, s.y2, pen);
        // Every point is scanned once per curve and only those of curve c are framed; a point's
        // colour comes from the point, not its curve.
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].curve != c)
                continue;
            const rect_s r = model_->point_rect(int(i));
            frame(work_bitmap_, r.left, r.top, r.right, r.bottom, rgb_of(points[i].colour));
        }
    }
}

void TGrp_form::apply_edits(const std::vector<row_edit_s>& edits)
{
    // With no design set, the edits of a drag go nowhere.
    DesignContext* ctx = objects_.context;
    if (!ctx)
        return;
    for (const row_edit_s& e : edits) {
        parameterlist* r = ctx->row(e.row);
        // Edits for rows the context does not hold are skipped.
        if (!r)
            continue;
        // Written with origin user and this window as sender, so the row_value_changed follower
        // set in set_shell_objects ignores them.
        ctx->set_row_value(e.row, e.value, value_origin::user, this);
    }
}

void TGrp_form::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An unbuilt window shows only an empty fill; there is no model picture to draw.
    if (!built()) {
        p.fillRect(rect(), QColor::fromRgb(graph_paint::rgb_of(kUnbuiltColour)));
        return;
    }
    draw_pictures();
    // The hover label is painted onto the window, not into the work image, so moving the hover
    // changes no picture and needs only update().
    p.drawImage(0, 0, work_bitmap_);
    const graph_paint::FontMeasure m(font_);
    if (const std::optional<placed_text_s> label = model_->hover_label(m)) {
        p.setFont(font_);
        p.setPen(QColor::fromRgb(graph_paint::rgb_of(kHoverColour)));
        // drawText places text on its baseline, so the label's top-left y is moved down by the
        // font's ascent.
        p.drawText(QPoint(label->x, label->y + QFontMetrics(font_).ascent()), label->text);
    }
}

void TGrp_form::mousePressEvent(QMouseEvent* e)
{
    if (!built())
        return;
    const QPoint at = e->position().toPoint();
    // Only a press the model reports as a change (such as a picked point) costs a recompute and
    // redraw.
    if (model_->mouse_down(at.x(), at.y()))
        redraw();
}

void TGrp_form::mouseMoveEvent(QMouseEvent* e)
{
    if (!built())
        return;
    const QPoint at = e->position().toPoint();
    // The model's answer carries the row edits, a redraw flag and a repaint flag.
    graph_move_s mv;
    if (objects_.context)
        mv = model_->mouse_move(at.x(), at.y(), ParameterTableRows(objects_.context->parameter_table));
    else
        mv = model_->mouse_move(at.x(), at.y(), no_rows_);
    // Edits are written before the redraw, so the recompute in redraw reads the values the drag
    // has just set.
    apply_edits(mv.edits);
    if (mv.redraw)
        redraw();
    else if (mv.repaint)
        update();
}

void TGrp_form::mouseReleaseEvent(QMouseEvent* e)
{
    if (!built())
        return;
    const QPoint at = e->position().toPoint();
    // The release only ends the drag in the model; the last move has already redrawn.
    model_->mouse_up(at.x(), at.y());
}
