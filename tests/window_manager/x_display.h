#pragma once
// An X server of the test process's own (Xvfb on a display it picks itself, 1366 x 768, the
// smallest screen the program is laid out for) managed by a window manager (openbox, or the one
// the environment variable TESSALY_WINDOW_MANAGER names: openbox, xfwm4 or metacity), and what
// the tests ask of that server: the order in which it stacks the top-level windows,
// where a window lies on the screen, the windows the window manager manages, and pointer
// moves, presses and clicks (XTEST) that the server delivers, as a user's, to whichever window
// shows at that point.
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

// Xvfb and its window manager, started before the application connects to the display and
// ended with this object.
class ManagedXDisplay {
public:
    // The window manager the environment asks for ("openbox" when it names none).
    static QString window_manager();

    ManagedXDisplay() = default;
    ~ManagedXDisplay();
    ManagedXDisplay(const ManagedXDisplay&) = delete;
    ManagedXDisplay& operator=(const ManagedXDisplay&) = delete;

    // Starts the server on a free display and the window manager on it, and waits (bounded)
    // until the window manager has taken the screen; false with `error` set otherwise.
    bool start(QString* error);
    // ":N"
    QString name() const { return display_; }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1; // leads a process group of its own (the window manager and its helpers)
    QString display_;
    QString config_home_;
};

// A connection of the test's own to the display, beside the application's.
class XServerView {
public:
    explicit XServerView(const QString& display);
    ~XServerView();
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    bool connected() const { return connection_ != nullptr; }

    // The window's top-level ancestor (the frame the window manager put it in, or the window
    // itself), 0 when the window is not on the display.
    uint32_t frame_of(uint32_t window) const;
    // The top-level windows, from the bottom of the stack to its top.
    std::vector<uint32_t> stacking() const;
    // The place of `window`'s frame in stacking() (0 at the bottom), -1 when it has none.
    int stack_index(uint32_t window) const;
    // The window and every one of its ancestors are mapped: the server shows it.
    bool viewable(uint32_t window) const;
    // A point of the window in root (screen) coordinates.
    QPoint to_root(uint32_t window, QPoint local) const;
    // The window's rectangle on the screen (its inside, without the frame).
    QRect rect_on_root(uint32_t window) const;
    // The windows the window manager manages (_NET_CLIENT_LIST).
    std::vector<uint32_t> managed_windows() const;
    // The window's _NET_WM_PID (0: none) and its title (_NET_WM_NAME, else WM_NAME).
    qint64 pid_of(uint32_t window) const;
    QString title_of(uint32_t window) const;
    // The window the window is transient for (WM_TRANSIENT_FOR), 0 when none.
    uint32_t transient_for(uint32_t window) const;

    // The pointer moves to `p` and its left button is pressed and released there.
    void click(QPoint p);
    // The pointer moves to `p` (root coordinates), the buttons held staying held.
    void move_pointer(QPoint p);
    // A pointer button (1 left, 2 middle, 3 right) goes down or up where the pointer is.
    void press(int button);
    void release(int button);

private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
};
