/*
 * Keeps two pictures per module id: a plain one with the body, centred title lines and pin
 * triangles, and a shown one copied from it with the selection frame, pin marks and pin numbers
 * added. shown() builds a byte key of what each picture depends on and redraws only a picture
 * whose key differs from the stored one. The plain picture is checked first because the shown one
 * is copied from it. keep_only() drops entries of modules no longer listed, and drawn_ counts
 * every redraw.
 */
#include "dsp/ui/module_pictures.h"

#include "dsp/dsp_design.h"
#include "dsp/module_picture.h"
#include "platform/text8.h"

#include <QBuffer>
#include <QDataStream>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <unordered_set>

namespace {

// Any type other than 0, 1 or 2 sets known to false and returns an invalid colour, so the caller
// keeps the colours it had.
QColor pin_colour(int type, bool& known)
{
    known = true;
    switch (type) {
    case 0:
        return QColor(0, 0, 255);
    case 1:
        return QColor(255, 0, 127);
    case 2:
        return QColor(0, 127, 255);
    default:
        known = false;
        return QColor();
    }
}

// What the plain picture shows of a module.
QByteArray plain_key(const dsp_node_s& m)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // A change in any streamed field makes the key differ and forces a plain redraw; the loops
    // below read at most kMaxPins pins whatever the counts say.
    out << m.width << m.height << m.title_lines << m.input_count << m.output_count;
    for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i) {
        const node_pin_s& pin = m.inputs[static_cast<size_t>(i)];
        out << pin.row << pin.pin_type << m.places[static_cast<size_t>(pin.row)].present;
    }
    for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j) {
        const node_pin_s& pin = m.outputs[static_cast<size_t>(j)];
        // Output places follow the kMaxPins input places, so output row r uses place kMaxPins + r;
        // its present flag decides whether the triangle is drawn.
        out << pin.row << pin.pin_type << m.places[static_cast<size_t>(kMaxPins + pin.row)].present;
    }
    return key;
}

// What the shown picture adds: the selection, and each pin's use and mark.
QByteArray shown_key(const dsp_node_s& m)
{
    // One byte for the selection, then one per pin with its used flag in bit 0 and its place's
    // marked flag in bit 1, so a used and marked pin gives 3.
    QByteArray state(1, static_cast<char>(m.selected));
    for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i) {
        const auto& pin = m.inputs[static_cast<size_t>(i)];
        state.append(static_cast<char>(pin.used | (m.places[static_cast<size_t>(pin.row)].marked << 1)));
    }
    for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j) {
        const auto& pin = m.outputs[static_cast<size_t>(j)];
        state.append(static_cast<char>(pin.used | (m.places[static_cast<size_t>(kMaxPins + pin.row)].marked << 1)));
    }
    return state;
}

} // namespace

const QImage& ModulePictures::shown(const dsp_node_s& m)
{
    // operator[] adds an empty entry for a new id, and its null plain picture forces the first
    // draw below.
    entry_s& e = entries_[m.id];
    QByteArray key = plain_key(m);
    if (key != e.plain_key || e.plain.isNull()) {
        e.plain_key = std::move(key);
        draw_plain(m, e);
        // The state always holds at least the selection byte, so it never equals the cleared key
        // and the shown picture is redrawn from the new plain one.
        e.shown_key.clear();
    }
    QByteArray state = shown_key(m);
    if (state != e.shown_key || e.shown.isNull()) {
        e.shown_key = std::move(state);
        draw_shown(m, e);
    }
    return e.shown;
}

void ModulePictures::keep_only(const std::vector<dsp_node_s*>& modules)
{
    std::unordered_set<uint32_t> ids;
    for (const dsp_node_s* m : modules)
        ids.insert(m->id);
    // An empty list forgets every picture.
    std::erase_if(entries_, [&](const auto& e) { return !ids.count(e.first); });
}

void ModulePictures::draw_plain(const dsp_node_s& m, entry_s& e)
{
    ++drawn_;
    // One pixel wider and taller than the module, filled transparent so that the pin strips beside
    // the body stay clear.
    QImage pic(m.width + 1, m.height + 1, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setPen(QColor(0, 0, 255));
    p.setBrush(module_colour::body);
    p.drawRect(kPinStrip, 0, m.width - 2 * kPinStrip, m.height - 1);

    const QFontMetrics fm(p.font());
    p.setPen(Qt::black);
    const int line_count = static_cast<int>(m.title_lines.size());
    for (int i = 0; i < line_count; ++i) {
        const QString text = platform::from_8bit(m.title_lines[i]);
        // Centres each line: a 60-pixel-wide module with a 30-pixel line starts it at x = 15.
        const int x = (m.width - fm.horizontalAdvance(text)) / 2;
        const int y = i * kTitleLinePitch + (m.height - line_count * kTitleLinePitch) / 2 + 5 - 10;
        p.drawText(QRect(x, y, fm.horizontalAdvance(text) + 2, fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }

    QColor fill = module_colour::body;
    QColor outline(0, 0, 255);
    // fill and outline live outside the lambda, so a pin of unknown type keeps the colours of the
    // last known pin drawn before it, or the body colour and blue outline when there was none.
    auto triangle = [&](const node_pin_s& pin, bool output) {
        bool known = false;
        const QColor c = pin_colour(pin.pin_type, known);
        if (known) {
            fill = c;
            outline = c;
        }
        p.setPen(outline);
        p.setBrush(fill);
        const int r = pin.row;
        QPolygon tri;
        // Row r spans y from 10r+1 to 10r+9 with the tip at 10r+5, so row 2 gives 21, 25 and 29;
        // output tips reach x = m.width - 1, input tips x = 4.
        if (output)
            tri << QPoint(m.width - 5, 10 * r + 1) << QPoint(m.width - 1, 10 * r + 5) << QPoint(m.width - 5, 10 * r + 9);
        else
            tri << QPoint(0, 10 * r + 1) << QPoint(4, 10 * r + 5) << QPoint(0, 10 * r + 9);
        p.drawPolygon(tri);
    };
    for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i)
        if (m.places[static_cast<size_t>(m.inputs[static_cast<size_t>(i)].row)].present)
            triangle(m.inputs[static_cast<size_t>(i)], false);
    for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j)
        if (m.places[static_cast<size_t>(kMaxPins + m.outputs[static_cast<size_t>(j)].row)].present)
            triangle(m.outputs[static_cast<size_t>(j)], true);
    p.end();
    e.plain = pic;
}

void ModulePictures::draw_shown(const dsp_node_s& m, entry_s& e)
{
    ++drawn_;
    // Drawn on a copy so that the plain picture stays free of selection and marks for later
    // redraws.
    e.shown = e.plain.copy();
    QPainter p(&e.shown);
    p.setBrush(Qt::NoBrush);
    if (m.selected) {
        p.setPen(Qt::red);
        p.drawRect(kPinStrip, 0, m.width - 2 * kPinStrip, m.height - 1);
    }
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(8);
    p.setFont(f);
    const QFontMetrics fm(f);
    auto number = [&](const node_pin_s& pin, int n, int x) {
        p.setPen(pin.used ? QColor(Qt::black) : module_colour::unused_pin_number);
        p.drawText(QRect(x, pin.row * kPinPitch - 2, 30, fm.height()), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
    };
    auto mark = [&](const pin_place_s& place) {
        if (!place.marked)
            return;
        p.setPen(Qt::red);
        // Subtracting the module's position makes the place coordinates relative to the picture.
        p.drawRect(place.left - m.x, place.top - m.y, kPinStrip, kPinPitch);
    };
    for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i) {
        const auto& pin = m.inputs[static_cast<size_t>(i)];
        mark(m.places[static_cast<size_t>(pin.row)]);
        number(pin, i + 1, 10);
    }
    for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j) {
        const auto& pin = m.outputs[static_cast<size_t>(j)];
        mark(m.places[static_cast<size_t>(kMaxPins + pin.row)]);
        // Numbers of 10 and above start 6 pixels further left so both digits stay inside the
        // module; input numbers always start at x = 10.
        number(pin, j + 1, j + 1 >= 10 ? m.width - 24 : m.width - 18);
    }
}
