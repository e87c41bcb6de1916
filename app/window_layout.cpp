#include "app/window_layout.h"

#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/startup_windows.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/box_form.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
// Beside its title a title bar holds the window icon and three buttons (minimise, maximise,
// close), each about as wide as the bar is high, and some padding.
constexpr int kTitleBarFurniture = 4 * kAssumedTitleBar + 16;
// Window managers write titles in a bold font often larger than the application's.
constexpr double kTitleFontScale = 1.2;

// Windows that carry a frame and a place of their own (not popups, tool tips, splash screens).
bool is_placed_window(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// Windows whose descriptions give them a place.
struct described_window_s {
    const char* name;
    described_place place;
};
constexpr described_window_s kDescribedWindows[] = {
    {"Aut_MainForm", described_place::screen_centre},      // "User Management"
    {"Aut_EditForm", described_place::main_window_centre}, // "Account Properties"
    {"Aut_PW_CHKForm", described_place::screen_centre},    // "Password  check"
    {"Font_Form", described_place::main_window_centre},
    {"Progress_Form", described_place::screen_centre},
    {"RS232_adj_Fm", described_place::screen_centre},      // "VR Calibration"
    {"GetVer_Form", described_place::screen_centre},       // "Version Check"
    {"RS232_Update_Form", described_place::screen_centre}, // "DSP Update"
    {"MSGBX_Form", described_place::screen_centre},        // the status dialog
    {"AboutForm", described_place::screen_centre},
};

// A window that has opened once keeps the place it had (or the user gave it) when it opens
// again, unless its description places it.
constexpr const char* kOpenedOnce = "tessaly_opened_once";

// Shrinks one extent toward its minimum so that it fits `room`.
int fitted_extent(int extent, int room, int minimum)
{
    return extent > room ? std::max(room, minimum) : extent;
}

constexpr const char* kTitleStrut = "tessaly_title_strut";

// An empty item of that width at the end of a layout that sets its window's size (one fixed by
// its contents, a message box's).
void set_title_strut(QLayout& layout, int width)
{
    auto* strut = static_cast<QSpacerItem*>(layout.property(kTitleStrut).value<void*>());
    bool present = false;
    for (int i = 0; strut && i < layout.count(); ++i)
        present = present || layout.itemAt(i) == strut;
    if (!present) {
        strut = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (auto* grid = qobject_cast<QGridLayout*>(&layout))
            grid->addItem(strut, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        else
            layout.addItem(strut);
        layout.setProperty(kTitleStrut, QVariant::fromValue<void*>(strut));
    } else {
        strut->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    layout.invalidate();
}
} // namespace

QRect fitted_window_frame(QRect frame, const QRect& area, int top_limit, const QSize& min_frame)
{
    const int top = std::max(area.top(), top_limit);
    const int room_height = area.bottom() - top + 1;
    frame.setWidth(fitted_extent(frame.width(), area.width(), min_frame.width()));
    frame.setHeight(fitted_extent(frame.height(), room_height, min_frame.height()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.top() < top)
        frame.moveTop(top);
    return frame;
}

described_place described_place_of(const QString& object_name)
{
    for (const described_window_s& d : kDescribedWindows)
        if (object_name == QLatin1String(d.name))
            return d.place;
    return described_place::none;
}

WindowPlacer::WindowPlacer(const startup_windows_s& windows, QObject* parent) : QObject(parent), windows_(windows) {}

QRect WindowPlacer::centre_area_of(const QWidget* parent) const
{
    const QWidget* main = windows_.MainForm;
    if (!parent || parent == main) {
        const QRect area = available_screen_area(main ? main : parent);
        if (!main || !main->isVisible())
            return area;
        const QRect bar = window_frame(main);
        return QRect(bar.left(), bar.bottom() + 1, bar.width(), std::max(1, area.bottom() - bar.bottom()));
    }
    return window_frame(parent);
}

void WindowPlacer::place_opening(QWidget* w) const
{
    if (!w || !is_placed_window(w) || w == windows_.MainForm)
        return;
    const bool first = !w->property(kOpenedOnce).toBool();
    w->setProperty(kOpenedOnce, true);
    switch (described_place_of(w->objectName())) {
    case described_place::screen_centre:
        centre_window_frame(w, available_screen_area(w));
        return;
    case described_place::main_window_centre:
        centre_window_frame(w, centre_area_of(windows_.MainForm));
        return;
    case described_place::none:
        break;
    }
    if (!first || w->testAttribute(Qt::WA_Moved))
        return;
    const QWidget* parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    centre_window_frame(w, centre_area_of(parent));
}

void WindowPlacer::place_box(QWidget* box, const QWidget* owner) const
{
    if (!box)
        return;
    // The window system shows the application's name for an empty title.
    const QString title = box->windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box->windowTitle();
    const QMargins margins = window_frame_margins(box);
    const int room = available_screen_area(box).width() - margins.left() - margins.right();
    const int needed = std::min(title_bar_width(title) - margins.left() - margins.right(), room);
    // A box keeps the size it computed for its text: only its width grows. It computes its size
    // again whenever it lays itself out (as the window system maps it): a strut in its layout
    // keeps the width then.
    if (box->width() < needed) {
        if (QLayout* layout = box->layout())
            set_title_strut(*layout, needed - layout->contentsMargins().left() - layout->contentsMargins().right());
        box->setFixedWidth(needed);
    }
    centre_window_frame(box, centre_area_of(owner));
    fit(box);
    keep_clear_of_palette(box);
}

bool WindowPlacer::works_with_palette(const QWidget* w) const
{
    const startup_windows_s& s = windows_;
    return w == s.MainForm || w == s.ModeForm || w == s.TreeForm || w == s.MSGForm || w == s.Fm_preset
        || qobject_cast<const TImageForm*>(w) || qobject_cast<const TBoxForm*>(w) || qobject_cast<const TDSPDForm*>(w)
        || qobject_cast<const TMDForm*>(w);
}

void WindowPlacer::keep_clear_of_palette(QWidget* w) const
{
    const QWidget* palette = windows_.ModeForm;
    if (!w || !palette || !palette->isVisible() || !is_placed_window(w) || works_with_palette(w))
        return;
    const QRect p = window_frame(palette);
    const QRect frame = window_frame(w);
    if (!frame.intersects(p))
        return;
    const QRect area = available_screen_area(w);
    const int top = top_limit_for(w);
    const QRect candidates[] = {
        frame.translated(p.left() - 1 - frame.right(), 0),
        frame.translated(p.right() + 1 - frame.left(), 0),
        frame.translated(0, p.bottom() + 1 - frame.top()),
        frame.translated(0, p.top() - 1 - frame.bottom()),
    };
    QRect best;
    int best_move = 0;
    for (const QRect& c : candidates) {
        // Moved into the screen along the palette's side; the size stays.
        const QRect r = fitted_window_frame(c, area, top, frame.size());
        if (r.size() != frame.size() || !area.contains(r) || r.top() < top || r.intersects(p))
            continue;
        const int move = (r.topLeft() - frame.topLeft()).manhattanLength();
        if (best.isNull() || move < best_move) {
            best = r;
            best_move = move;
        }
    }
    if (!best.isNull())
        move_window_frame(w, best.topLeft());
}

int WindowPlacer::top_limit_for(const QWidget* w) const
{
    const QRect area = available_screen_area(w);
    const QWidget* main = windows_.MainForm;
    if (!main || w == main || !main->isVisible())
        return area.top();
    return std::max(area.top(), window_frame(main).bottom() + 1);
}

void WindowPlacer::fit(QWidget* w) const
{
    if (!w || !is_placed_window(w))
        return;
    const QRect frame = window_frame(w);
    const QMargins margins = window_frame_margins(w);
    const QSize min_frame = w->minimumSize().grownBy(margins);
    const QRect fitted = fitted_window_frame(frame, available_screen_area(w), top_limit_for(w), min_frame);
    if (fitted != frame)
        set_window_frame(w, fitted);
}


int title_bar_width(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * kTitleFontScale);
    else
        font.setPixelSize(static_cast<int>(font.pixelSize() * kTitleFontScale + 0.5));
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarFurniture;
}

void WindowPlacer::follow_title(QWidget* w) const
{
    if (!w || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
        return;
    const QString title = w->windowTitle();
    if (w->accessibleName() != title)
        w->setAccessibleName(title);
    if (!is_placed_window(w) || title.isEmpty() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    // Measuring a title loads fonts and shapes text: a hidden window waits for its show event.
    if (!w->isVisible())
        return;
    const int needed = title_bar_width(title) - window_frame_margins(w).left() - window_frame_margins(w).right();
    if (w->width() >= needed)
        return;
    if (QLayout* layout = w->layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        // The layout fixes the window's size at every change: a strut in it keeps the width.
        set_title_strut(*layout, needed - layout->contentsMargins().left() - layout->contentsMargins().right());
        layout->activate();
    } else if (w->minimumWidth() == w->maximumWidth()) {
        w->setFixedWidth(needed);
    } else if (!w->layout()) {
        // A window laid out by hand (a module window that scrolls) keeps the title's width.
        w->setMinimumWidth(needed);
        w->setMaximumWidth(std::max(w->maximumWidth(), needed));
        w->resize(needed, w->height());
    } else {
        w->resize(std::min(needed, w->maximumWidth()), w->height());
    }
}

void WindowPlacer::belong_to_main_window(QWidget* w) const
{
    const Qt::WindowType type = w->windowType();
    QWidget* main = windows_.MainForm;
    if (!w->isWindow() || (type != Qt::Dialog && type != Qt::Tool) || w == main || !main
        || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || w->windowModality() != Qt::NonModal)
        return;
    QWindow* handle = w->windowHandle();
    if (handle && !handle->transientParent() && main->windowHandle())
        handle->setTransientParent(main->windowHandle());
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && !event->spontaneous())
        belong_to_main_window(w);
    if (event->type() == QEvent::WindowTitleChange)
        follow_title(w);
    if (event->type() == QEvent::Show) {
        follow_title(w);
        if (!event->spontaneous())
            place_opening(w);
        fit(w);
        if (!event->spontaneous())
            keep_clear_of_palette(w);
    }
    return QObject::eventFilter(watched, event);
}
