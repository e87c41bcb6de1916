// Draws every installation bitmap of the program folder and writes it into the folder given
// on the command line: gen_bitmaps <out-folder>  (writes <out>/05.bmp and <out>/bmps/...).
//
// Bitmaps that the controls draw with the transparent colour key take the colour of their
// bottom-left pixel as "not drawn"; they are painted here on a key colour, edges blended
// against the button face so that no key-coloured fringe remains.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor key_colour(255, 0, 255);   // transparent key of the keyed bitmaps
const QColor btn_face(240, 240, 240);   // button face of the panels
const QColor panel_dark(46, 52, 60);    // front plate of the processor panels

QImage new_image(int w, int h, const QColor& fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Paints with antialiasing on a transparent layer, then flattens: pixels at least half
// covered are blended on the button face, the rest become the key colour.
QImage keyed(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage layer(w, h, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QImage out = new_image(w, h, key_colour);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QColor c = QColor::fromRgba(layer.pixel(x, y));
            if (c.alpha() < 128) continue;
            const double a = c.alphaF();
            out.setPixel(x, y, qRgb(int(c.red() * a + btn_face.red() * (1 - a) + 0.5),
                                    int(c.green() * a + btn_face.green() * (1 - a) + 0.5),
                                    int(c.blue() * a + btn_face.blue() * (1 - a) + 0.5)));
        }
    }
    // The bottom-left pixel must hold the key for the controls to see it.
    out.setPixel(0, h - 1, key_colour.rgb());
    return out;
}

bool save(const QImage& img, const QString& path, const char* format = "BMP")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, format)) {
        std::fprintf(stderr, "gen_bitmaps: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- level meter: LED segments, 3 pixels lit and 1 dark, green / amber / red --------------

QColor segment_colour(double frac, bool lit)
{
    QColor c = frac > 0.85 ? QColor(255, 40, 30) : frac > 0.65 ? QColor(255, 200, 20)
                                                                 : QColor(40, 230, 60);
    if (!lit) c = QColor(c.red() / 5 + 20, c.green() / 5 + 20, c.blue() / 5 + 20);
    return c;
}

// Vertical bar 10 x 102 filling from the bottom; horizontal 102 x 10 filling from the left.
QImage meter(bool vertical, bool lit)
{
    const int len = 102, thick = 10;
    QImage img = vertical ? new_image(thick, len, QColor(16, 18, 20))
                          : new_image(len, thick, QColor(16, 18, 20));
    QPainter p(&img);
    for (int s = 0; s + 3 <= len - 2; s += 4) {
        const double frac = double(s) / len;
        const QColor c = segment_colour(frac, lit);
        const int a = len - 1 - s - 3;   // distance from the full end
        QRect r = vertical ? QRect(2, a, thick - 4, 3) : QRect(s + 1, 2, 3, thick - 4);
        p.fillRect(r, c);
        if (lit) {   // a lighter core line gives the segment some depth
            QColor hi = c.lighter(140);
            if (vertical) p.fillRect(QRect(3, a + 1, thick - 6, 1), hi);
            else p.fillRect(QRect(s + 2, 3, 1, thick - 6), hi);
        }
    }
    return img;
}

// ---- lamp 20 x 20 ----------------------------------------------------------------------------

QImage lamp(const QColor& colour, bool on)
{
    return keyed(20, 20, [&](QPainter& p) {
        // bezel
        QLinearGradient bezel(0, 0, 0, 20);
        bezel.setColorAt(0, QColor(90, 90, 96));
        bezel.setColorAt(1, QColor(200, 200, 206));
        p.setPen(Qt::NoPen);
        p.setBrush(bezel);
        p.drawEllipse(QRectF(1, 1, 18, 18));
        // dome
        QRadialGradient dome(QPointF(8, 7), 9);
        if (on) {
            dome.setColorAt(0, colour.lighter(175));
            dome.setColorAt(0.45, colour);
            dome.setColorAt(1, colour.darker(170));
        } else {
            dome.setColorAt(0, QColor(120, 110, 110));
            dome.setColorAt(1, QColor(40, 36, 36));
        }
        p.setBrush(dome);
        p.drawEllipse(QRectF(3, 3, 14, 14));
        // glint
        p.setBrush(QColor(255, 255, 255, on ? 200 : 90));
        p.drawEllipse(QRectF(6, 5, 4, 3));
    });
}

// ---- fader -----------------------------------------------------------------------------------

// Horizontal track 150 x 23 (thumb centres 15..134 on a groove at y 11), vertical 19 x 150
// (groove at x 9, drawn at x 9 of the fader so that it meets the thumb's centre x 18).
QImage fader_track(bool vertical)
{
    const int w = vertical ? 19 : 150, h = vertical ? 150 : 23;
    return keyed(w, h, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        const int groove_c = vertical ? 9 : 11;
        // scale ticks, every 11.9 pixels over the thumb's travel
        for (int i = 0; i <= 10; ++i) {
            const double t = 15.0 + i * 11.9;
            const int tl = (i % 5 == 0) ? 4 : 2;
            p.setBrush(QColor(70, 70, 76));
            if (vertical) {
                p.drawRect(QRectF(groove_c - 7 - tl, t, tl, 1));
                p.drawRect(QRectF(groove_c + 7, t, tl, 1));
            } else {
                p.drawRect(QRectF(t, groove_c - 7 - tl, 1, tl));
                p.drawRect(QRectF(t, groove_c + 7, 1, tl));
            }
        }
        // the slot
        QRectF slot = vertical ? QRectF(groove_c - 2, 10, 5, h - 20)
                               : QRectF(10, groove_c - 2, w - 20, 5);
        p.setBrush(QColor(20, 20, 24));
        p.drawRoundedRect(slot, 2, 2);
        p.setBrush(QColor(255, 255, 255, 180));
        if (vertical) p.drawRect(QRectF(slot.right(), slot.top() + 1, 1, slot.height() - 2));
        else p.drawRect(QRectF(slot.left() + 1, slot.bottom(), slot.width() - 2, 1));
    });
}

// Horizontal thumb 25 x 16, vertical 16 x 25: a grey fader cap with a white index line.
QImage fader_thumb(bool vertical)
{
    const int w = vertical ? 16 : 25, h = vertical ? 25 : 16;
    return keyed(w, h, [&](QPainter& p) {
        QLinearGradient g(0, 0, vertical ? 0 : w, vertical ? h : 0);
        g.setColorAt(0, QColor(205, 208, 214));
        g.setColorAt(0.45, QColor(120, 124, 132));
        g.setColorAt(0.55, QColor(100, 104, 112));
        g.setColorAt(1, QColor(190, 194, 200));
        p.setPen(QPen(QColor(30, 30, 34), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 250));
        if (vertical) p.drawRect(QRectF(2, 12, w - 4, 1.4));
        else p.drawRect(QRectF(12, 2, 1.4, h - 4));
    });
}

// ---- selector --------------------------------------------------------------------------------

QImage radio_dot()
{
    return keyed(10, 10, [](QPainter& p) {
        QRadialGradient g(QPointF(4, 4), 5);
        g.setColorAt(0, QColor(120, 255, 120));
        g.setColorAt(1, QColor(0, 120, 20));
        p.setPen(QPen(QColor(0, 60, 10), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(1, 1, 8, 8));
    });
}

void etched_frame(QPainter& p, const QRect& r)
{
    p.setPen(QColor(160, 160, 160));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawRect(r.adjusted(1, 1, 0, 0));
}

void radio_ring(QPainter& p, int x, int y)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x + 0.5, y + 0.5, 9, 9));
    p.restore();
}

// Full panel 200 x 46: "Bypass" ring at (10, 9), "TTL in" ring at (95, 9), the mute switch
// seat at (8, 23) and the channel list seat at (105, 22). Texts are added by the program.
QImage panel_full()
{
    QImage img = new_image(200, 46, btn_face);
    QPainter p(&img);
    etched_frame(p, QRect(0, 0, 200, 46));
    p.setPen(QColor(160, 160, 160));
    p.drawLine(90, 3, 90, 20);
    p.setPen(Qt::white);
    p.drawLine(91, 3, 91, 20);
    radio_ring(p, 10, 9);
    radio_ring(p, 95, 9);
    p.setPen(QColor(130, 130, 130));
    p.drawRect(7, 22, 36, 21);   // seat of the switch face (8, 23, 35 x 20)
    return img;
}

// Compact panel 80 x 36: rings at (5, 6) and (5, 22); the channel text goes to (54, 18).
QImage panel_compact()
{
    QImage img = new_image(80, 36, btn_face);
    QPainter p(&img);
    etched_frame(p, QRect(0, 0, 80, 36));
    radio_ring(p, 5, 6);
    radio_ring(p, 5, 22);
    return img;
}

// ---- knob face 34 x 34 -----------------------------------------------------------------------

QImage knob_face()
{
    QImage img = new_image(34, 34, btn_face);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // scale dots over the sweep of 263.6 degrees
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    // skirt
    QRadialGradient skirt(QPointF(17, 17), 17);
    skirt.setColorAt(0.0, QColor(70, 72, 78));
    skirt.setColorAt(0.85, QColor(40, 42, 46));
    skirt.setColorAt(1.0, QColor(20, 20, 22));
    p.setBrush(skirt);
    p.drawEllipse(QRectF(0.5, 0.5, 33, 33));
    // knurled edge
    p.setPen(QPen(QColor(90, 92, 98), 1));
    for (int i = 0; i < 36; ++i) {
        const double a = i * M_PI / 18;
        p.drawLine(QPointF(17 + 14.5 * std::sin(a), 17 - 14.5 * std::cos(a)),
                   QPointF(17 + 16.2 * std::sin(a), 17 - 16.2 * std::cos(a)));
    }
    // cap
    QLinearGradient cap(5, 5, 29, 29);
    cap.setColorAt(0, QColor(150, 152, 160));
    cap.setColorAt(1, QColor(55, 57, 62));
    p.setPen(QPen(QColor(25, 25, 28), 1));
    p.setBrush(cap);
    p.drawEllipse(QRectF(5, 5, 24, 24));
    QRadialGradient top(QPointF(14, 13), 10);
    top.setColorAt(0, QColor(130, 132, 140));
    top.setColorAt(1, QColor(72, 74, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(top);
    p.drawEllipse(QRectF(7.5, 7.5, 19, 19));
    return img;
}

// ---- group button move grip 10 x 10 ----------------------------------------------------------

QImage move_grip()
{
    QImage img = new_image(10, 10, btn_face);
    QPainter p(&img);
    for (int y = 1; y < 10; y += 3) {
        for (int x = 1; x < 10; x += 3) {
            img.setPixel(x, y, qRgb(255, 255, 255));
            img.setPixel(x + 1, y + 1, qRgb(110, 110, 110));
        }
    }
    return img;
}

// ---- splash, about, icon ---------------------------------------------------------------------

void draw_mini_knob(QPainter& p, QPointF c, double r, double turn)
{
    QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.4);
    g.setColorAt(0, QColor(150, 154, 162));
    g.setColorAt(1, QColor(30, 32, 36));
    p.setPen(QPen(QColor(10, 10, 12), 1.2));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    const double a = -2.3 + 4.6 * turn;
    p.setPen(QPen(QColor(255, 80, 40), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(r * 0.8 * std::sin(a), -r * 0.8 * std::cos(a)));
    p.setPen(QPen(QColor(180, 190, 200), 1));
    for (int i = 0; i <= 10; ++i) {
        const double t = -2.3 + 0.46 * i;
        p.drawLine(c + QPointF((r + 3) * std::sin(t), -(r + 3) * std::cos(t)),
                   c + QPointF((r + 6) * std::sin(t), -(r + 6) * std::cos(t)));
    }
}

QImage splash()
{
    QImage img = new_image(400, 300, panel_dark);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient bg(0, 0, 0, 300);
    bg.setColorAt(0, QColor(62, 70, 82));
    bg.setColorAt(1, QColor(24, 27, 32));
    p.fillRect(img.rect(), bg);
    // brushed rack plate
    QRectF plate(20, 150, 360, 110);
    QLinearGradient pg(0, plate.top(), 0, plate.bottom());
    pg.setColorAt(0, QColor(112, 118, 128));
    pg.setColorAt(1, QColor(70, 74, 82));
    p.setPen(QPen(QColor(10, 10, 12), 1.5));
    p.setBrush(pg);
    p.drawRoundedRect(plate, 6, 6);
    for (int i = 0; i < 4; ++i)
        draw_mini_knob(p, QPointF(60 + i * 55, 195), 14, 0.2 + 0.2 * i);
    // meter bridge
    for (int ch = 0; ch < 4; ++ch) {
        const int x = 290 + ch * 18;
        const int lit = 5 + (ch * 7) % 11;
        for (int s = 0; s < 16; ++s) {
            const double frac = s / 16.0;
            p.fillRect(QRectF(x, 245 - s * 5.5, 10, 4), segment_colour(frac, s < lit));
        }
    }
    // faders under the knobs
    for (int i = 0; i < 4; ++i) {
        const double x = 45 + i * 55;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(15, 15, 18));
        p.drawRoundedRect(QRectF(x, 232, 30, 4), 2, 2);
        p.setBrush(QColor(200, 204, 210));
        p.drawRoundedRect(QRectF(x + 5 + i * 5, 226, 8, 16), 2, 2);
    }
    // name
    QFont title("DejaVu Sans", 34, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(240, 244, 250));
    p.drawText(QRectF(0, 30, 400, 60), Qt::AlignHCenter | Qt::AlignVCenter, "Tessaly");
    QFont sub("DejaVu Sans", 11);
    p.setFont(sub);
    p.setPen(QColor(170, 190, 215));
    p.drawText(QRectF(0, 88, 400, 24), Qt::AlignHCenter | Qt::AlignVCenter,
               "Corvanix audio processor designer");
    p.setPen(QPen(QColor(255, 120, 40), 2));
    p.drawLine(QPointF(120, 122), QPointF(280, 122));
    QFont small("DejaVu Sans", 8);
    p.setFont(small);
    p.setPen(QColor(150, 158, 170));
    // Above the splash's progress bar, which covers the bottom 20 of its 301 rows.
    p.drawText(QRectF(0, 258, 388, 20), Qt::AlignRight | Qt::AlignVCenter, "Loading...");
    return img;
}

// A processor chip with a knob on it: the About picture (48 x 48) and the icon (32 x 32).
QImage chip_picture(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    p.setPen(QPen(QColor(200, 170, 60), 2));
    for (int i = 0; i < 5; ++i) {
        const double t = 12 + i * 6;
        p.drawLine(QPointF(t, 3), QPointF(t, 9));
        p.drawLine(QPointF(t, 39), QPointF(t, 45));
        p.drawLine(QPointF(3, t), QPointF(9, t));
        p.drawLine(QPointF(39, t), QPointF(45, t));
    }
    QLinearGradient body(8, 8, 40, 40);
    body.setColorAt(0, QColor(70, 78, 92));
    body.setColorAt(1, QColor(22, 25, 30));
    p.setPen(QPen(QColor(8, 8, 10), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(8, 8, 32, 32), 3, 3);
    draw_mini_knob(p, QPointF(24, 24), 9, 0.7);
    return img;
}

QImage about_picture()
{
    QImage img = new_image(48, 48, btn_face);
    QPainter p(&img);
    p.drawImage(0, 0, chip_picture(48));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_bitmaps <out-folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString b = out + "/bmps/";
    bool ok = true;
    ok &= save(meter(true, true), b + "volumn_fg.bmp");
    ok &= save(meter(true, false), b + "volumn_bg.bmp");
    ok &= save(meter(false, true), b + "volumn_ver_fg.bmp");
    ok &= save(meter(false, false), b + "volumn_ver_bg.bmp");
    ok &= save(lamp(QColor(), false), b + "imled_off.bmp");
    ok &= save(lamp(QColor(235, 30, 25), true), b + "imled_on0.bmp");
    ok &= save(lamp(QColor(30, 220, 50), true), b + "imled_on1.bmp");
    ok &= save(lamp(QColor(255, 180, 0), true), b + "imled_on2.bmp");
    ok &= save(fader_track(false), b + "zelbar_bg.bmp");
    ok &= save(fader_thumb(false), b + "zelbar_fg.bmp");
    ok &= save(fader_track(true), b + "zelbar_ver_bg.bmp");
    ok &= save(fader_thumb(true), b + "zelbar_ver_fg.bmp");
    ok &= save(radio_dot(), b + "radio.bmp");
    ok &= save(panel_full(), b + "radio_panel_normal2.bmp");
    ok &= save(panel_compact(), b + "radio_panel_moniter1.bmp");
    ok &= save(move_grip(), b + "g_move.bmp");
    ok &= save(splash(), b + "startup.bmp");
    ok &= save(about_picture(), b + "about.bmp");
    ok &= save(chip_picture(32), b + "Cpu_bmp.Ico", "ICO");
    ok &= save(knob_face(), out + "/05.bmp");
    return ok ? 0 : 1;
}
