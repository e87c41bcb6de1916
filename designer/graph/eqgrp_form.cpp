// The equaliser graph window (TEQGrp_Form).
#include "designer/graph/eqgrp_form.h"

#include "controls/graphic_globe.h"
#include "core/design_context.h"
#include "designer/graph/graph_paint.h"
#include "designer/module_window_changes.h"
#include "platform/fonts.h"

#include <QMouseEvent>
#include <QPainter>

using namespace eq_geometry;
using namespace graph_paint;

namespace {

// The window's font is built at this point size. Markers, scale texts and button captions use the
// same font.
constexpr int kFontPoints = 8;
// A button caption keeps this far from the button's edges, shrinking down to kMinCaptionPixels.
constexpr int kCaptionInset = 2;
// eq_button_caption_font stops shrinking once the pixel size reaches this value, even if the
// caption still does not fit.
constexpr int kMinCaptionPixels = 7;
constexpr uint32_t kBorder = rgb(238, 238, 238);      // frame, 0 dB line, selected curve
constexpr uint32_t kGrid = rgb(85, 85, 85);
constexpr uint32_t kScaleText = rgb(166, 200, 255);
constexpr uint32_t kLime = rgb(0, 255, 0);
constexpr uint32_t kBandCurve = rgb(0, 85, 0);
constexpr uint32_t kReadoutLine = rgb(0, 0, 255);
constexpr uint32_t kWindowColour = rgb(240, 240, 240);
constexpr uint32_t kFaceInner = rgb(68, 68, 68);
constexpr uint32_t kFaceShade1 = rgb(119, 119, 119);
constexpr uint32_t kFaceShade2 = rgb(170, 170, 170);
constexpr uint32_t kFaceText = rgb(102, 102, 102);
// A band marker is a square image with the band number across its top and the triangle placed at
// (kMarkerTriangleX, kMarkerTriangleY) below it.
constexpr int kMarkerSize = 21;
constexpr int kMarkerTriangleX = 5;
constexpr int kMarkerTriangleY = 15;
// Bit tested in a row's ttl_in_flags and analog_flags by send_edits; when it is set in either, the
// user's edit is not written to that row.
constexpr uint8_t kBoundFlag = 0x02;

QColor colour_of(uint32_t n)
{
    return QColor::fromRgb(rgb_of(n));
}

// Both end coordinates are exclusive. With an aliased one-pixel pen the outline reaches one pixel
// past the rectangle's width and height, so both are passed one short: (0, 0, 40, 17) passes a 39
// by 16 rectangle and covers 40 by 17 pixels.
void rounded(QPainter& p, int x1, int y1, int x2, int y2, uint32_t pen, uint32_t brush)
{
    p.setPen(colour_of(pen));
    p.setBrush(colour_of(brush));
    p.drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), 1.5, 1.5);
}

} // namespace

TEQGrp_Form::TEQGrp_Form(QWidget* parent)
    : QWidget(parent, Qt::Window), font_(platform::designed_font(QStringLiteral("MS Sans Serif"), kFontPoints))
{
    setObjectName(QStringLiteral("EQGrp_Form"));
    setWindowTitle(QString());
    setFont(font_);
    setFixedSize(window_width, window_height);
    // paintEvent fills the whole rectangle before drawing, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TEQGrp_Form::~TEQGrp_Form() = default;

// ---- set-up and rows ----------------------------------------------------------------------

QString TEQGrp_Form::init_bands(int count, const QString& module)
{
    // All max_bands marker slots are cleared before markers are made for the bands the model now
    // holds. A smaller count, or a refused one, therefore leaves no marker from an earlier set-up
    // behind.
    const QString error = model_.init_bands(count, module);
    for (int b = 0; b < max_bands; ++b)
        band_markers_[size_t(b)] = {};
    for (int b = 0; b < model_.band_count(); ++b)
        make_band_markers(b);
    draw_curves();
    update();
    return error;
}

void TEQGrp_Form::make_band_markers(int b)
{
    // Index 0 is red, 1 lime and 2 grey. drawn_curves picks 0 for a hidden band, 1 for a shown one
    // and 2 for the selected one.
    const eq_marker_id triangles[3] = {eq_marker_red, eq_marker_lime, eq_marker_grey};
    const QString number = QString::number(b + 1);
    // The number is centred on column 10: a number 12 pixels wide starts at x 4.
    const int w = QFontMetrics(font_).horizontalAdvance(number);
    for (int k = 0; k < 3; ++k) {
        // ARGB32 so that white pixels can be given alpha 0, which blit skips.
        QImage img(kMarkerSize, kMarkerSize, QImage::Format_ARGB32);
        img.fill(Qt::white);
        text(img, 10 - w / 2, 0, number, font_, rgb_of(kBorder));
        blit(img, kMarkerTriangleX, kMarkerTriangleY, eq_marker(triangles[k]));
        // White is the transparent colour.
        for (int y = 0; y < img.height(); ++y) {
            // Only pixels whose red, green and blue are all 255 become transparent. Anti-aliased
            // edges of the number that are not pure white stay opaque.
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu)
                    row[x] = 0;
        }
        band_markers_[size_t(b)][size_t(k)] = img;
    }
}

void TEQGrp_Form::set_band_row(int band, int which, int32_t row)
{
    if (band < 0 || band >= model_.band_count())
        return;
    const band_s& b = model_.band(band);
    // Only the quantity chosen by which is replaced; the other two and the bypass row are passed
    // back unchanged. A which outside 0 to 2 therefore rewrites all four rows as they were.
    model_.set_band_rows(band, which == 0 ? row : b.bandwidth_row, which == 1 ? row : b.freq_row,
                         which == 2 ? row : b.gain_row, b.bypass_row);
}

void TEQGrp_Form::set_symm_row(int32_t row)
{
    model_.set_symm_row(row);
}

void TEQGrp_Form::set_shell_objects(const shell_objects_s& objects)
{
    objects_ = objects;
    // The previous connection is dropped first, so calling this again never follows rows twice.
    // With no context the window follows nothing.
    QObject::disconnect(rows_followed_);
    if (!objects_.context)
        return;
    // Its own edits come back with this window as their sender: the model holds them already.
    rows_followed_ = connect(objects_.context, &DesignContext::row_value_changed, this,
                             [this](int row, value_origin origin, const QObject* sender) {
                                 // Values from the display tick are taken without redraw; every
                                 // other origin redraws.
                                 if (sender != this)
                                     follow_row(row, origin != value_origin::device_tick);
                             });
}

void TEQGrp_Form::set_bypass_row(int band, int32_t row)
{
    // Band -2 binds the whole equaliser's bypass. Any other band outside 0 to band_count - 1 is
    // ignored.
    if (band == -2) {
        model_.set_bypass_all_row(row);
        return;
    }
    if (band < 0 || band >= model_.band_count())
        return;
    const band_s& b = model_.band(band);
    model_.set_band_rows(band, b.bandwidth_row, b.freq_row, b.gain_row, row);
}

void TEQGrp_Form::rebase_rows(int32_t offset)
{
    auto lower = [offset](int32_t row) {
        // An unbound row stays unbound, and a row that would go below 0 becomes unbound. The
        // difference is taken in 64 bits so it cannot overflow. With offset 10, row 25 becomes 15
        // and row 4 becomes unbound.
        return row == kUnboundRow || int64_t(row) - offset < 0 ? kUnboundRow : row - offset;
    };
    for (int band = 0; band < model_.band_count(); ++band) {
        const band_s& b = model_.band(band);
        model_.set_band_rows(band, lower(b.bandwidth_row), lower(b.freq_row), lower(b.gain_row),
                             lower(b.bypass_row));
    }
    model_.set_bypass_all_row(lower(model_.bypass_all_row()));
    model_.set_symm_row(lower(model_.symm_row()));
}

// ---- setters ------------------------------------------------------------------------------

void TEQGrp_Form::after_change(bool redraw)
{
    // Without redraw the model holds the value but the curves stay as drawn. With redraw,
    // redraws() goes up, the curves are marked stale and a paint is scheduled.
    if (!redraw)
        return;
    ++redraws_;
    draw_curves();
    update();
}

void TEQGrp_Form::set_band_bandwidth(int band, float value, bool redraw)
{
    // The window is redrawn only when the model returns true.
    if (model_.set_band_bandwidth(band, value, redraw))
        after_change(redraw);
}

void TEQGrp_Form::set_band_freq(int band, float value, bool redraw)
{
    if (model_.set_band_freq(band, value, redraw))
        after_change(redraw);
}

void TEQGrp_Form::set_band_gain(int band, float value, bool redraw)
{
    if (model_.set_band_gain(band, value, redraw))
        after_change(redraw);
}

void TEQGrp_Form::set_band_bypass(int band, bool flag, bool redraw)
{
    if (model_.set_band_bypass(band, flag, redraw))
        after_change(redraw);
}

void TEQGrp_Form::set_symm(int32_t value, bool redraw)
{
    // The model's result is not checked here: with redraw the curves are always redrawn.
    model_.set_symm(value, redraw);
    after_change(redraw);
}

void TEQGrp_Form::set_band_max_bandwidth(int band, float value)
{
    model_.set_band_max_bandwidth(band, value);
}

void TEQGrp_Form::set_band_max_gain(int band, float value)
{
    model_.set_band_max_gain(band, value);
}

void TEQGrp_Form::set_band_max_freq(int band, float value)
{
    model_.set_band_max_freq(band, value);
}

void TEQGrp_Form::set_band_min_bandwidth(int band, float value)
{
    model_.set_band_min_bandwidth(band, value);
}

void TEQGrp_Form::set_band_min_gain(int band, float value)
{
    model_.set_band_min_gain(band, value);
}

void TEQGrp_Form::set_band_min_freq(int band, float value)
{
    model_.set_band_min_freq(band, value);
}

void TEQGrp_Form::recalc_all(bool skip)
{
    // Always counts as a redraw, whatever skip is.
    model_.recalc_all(skip);
    after_change(true);
}

// ---- drawing ------------------------------------------------------------------------------

const QImage& TEQGrp_Form::drawn_background() const
{
    // On first use curve_bmp_ is set to share the new background, so curves asked for before being
    // drawn show the bare background. copy_into detaches that sharing before drawing.
    if (back_bmp_.isNull()) {
        draw_background();
        curve_bmp_ = back_bmp_;
    }
    return back_bmp_;
}

void TEQGrp_Form::draw_background() const
{
    back_bmp_ = QImage(plot_w, plot_h, QImage::Format_RGB32);
    back_bmp_.fill(Qt::black);
    frame(back_bmp_, 0, 0, plot_w, plot_h, rgb_of(kBorder));
    line(back_bmp_, 0, zero_db_y, plot_w, zero_db_y, rgb_of(kBorder));
    for (const segment_s& s : eq_grid_lines())
        dotted_line(back_bmp_, s.x1, s.y1, s.x2, s.y2, rgb_of(kGrid));
    for (const placed_text_s& t : eq_scale_texts()) {
        const bool band_caption = t.text == QLatin1String("Band:");
        text(back_bmp_, t.x, t.y, t.text, font_, rgb_of(band_caption ? kLime : kScaleText));
    }
    const FontMeasure m(font_);
    for (const placed_text_s& t : eq_axis_labels(m))
        text(back_bmp_, t.x, t.y, t.text, font_, rgb_of(kScaleText));
}

void TEQGrp_Form::draw_curves() { curves_stale_ = true; }

const QImage& TEQGrp_Form::drawn_curves() const
{
    // Stale only after draw_curves; otherwise the last drawing is returned without work.
    if (!curves_stale_)
        return curve_bmp_;
    curves_stale_ = false;
    ++curve_drawings_;
    // Each drawing starts from a fresh copy of the background, so nothing of the previous curves
    // survives.
    copy_into(curve_bmp_, drawn_background());
    const int selected = model_.selected_band();
    // With the whole equaliser bypassed only a flat lime line is drawn, but the band markers are
    // still placed below.
    if (model_.bypass_all()) {
        line(curve_bmp_, 0, zero_db_y, plot_w, zero_db_y, rgb_of(kLime));
    } else {
        for (int b = 0; b < model_.band_count(); ++b)
            if (model_.band(b).show)
                curve(curve_bmp_, 0, model_.band_line(b), rgb_of(kBandCurve));
        // The lime sum curve comes after the band curves, so it lies over all of them.
        if (selected >= 0 && model_.pressing()) {
            curve(curve_bmp_, 0, model_.band_line(selected), rgb_of(kBorder));
            for (const placed_text_s& t : model_.value_texts())
                text(curve_bmp_, t.x, t.y, t.text, font_, rgb_of(kLime));
        }
        curve(curve_bmp_, 0, model_.sum_line(), rgb_of(kLime));
    }
    // Shown bands get the lime numbered marker and two lime bandwidth markers; hidden bands get
    // only the red numbered marker. The selected band is drawn again in grey afterwards, so its
    // markers lie on top.
    for (int b = 0; b < model_.band_count(); ++b) {
        const band_s& band = model_.band(b);
        if (band.show) {
            blit(curve_bmp_, band.marker_x, band.marker_y, band_markers_[size_t(b)][1]);
            const QImage bw = eq_marker(eq_bw_marker_lime);
            blit(curve_bmp_, band.left_bw_rect.left, band.left_bw_rect.top, bw);
            blit(curve_bmp_, band.right_bw_rect.left, band.right_bw_rect.top, bw);
        } else {
            blit(curve_bmp_, band.marker_x, band.marker_y, band_markers_[size_t(b)][0]);
        }
    }
    if (selected >= 0) {
        const band_s& band = model_.band(selected);
        blit(curve_bmp_, band.marker_x, band.marker_y, band_markers_[size_t(selected)][2]);
        const QImage bw = eq_marker(eq_bw_marker_grey);
        blit(curve_bmp_, band.left_bw_rect.left, band.left_bw_rect.top, bw);
        blit(curve_bmp_, band.right_bw_rect.left, band.right_bw_rect.top, bw);
    }
    return curve_bmp_;
}

QFont eq_button_caption_font(const QFont& window_font, const QString& caption)
{
    QFont f = window_font;
    // The pixel size drops one step at a time until the caption fits with kCaptionInset pixels
    // spare on each side.
    while (QFontMetrics(f).horizontalAdvance(caption) > button_width - 2 * kCaptionInset && f.pixelSize() > kMinCaptionPixels)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// button indexes the model's buttons. A pressed face nests outlines stepping inward in lighter
// greys, and its caption is black.
QImage TEQGrp_Form::button_face(int i) const
{
    const eq_button_s& b = model_.buttons()[size_t(i)];
    QImage face(button_width, button_height, QImage::Format_RGB32);
    face.fill(Qt::black);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing, false);
    rounded(p, 0, 0, button_width, button_height, kBorder, b.colour);
    const QFont caption_font = eq_button_caption_font(font_, b.caption);
    const QFontMetrics fm(caption_font);
    const int w = fm.horizontalAdvance(b.caption);
    // Both widths are halved separately: a 25-pixel caption on a 40-pixel button starts at 20 - 12
    // = 8.
    const int x = button_width / 2 - w / 2;
    p.setFont(caption_font);
    if (b.pressed) {
        rounded(p, 1, 1, 39, 16, kFaceInner, b.colour);
        rounded(p, 2, 2, 39, 16, kFaceShade1, b.colour);
        rounded(p, 3, 3, 39, 16, kFaceShade2, b.colour);
        rounded(p, 4, 4, 39, 16, b.colour, b.colour);
        p.setPen(Qt::black);
        p.drawText(QPoint(x, 2 + fm.ascent()), b.caption);
    } else {
        rounded(p, 1, 1, 39, 16, kFaceInner, b.colour);
        // The band button's caption is set after its creation and written in black; the two
        // toggles keep the grey caption of their up face.
        const bool set_caption = i == kEqBandButton;
        p.setPen(colour_of(set_caption ? rgb(0, 0, 0) : kFaceText));
        // An up toggle's caption sits one pixel higher than a pressed caption, so pressing seems
        // to push it down.
        p.drawText(QPoint(x, (set_caption ? 2 : 1) + fm.ascent()), b.caption);
    }
    return face;
}

const QImage& TEQGrp_Form::paint_bmp() const
{
    QImage& out = paint_bmp_;
    // Rebuilt on every call from the curve picture, which is drawn first if it is stale.
    copy_into(out, curve_bmp());
    if (model_.readout()) {
        const int selected = model_.selected_band();
        if (selected >= 0 && model_.pressing())
            curve(out, 0, model_.band_line(selected), rgb_of(kBorder));
        for (const segment_s& s : model_.readout_lines())
            line(out, s.x1, s.y1, s.x2, s.y2, rgb_of(kReadoutLine));
        for (const placed_text_s& t : model_.readout_texts())
            text(out, t.x, t.y, t.text, font_, rgb_of(kLime));
    }
    // Exactly three faces are drawn, so the model's button list must hold at least three.
    for (int i = 0; i < 3; ++i) {
        const rect_s& r = model_.buttons()[size_t(i)].rect;
        blit(out, r.left, r.top, button_face(i));
    }
    return out;
}

void TEQGrp_Form::paintEvent(QPaintEvent*)
{
    // The picture is made before the window's painter opens: text drawn into an image while
    // another painter is active costs milliseconds.
    const QImage& picture = paint_bmp();
    QPainter p(this);
    // Pixels beyond the picture keep the window colour.
    p.fillRect(rect(), colour_of(kWindowColour));
    p.drawImage(0, 0, picture);
}

// ---- mouse --------------------------------------------------------------------------------

void TEQGrp_Form::follow_row(int32_t row, bool redraw)
{
    // Nothing happens without a context or without such a row. The window is redrawn only when the
    // model's follow_row returns true.
    const parameterlist* r = objects_.context ? objects_.context->row(row) : nullptr;
    if (r && model_.follow_row(row, r->value, redraw))
        after_change(redraw);
}

void TEQGrp_Form::send_edits(const std::vector<row_edit_s>& edits)
{
    DesignContext* ctx = objects_.context;
    if (!ctx)
        return;
    for (const row_edit_s& e : edits) {
        parameterlist* r = ctx->row(e.row);
        // Rows the context does not know are skipped.
        if (!r)
            continue;
        // A row that follows a TTL input or an analogue channel keeps its value; the band
        // shows that value again.
        if ((r->ttl_in_flags & kBoundFlag) || (r->analog_flags & kBoundFlag)) {
            follow_row(e.row, true);
            continue;
        }
        // With this window as sender, the row_value_changed handler ignores the echo.
        ctx->set_row_value(e.row, e.value, value_origin::user, this);
    }
}

void TEQGrp_Form::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // The middle and other buttons reach the model as eq_mouse_button::other.
    eq_mouse_button button = eq_mouse_button::other;
    if (e->button() == Qt::LeftButton)
        button = eq_mouse_button::left;
    else if (e->button() == Qt::RightButton)
        button = eq_mouse_button::right;
    send_edits(model_.mouse_down(at.x(), at.y(), button));
    draw_curves();
    update();
}

void TEQGrp_Form::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    const std::vector<row_edit_s> edits = model_.mouse_move(at.x(), at.y());
    send_edits(edits);
    // Curves are redrawn only while a hit band is dragged. update still runs because paint_bmp
    // rebuilds the read-out at every paint.
    if (model_.hit_band() >= 0 && model_.pressing())
        draw_curves();
    update();
}

void TEQGrp_Form::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    model_.mouse_up(at.x(), at.y());
    draw_curves();
    update();
}
