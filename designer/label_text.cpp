#include "designer/label_text.h"

#include "platform/text8.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Characters a painter draws nothing for (it shapes them, then hides them): a soft hyphen only
// in a font that draws it as one, not where a symbol-encoded font has a glyph of its own at its
// code.
bool hidden_character(QChar c, bool soft_hyphen_drawn)
{
    switch (c.unicode()) {
    case QChar::LineFeed:
    case 0x000C: // form feed
    case QChar::CarriageReturn:
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator: return true;
    case QChar::SoftHyphen: return !soft_hyphen_drawn;
    default: return false;
    }
}

// Whether a painter draws a glyph for a soft hyphen in `font`, which it then gives an advance: a
// symbol-encoded font's glyph at that code (an arrow in a font of symbols).
bool draws_soft_hyphen(const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(QString(QChar(QChar::SoftHyphen))) > 0;
}

// A paint engine that draws nothing and notes where a painter puts each item of text it hands
// it that draws something: one for each run of glyphs of one font.
class RunStartEngine final : public QPaintEngine {
public:
    explicit RunStartEngine(bool soft_hyphen_drawn)
        : QPaintEngine(QPaintEngine::AllFeatures), soft_hyphen_drawn_(soft_hyphen_drawn)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QString text = item.text();
        if (std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return hidden_character(c, soft_hyphen_drawn_); }))
            return;
        starts.push_back(at.x());
        blank.push_back(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }));
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<qreal> starts;
    std::vector<bool> blank; // whether an item holds only white space

private:
    bool soft_hyphen_drawn_;
};

// A device with the resolution of a new image, as a text laid out without one has.
class RunStartDevice final : public QPaintDevice {
public:
    explicit RunStartDevice(bool soft_hyphen_drawn) : engine_(soft_hyphen_drawn) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const RunStartEngine& items() const { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmPhysicalDpiX: return image_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return image_.logicalDpiY();
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        default: return 1 << 20; // width, height and their millimetres: room for any line
        }
    }

private:
    mutable RunStartEngine engine_;
    QImage image_{1, 1, QImage::Format_Mono};
};

// Where QPainter::drawText(point, text) begins each of `runs` runs of glyphs of one font that
// draw something, from the text's start: those of a line laid out whole are the painter's, in
// the same order, but for the white space that ends the line. Empty when they are not.
std::vector<qreal> painter_run_starts(const QFont& font, const QString& text, qsizetype runs, bool soft_hyphen_drawn)
{
    RunStartDevice device(soft_hyphen_drawn);
    QPainter p(&device);
    p.setFont(font);
    p.drawText(QPointF(0, 0), text);
    p.end();
    std::vector<qreal> starts = device.items().starts;
    const std::vector<bool>& blank = device.items().blank;
    if (qsizetype(starts.size()) < runs || !std::all_of(blank.begin() + runs, blank.end(), [](bool b) { return b; }))
        return {};
    starts.resize(size_t(runs));
    return starts;
}

// Whether two runs draw in the same font.
bool same_font(const QGlyphRun& a, const QGlyphRun& b) { return a.rawFont() == b.rawFont(); }

} // namespace

laid_out_text_s lay_out_text(const QFont& font, const QString& text)
{
    laid_out_text_s out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(QGuiApplication::layoutDirection()); // as a painter draws by default
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(0); // one line, whatever its width, as nothing wraps
    layout.endLayout();
    if (!line.isValid())
        return out;
    out.ascent = line.ascent();
    // The painter's advance, which a soft hyphen ending the line does not widen.
    const qreal advance = line.cursorToX(int(text.size()));
    out.width = qRound(advance);
    out.runs = line.glyphRuns();
    const bool soft_hyphen_drawn = text.contains(QChar::SoftHyphen) && draws_soft_hyphen(font);
    // A soft hyphen ending the line shows as a hyphen in its runs; a painter draws none (where
    // the font draws it as a soft hyphen).
    if (text.endsWith(QChar::SoftHyphen) && !soft_hyphen_drawn)
        for (const QGlyphRun& hyphen : line.glyphRuns(int(text.size()) - 1, 1)) {
            const auto last = std::find_if(out.runs.rbegin(), out.runs.rend(),
                                           [](const QGlyphRun& run) { return !run.positions().isEmpty(); });
            if (hyphen.glyphIndexes().size() == 1 && last != out.runs.rend() && same_font(*last, hyphen)
                && last->glyphIndexes().last() == hyphen.glyphIndexes().first()) {
                last->setGlyphIndexes(last->glyphIndexes().mid(0, last->glyphIndexes().size() - 1));
                last->setPositions(last->positions().mid(0, last->positions().size() - 1));
            }
        }
    out.runs.removeIf([](const QGlyphRun& run) { return run.positions().isEmpty(); });
    // Each run where the painter begins it: a line's runs of one item follow the advances of the
    // characters the painter does not draw (a soft hyphen, CR, LF, FF) too. (A text without them
    // has its runs where the painter draws them.)
    const auto hidden = [soft_hyphen_drawn](QChar c) { return hidden_character(c, soft_hyphen_drawn); };
    const std::vector<qreal> starts = std::any_of(text.cbegin(), text.cend(), hidden)
                                          ? painter_run_starts(font, text, out.runs.size(), soft_hyphen_drawn)
                                          : std::vector<qreal>();
    if (!starts.empty())
        for (qsizetype k = 0; k < out.runs.size(); ++k) {
            QGlyphRun& run = out.runs[k];
            const qreal dx = starts[size_t(k)] - run.positions().first().x();
            if (dx == 0)
                continue;
            QList<QPointF> at = run.positions();
            for (QPointF& p : at)
                p.rx() += dx;
            run.setPositions(at);
        }
    std::stable_sort(out.runs.begin(), out.runs.end(), [](const QGlyphRun& a, const QGlyphRun& b) {
        return a.positions().first().x() < b.positions().first().x();
    });
    // A run ends where the next begins, or where a tab between them begins: a tab is drawn
    // as nothing, and its room has no underline. (Only a font with decorations needs the tabs.)
    std::vector<qreal> tabs;
    if (font.underline() || font.strikeOut() || font.overline())
        for (qsizetype i = text.indexOf(QLatin1Char('\t')); i >= 0; i = text.indexOf(QLatin1Char('\t'), i + 1))
            tabs.push_back(line.cursorToX(int(i)));
    std::sort(tabs.begin(), tabs.end());
    for (qsizetype k = 0; k < out.runs.size(); ++k) {
        QGlyphRun& run = out.runs[k];
        // The painter draws the decorations itself, over the whole of each run.
        run.setUnderline(false);
        run.setStrikeOut(false);
        run.setOverline(false);
        const qreal from = run.positions().first().x();
        qreal to = k + 1 < out.runs.size() ? out.runs[k + 1].positions().first().x() : advance;
        const auto tab = std::lower_bound(tabs.begin(), tabs.end(), run.positions().last().x());
        if (tab != tabs.end() && *tab < to)
            to = *tab;
        out.run_x.emplace_back(from, to);
        out.glyphs += run.glyphIndexes().size();
    }
    return out;
}

namespace {

// The glyphs of a run from `first` on, `count` of them, drawn at their places: the run's first
// glyph at its own x from `origin` (the text's start, at its line's top).
void draw_glyphs(QPainter& p, const QGlyphRun& run, qsizetype first, qsizetype count, QPointF origin)
{
    if (count <= 0)
        return;
    QList<QPointF> positions = run.positions().mid(first, count);
    const qreal x = positions.first().x();
    for (QPointF& at : positions)
        at.rx() -= x;
    QGlyphRun part = run;
    part.setGlyphIndexes(run.glyphIndexes().mid(first, count));
    part.setPositions(positions);
    p.drawGlyphRun(origin + QPointF(x, 0), part);
}

// The lines a font's underline, strike-out and overline draw under, through and over the part of
// a text from `from` to `to` (x of the painter) on `baseline`, in the font of `raw`: each from
// the floor of its start to the floor of its end, as thick as the font's lines, in the pen's
// colour.
void draw_decorations(QPainter& p, const QFont& font, const QRawFont& raw, qreal from, qreal to, qreal baseline)
{
    if (!font.underline() && !font.strikeOut() && !font.overline())
        return;
    const QPen old = p.pen();
    const QBrush old_brush = p.brush();
    p.setBrush(Qt::NoBrush);
    QPen pen = old;
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(raw.lineThickness());
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const QLineF line(std::floor(from), baseline, std::floor(to), baseline);
    if (font.underline()) {
        // Below the baseline by the font's underline position rounded up, within its descent.
        const qreal offset = raw.underlinePosition();
        qreal below = std::ceil(offset) + 0.5;
        if (offset <= raw.descent())
            below = std::min(below, raw.descent() - 0.5);
        p.drawLine(line.translated(0, below));
    }
    if (font.strikeOut())
        p.drawLine(line.translated(0, -raw.ascent() / 3.0));
    if (font.overline())
        p.drawLine(line.translated(0, -raw.ascent()));
    p.setPen(old);
    p.setBrush(old_brush);
}

} // namespace

void draw_laid_out_text(QPainter& p, const laid_out_text_s& text, const QFont& font, QPointF baseline,
                        const QRectF& area)
{
    const QPointF origin(baseline.x(), baseline.y() - text.ascent);
    for (qsizetype k = 0; k < text.runs.size(); ++k) {
        const QGlyphRun& run = text.runs[k];
        const QRawFont raw = run.rawFont();
        // A glyph's ink may reach beyond its advance (italics, overhangs): by less than a line
        // height and its widest character.
        const qreal reach = raw.ascent() + raw.descent() + raw.maxCharWidth();
        const qreal from = area.left() - reach - origin.x(), to = area.right() + reach - origin.x();
        const auto [run_from, run_to] = text.run_x[size_t(k)];
        if (run_to < from || run_from > to)
            continue;
        const QList<QPointF>& at = run.positions();
        qsizetype first = 0, last = at.size();
        if (!run.isRightToLeft()) {
            first = std::lower_bound(at.begin(), at.end(), from, [](const QPointF& a, qreal x) { return a.x() < x; })
                    - at.begin();
            last = std::upper_bound(at.begin(), at.end(), to, [](qreal x, const QPointF& a) { return x < a.x(); })
                   - at.begin();
        }
        draw_glyphs(p, run, first, last - first, origin);
        draw_decorations(p, font, raw, origin.x() + run_from, origin.x() + run_to, baseline.y());
    }
}

const laid_out_text_s& LaidOutLabels::find_or_make(const QFont& font, const QByteArray& font_key,
                                                   const QByteArray& bytes)
{
    const key_s key{font_key, bytes};
    if (const auto it = index_.constFind(key); it != index_.constEnd()) {
        kept_.splice(kept_.begin(), kept_, it.value());
        return kept_.front().text;
    }
    entry_s e{key, {}, 0};
    const QString text = platform::from_8bit(bytes);
    if (bytes.size() <= kDrawnWhole) {
        e.text.width = QFontMetrics(font).horizontalAdvance(text);
        e.cost = bytes.size() + 1;
    } else {
        e.text = lay_out_text(font, text);
        e.cost = e.text.glyphs + 1;
    }
    while (!kept_.empty() && kept_cost_ + e.cost > kKeepGlyphs) {
        kept_cost_ -= kept_.back().cost;
        kept_laid_out_ -= kept_.back().text.glyphs;
        index_.remove(kept_.back().key);
        kept_.pop_back();
    }
    kept_cost_ += e.cost;
    kept_laid_out_ += e.text.glyphs;
    kept_.push_front(std::move(e));
    index_.insert(key, kept_.begin());
    return kept_.front().text;
}

int LaidOutLabels::width(const QFont& font, const QByteArray& font_key, const QByteArray& text)
{
    return find_or_make(font, font_key, text).width;
}

const laid_out_text_s& LaidOutLabels::text(const QFont& font, const QByteArray& font_key, const QByteArray& bytes)
{
    return find_or_make(font, font_key, bytes);
}

void LaidOutLabels::clear()
{
    kept_.clear();
    index_.clear();
    kept_cost_ = 0;
    kept_laid_out_ = 0;
}
