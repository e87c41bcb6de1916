#pragma once
// Graph and EQ windows of placed modules, driven through their real widgets: the module control
// windows are built from the installed (or a test's) layout tables, the mouse goes to the
// window as events, and what the window shows is read back from its picture.
#include "../module_window_fixture.h"

#include "controls/bmp_knob.h"
#include "controls/scheck_button.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/graph_paint.h"
#include "designer/graph/grp_form.h"
#include "support/as_user.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace graphtest {

using namespace mwtest;

inline QPoint centre(const rect_s& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline constexpr QRgb kLime = 0xFF00FF00u;

inline bool same_colour(QRgb a, QRgb b)
{
    return qRed(a) == qRed(b) && qGreen(a) == qGreen(b) && qBlue(a) == qBlue(b);
}

// Number of pixels of colour `c` inside `area` (clipped to the picture).
inline int count_colour(const QImage& img, const QRect& area, QRgb c)
{
    const QRect r = area.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += same_colour(img.pixel(x, y), c) ? 1 : 0;
    return n;
}

class GraphWindowTest : public ModuleWindowTest {
protected:
    template <class T>
    T* main_of(int row) const
    {
        return qobject_cast<T*>(main_control(row));
    }
    parameterlist& row(int r) { return parameter_table[static_cast<size_t>(r)]; }

    // The row of a module window with this display text (and EQ band, when given); -1 none.
    int row_named(const TComponentForm* w, const char* text, int band = -99) const
    {
        for (int r : rows_of(w)) {
            const parameterlist& p = parameter_table[static_cast<size_t>(r)];
            if (p.display_text == text && (band == -99 || p.eq_band == band))
                return r;
        }
        return -1;
    }

    // What the window shows now.
    static QImage shot(QWidget* w)
    {
        w->show();
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A value typed into a knob's box and Return, as a user sets a knob to a value (its module
    // window shown).
    void type_into_knob(int r, float v)
    {
        auto* k = main_of<TBMPKnob>(r);
        ASSERT_NE(k, nullptr) << "no knob shows row " << r;
        k->window()->show();
        ASSERT_TRUE(as_user::type_and_return(k->edit_box(), QString::number(double(v), 'g', 9)));
    }

    // A left-button drag: press at `from`, one move to `to`, release there.
    static void drag(QWidget* w, QPoint from, QPoint to)
    {
        send_mouse(w, QEvent::MouseButtonPress, from.x(), from.y(), Qt::LeftButton, Qt::LeftButton);
        send_mouse(w, QEvent::MouseMove, to.x(), to.y(), Qt::NoButton, Qt::LeftButton);
        send_mouse(w, QEvent::MouseButtonRelease, to.x(), to.y(), Qt::LeftButton, Qt::NoButton);
    }
    static void press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
    {
        send_mouse(w, QEvent::MouseButtonPress, at.x(), at.y(), b, b);
    }
    static void move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton)
    {
        send_mouse(w, QEvent::MouseMove, at.x(), at.y(), Qt::NoButton, held);
    }
    static void release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
    {
        send_mouse(w, QEvent::MouseButtonRelease, at.x(), at.y(), b, Qt::NoButton);
    }
};

} // namespace graphtest
