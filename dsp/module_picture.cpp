#include "dsp/module_picture.h"

#include "dsp/dsp_design.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <optional>

namespace {

constexpr int kLinePitch = 13;
constexpr int kTitleMargin = 48;

bool can_draw()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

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

QList<QByteArray> title_lines(const dsp_node_s& m, const QByteArray& title)
{
    QList<QByteArray> lines = title.split('*');
    lines.append("(" + QByteArray::number(m.instance() + 1) + ")");
    return lines;
}

int last_pin_row(const dsp_node_s& m)
{
    int last = 0;
    if (m.input_count > 0)
        last = std::max<int>(last, m.inputs[static_cast<size_t>(std::min<int>(m.input_count, kMaxPins) - 1)].row);
    if (m.output_count > 0)
        last = std::max<int>(last, m.outputs[static_cast<size_t>(std::min<int>(m.output_count, kMaxPins) - 1)].row);
    return last;
}

} // namespace

int title_text_width(const QByteArray& text)
{
    if (!can_draw())
        return 6 * static_cast<int>(text.size());
    return QFontMetrics(QFont()).horizontalAdvance(QString::fromLatin1(text));
}

void place_module_pins(dsp_node_s& m)
{
    for (int r = 0; r < kMaxPins; ++r) {
        auto& in = m.input_place(r);
        in.left = m.x;
        in.top = m.y + r * kPinPitch;
        in.right = m.x + kPinStrip;
        in.bottom = m.y + r * kPinPitch + kPinPitch;
        auto& out = m.output_place(r);
        out.left = m.x + m.width - kPinStrip;
        out.top = m.y + r * kPinPitch;
        out.right = m.x + m.width;
        out.bottom = m.y + r * kPinPitch + kPinPitch;
    }
}

void build_module_picture(dsp_node_s& m, const QByteArray& title, int32_t min_height)
{
    const QList<QByteArray> lines = title_lines(m, title);
    const bool drawn = can_draw();
    std::optional<QFontMetrics> title_metrics;
    if (drawn)
        title_metrics.emplace(QFont());
    int widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, drawn ? title_metrics->horizontalAdvance(QString::fromLatin1(l))
                                         : title_text_width(l));
    const int line_count = static_cast<int>(lines.size());
    const int height = std::max({last_pin_row(m) * kPinPitch + kPinPitch, static_cast<int>(min_height),
                                 line_count * kLinePitch + 10});
    m.height = height;
    m.width = widest + kTitleMargin;
    place_module_pins(m);

    if (!drawn) {
        m.picture = QImage();
        m.shown_picture = QImage();
        return;
    }
    QImage pic(m.width + 1, height + 1, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    {
        QPainter p(&pic);
        p.setPen(QColor(0, 0, 255));
        p.setBrush(module_colour::body);
        p.drawRect(kPinStrip, 0, m.width - 2 * kPinStrip, height - 1);

        QFontMetrics fm(p.font());
        p.setPen(Qt::black);
        for (int i = 0; i < line_count; ++i) {
            const QString text = QString::fromLatin1(lines[i]);
            const int x = (m.width - fm.horizontalAdvance(text)) / 2;
            const int y = i * kLinePitch + (height - line_count * kLinePitch) / 2 + 5 - 10;
            p.drawText(QRect(x, y, fm.horizontalAdvance(text) + 2, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                       text);
        }

        QColor fill = module_colour::body;
        QColor outline(0, 0, 255);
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
            if (output)
                tri << QPoint(m.width - 5, 10 * r + 1) << QPoint(m.width - 1, 10 * r + 5)
                    << QPoint(m.width - 5, 10 * r + 9);
            else
                tri << QPoint(0, 10 * r + 1) << QPoint(4, 10 * r + 5) << QPoint(0, 10 * r + 9);
            p.drawPolygon(tri);
        };
        for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i)
            if (m.input_place(m.inputs[static_cast<size_t>(i)].row).present)
                triangle(m.inputs[static_cast<size_t>(i)], false);
        for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j)
            if (m.output_place(m.outputs[static_cast<size_t>(j)].row).present)
                triangle(m.outputs[static_cast<size_t>(j)], true);
    }
    m.picture = pic;
    // Shares the plain picture until the shown one is drawn (a copy then).
    m.shown_picture = pic;
    m.shown_state.clear();
}

void draw_shown_picture(dsp_node_s& m)
{
    if (m.picture.isNull() || !can_draw()) {
        m.shown_picture = m.picture;
        return;
    }
    // The shown picture depends only on the selection, the pin marks and the used flags.
    QByteArray state(1, static_cast<char>(m.selected));
    for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i) {
        const auto& pin = m.inputs[static_cast<size_t>(i)];
        state.append(static_cast<char>(pin.used | (m.input_place(pin.row).marked << 1)));
    }
    for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j) {
        const auto& pin = m.outputs[static_cast<size_t>(j)];
        state.append(static_cast<char>(pin.used | (m.output_place(pin.row).marked << 1)));
    }
    if (state == m.shown_state && !m.shown_picture.isNull())
        return;
    m.shown_state = state;
    m.shown_picture = m.picture.copy();
    QPainter p(&m.shown_picture);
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
        p.drawText(QRect(x, pin.row * kPinPitch - 2, 30, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(n));
    };
    for (int i = 0; i < std::min<int>(m.input_count, kMaxPins); ++i) {
        const auto& pin = m.inputs[static_cast<size_t>(i)];
        const auto& place = m.input_place(pin.row);
        if (place.marked) {
            p.setPen(Qt::red);
            p.drawRect(place.left - m.x, place.top - m.y, kPinStrip, kPinPitch);
        }
        number(pin, i + 1, 10);
    }
    for (int j = 0; j < std::min<int>(m.output_count, kMaxPins); ++j) {
        const auto& pin = m.outputs[static_cast<size_t>(j)];
        const auto& place = m.output_place(pin.row);
        if (place.marked) {
            p.setPen(Qt::red);
            p.drawRect(place.left - m.x, place.top - m.y, kPinStrip, kPinPitch);
        }
        number(pin, j + 1, j + 1 >= 10 ? m.width - 24 : m.width - 18);
    }
}
