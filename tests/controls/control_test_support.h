#pragma once
// Helpers of the control tests: shared bitmaps loaded once, parameter rows made and removed,
// mouse and focus events sent straight to a widget, and pixel checks on a grabbed control.
#include "controls/control_registry.h"
#include "controls/graphic_globe.h"
#include "core/design_context.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace ctltest {

inline void ensure_bitmaps()
{
    if (control_bitmaps_loaded()) return;
    QString error;
    ASSERT_TRUE(load_control_bitmaps(&error)) << error.toStdString();
}

// A fresh design context with its control registry for every test.
class control_test : public ::testing::Test {
protected:
    void SetUp() override { ensure_bitmaps(); }

    // Adds a row to the parameter table and returns its number.
    int add_row(float value = 0.0f, float min = 0.0f, float max = 10.0f)
    {
        parameterlist r;
        r.value = value;
        r.min_value = min;
        r.max_value = max;
        parameter_table.push_back(r);
        return int(parameter_table.size()) - 1;
    }
    // Binds a control to a row of the tests' table, as a module window binds it.
    template <class Control>
    void bind(Control&& c, int row)
    {
        c->set_row_source(&ctx);
        c->set_para_idx(row);
    }
    bool set_ttl_in_channel(int row, int channel) { return ctx.set_ttl_in_channel(row, channel); }
    bool set_ttl_out_channel(int row, int channel) { return ctx.set_ttl_out_channel(row, channel); }
    bool set_ttl_analog_channel(int row, int channel) { return ctx.set_ttl_analog_channel(row, channel); }

    DesignContext ctx;
    ControlRegistry registry{ctx};
    std::vector<parameterlist>& parameter_table = ctx.parameter_table;
};

inline void send_mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    const QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonPress, x, y, b, b);
}

inline void drag_to(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseMove, x, y, Qt::NoButton, b);
}

inline void release(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
}

inline void click(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
    press(w, x, y, b);
    release(w, x, y, b);
}

inline void focus_out(QWidget* w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &e);
}

inline QImage grab(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor px(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

// Number of pixels of exactly `c` inside the rectangle.
inline int count_colour(const QImage& img, const QRect& r, const QColor& c)
{
    int n = 0;
    const QRect clip = r.intersected(img.rect());
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}

// Number of dark (text) pixels inside the rectangle.
inline int count_dark(const QImage& img, const QRect& r)
{
    int n = 0;
    const QRect clip = r.intersected(img.rect());
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x) n += qGray(img.pixel(x, y)) < 90;
    return n;
}

// The texts of a menu's entries, in their order.
inline QStringList captions(const QMenu* m)
{
    QStringList c;
    for (const QAction* a : m->actions())
        c << a->text();
    return c;
}

} // namespace ctltest
