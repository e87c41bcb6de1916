/*
 * Starts a virtual X server (Xvfb) with a window manager on it, and reads and drives that server
 * over xcb. ManagedXDisplay::start checks that the programs are installed, starts Xvfb, and learns
 * its display number through a pipe. It then starts the chosen window manager in a process group
 * of its own, with a filtered environment and a temporary configuration folder, and waits until
 * the root window names the manager's check window. The destructor ends the manager's group first,
 * then the server, then removes that folder. XServerView holds one connection and its root; with
 * no connection every query returns an empty value, and each input method sends XTEST events and
 * ends with a round trip.
 */
#include "x_display.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// This process's environment, passed to posix_spawnp when no other is given and copied for the
// window manager's.
extern char** environ;

namespace {
// Bounds, in milliseconds, for Xvfb to write its display number and for the window manager to take
// the screen.
constexpr int kServerStartMs = 10000;
constexpr int kManagerStartMs = 10000;

// xcb replies are allocated with malloc and must be released with free; xcb_reply owns one and
// frees it when it goes out of scope.
struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using xcb_reply = std::unique_ptr<T, free_deleter>;

// Starts `args` with `env` (null: this process's), its input and output on /dev/null; the
// descriptors this process opened without close-on-exec stay open in it. With `own_group` it
// leads a process group of its own, which end_process ends whole. -1 when it could not be
// started.
pid_t spawn(const std::vector<std::string>& args, char** env, bool own_group = false)
{
    // The pointers point into the strings of `args`, which outlive the spawn call; posix_spawn
    // takes a null-terminated array.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 are reopened on /dev/null in the child only.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (own_group) {
        // With process group 0 the child's own pid becomes its group id, so end_process can signal
        // -pid and reach dbus-run-session and the xfwm4 it starts together.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0] and returns an error number rather than setting
    // errno; `pid` is meaningful only when it returns 0.
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), env ? env : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Ends the process (with `group`, every process of the group it leads) and waits for it.
void end_process(pid_t& pid, bool group = false)
{
    // A process that never started (-1) or was already ended is skipped, so the destructor's calls
    // do nothing after a failed start.
    if (pid <= 0)
        return;
    ::kill(group ? -pid : pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Reset so that a later call sends no signal to a reused pid.
    pid = -1;
}

// Interns the atom, creating it if the server lacks it (only_if_exists is 0); XCB_ATOM_NONE when
// no reply comes.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The property's value as bytes (empty when it is not set).
QByteArray property_bytes(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    // The length is counted in 32-bit units, so up to 1<<16 units (256 KiB) are read; a property
    // of another type yields a zero-length value, so empty too.
    xcb_reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr));
    if (!r)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
}

xcb_window_t root_of(xcb_connection_t* c)
{
    // The first screen of the setup, the only one Xvfb is started with ("-screen 0").
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return s ? s->root : 0;
}

// The window manager has taken the screen: the root names its check window.
bool window_manager_runs(xcb_connection_t* c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // The property holds one 32-bit window id, so fewer than 4 bytes means the manager has not set
    // it yet.
    return property_bytes(c, root_of(c), check, XCB_ATOM_WINDOW).size() >= 4;
}

// How a window manager is started on a display of its own: without a session manager, with its
// own defaults. xfwm4 reads its settings over a session bus of its own.
struct window_manager_s {
    const char* name;
    std::vector<std::string> command;
};

// TESSALY_WINDOW_MANAGER is matched against `name`; `command` is what spawn runs, its first word
// the program looked up on PATH.
const window_manager_s kWindowManagers[] = {
    {"openbox", {"openbox", "--sm-disable"}},
    {"xfwm4", {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"}},
    {"metacity", {"metacity", "--sm-disable"}},
};
} // namespace

QString ManagedXDisplay::window_manager()
{
    const QString named = qEnvironmentVariable("TESSALY_WINDOW_MANAGER");
    return named.isEmpty() ? QStringLiteral("openbox") : named;
}

ManagedXDisplay::~ManagedXDisplay()
{
    end_process(manager_, true);
    end_process(server_);
    if (!config_home_.isEmpty())
        QDir(config_home_).removeRecursively();
}

bool ManagedXDisplay::start(QString* error)
{
    // Stores the reason when `error` is not null and returns false, so each failing step ends with
    // return fail(...).
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return fail(QStringLiteral("Xvfb is not installed (scripts/deps.sh installs it)"));
    const QString manager = window_manager();
    const window_manager_s* chosen = nullptr;
    for (const window_manager_s& m : kWindowManagers)
        if (manager == QLatin1String(m.name))
            chosen = &m;
    if (!chosen)
        return fail(QStringLiteral("no window manager named %1 (TESSALY_WINDOW_MANAGER: openbox, xfwm4 or metacity)").arg(manager));
    // Both the launcher and the manager must be installed: for xfwm4 that means "dbus-run-session"
    // and "xfwm4"; for openbox the same program is checked twice.
    for (const std::string& program : {chosen->command.front(), std::string(chosen->name)})
        if (QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty())
            return fail(QStringLiteral("%1 is not installed (scripts/deps.sh installs it)").arg(QString::fromStdString(program)));

    // The server picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        return fail(QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1366x768x24", "-nolisten", "tcp"},
                    nullptr);
    ::close(fds[1]);
    QByteArray number;
    QElapsedTimer t;
    t.start();
    // Reads until a newline arrives, each poll waiting only for the time left; a timeout, a poll
    // error or end of file stops early. For example, "1\n" from Xvfb gives the display ":1".
    while (server_ > 0 && !number.contains('\n') && t.elapsed() < kServerStartMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(kServerStartMs - t.elapsed())) <= 0)
            break;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, int(n));
    }
    ::close(fds[0]);
    if (!number.contains('\n'))
        return fail(QStringLiteral("Xvfb did not start"));
    // trimmed() drops the newline before the number is appended to ':'.
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    // The window manager reads no configuration of the user's: its own defaults.
    {
        // With auto-removal off the folder survives the end of this block; the destructor removes
        // it.
        QTemporaryDir dir;
        dir.setAutoRemove(false);
        config_home_ = dir.path();
    }
    std::vector<std::string> env_strings;
    // The prefix lengths 8 and 16 include the '=', so only those exact variables are dropped
    // before this display's values are added.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env_strings.emplace_back(*e);
    env_strings.push_back("DISPLAY=" + display_.toStdString());
    env_strings.push_back("XDG_CONFIG_HOME=" + config_home_.toStdString());
    // No accessibility bus for a GTK window manager.
    env_strings.push_back("NO_AT_BRIDGE=1");
    // These pointers point into env_strings, which must not change until spawn has returned.
    std::vector<char*> env;
    for (std::string& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    manager_ = spawn(chosen->command, env.data(), true);
    if (manager_ <= 0)
        return fail(QStringLiteral("%1 could not be started").arg(manager));

    // Waits for the root's property changes until the window manager names itself there.
    xcb_connection_t* c = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return fail(QStringLiteral("no connection to %1").arg(display_));
    }
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Subscribing to PropertyNotify on the root makes poll wake when the manager sets its
    // property.
    xcb_change_window_attributes(c, root_of(c), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    t.restart();
    // Checked once before waiting, since the manager may have set the property before the
    // subscription.
    bool runs = window_manager_runs(c);
    while (!runs && t.elapsed() < kManagerStartMs) {
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&p, 1, int(kManagerStartMs - t.elapsed()));
        // The events only wake the loop; they are discarded and the property is read again.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        runs = window_manager_runs(c);
    }
    xcb_disconnect(c);
    // On failure the server and manager are left running; the destructor ends them.
    return runs ? true : fail(QStringLiteral("%1 did not take the screen of %2").arg(manager, display_));
}

XServerView::XServerView(const QString& display)
{
    // On a failed connection connection_ stays null and every method returns its empty value: 0,
    // false, an empty point or list.
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = root_of(c);
}

XServerView::~XServerView()
{
    if (connection_)
        xcb_disconnect(connection_);
}

// Walks up the parent chain to the ancestor that is a child of the root, the window manager's
// frame when it has reparented the client; a window not reparented returns itself. 0 when a query
// fails or after 16 levels.
uint32_t XServerView::frame_of(uint32_t window) const
{
    if (!connection_)
        return 0;
    xcb_window_t w = window;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr));
        if (!r)
            return 0;
        if (r->parent == root_ || r->parent == XCB_WINDOW_NONE)
            return w;
        w = r->parent;
    }
    return 0;
}

std::vector<uint32_t> XServerView::stacking() const
{
    if (!connection_)
        return {};
    // The X protocol lists the root's children in stacking order, bottom first.
    xcb_reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!r)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(r.get());
    return std::vector<uint32_t>(children, children + xcb_query_tree_children_length(r.get()));
}

// A higher index stands above a lower one; -1 when the window's frame is not found among the
// root's children.
int XServerView::stack_index(uint32_t window) const
{
    const uint32_t frame = frame_of(window);
    const std::vector<uint32_t> order = stacking();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == frame)
            return int(i);
    return -1;
}

bool XServerView::viewable(uint32_t window) const
{
    if (!connection_)
        return false;
    xcb_reply<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means the window and all of its ancestors are mapped.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

QPoint XServerView::to_root(uint32_t window, QPoint local) const
{
    if (!connection_)
        return {};
    xcb_reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, int16_t(local.x()), int16_t(local.y())),
        nullptr));
    // On a failed reply the result is QPoint(), that is (0, 0).
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint();
}

QRect XServerView::rect_on_root(uint32_t window) const
{
    if (!connection_)
        return {};
    xcb_reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!g)
        return {};
    // get_geometry's x and y are relative to the parent (the frame once managed), so the position
    // comes from translating the origin to the root instead.
    return QRect(to_root(window, QPoint(0, 0)), QSize(g->width, g->height));
}

std::vector<uint32_t> XServerView::managed_windows() const
{
    if (!connection_)
        return {};
    // The window manager keeps this list of the windows it manages, each a 32-bit id.
    const QByteArray bytes = property_bytes(connection_, root_, atom(connection_, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Integer division drops a trailing partial id.
    std::vector<uint32_t> out(size_t(bytes.size()) / sizeof(uint32_t));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(uint32_t));
    return out;
}

qint64 XServerView::pid_of(uint32_t window) const
{
    if (!connection_)
        return 0;
    // 0 when the window carries no _NET_WM_PID.
    const QByteArray bytes = property_bytes(connection_, window, atom(connection_, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    uint32_t pid = 0;
    if (bytes.size() >= 4)
        std::memcpy(&pid, bytes.constData(), sizeof pid);
    return pid;
}

QString XServerView::title_of(uint32_t window) const
{
    if (!connection_)
        return {};
    // The UTF-8 _NET_WM_NAME is preferred; without it the Latin-1 WM_NAME is read, and an empty
    // string when neither is set.
    const QByteArray name =
        property_bytes(connection_, window, atom(connection_, "_NET_WM_NAME"), atom(connection_, "UTF8_STRING"));
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    return QString::fromLatin1(property_bytes(connection_, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

uint32_t XServerView::transient_for(uint32_t window) const
{
    if (!connection_)
        return 0;
    // 0 when the window is not transient for another.
    const QByteArray bytes = property_bytes(connection_, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    uint32_t w = 0;
    if (bytes.size() >= 4)
        std::memcpy(&w, bytes.constData(), sizeof w);
    return w;
}

namespace {
// The server has taken the events sent so far once a round trip returns.
void round_trip(xcb_connection_t* c)
{
    // The reply is discarded; the server handles requests in order, so once it arrives every
    // earlier request, the fake input included, has been processed.
    xcb_reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
} // namespace

void XServerView::click(QPoint p)
{
    if (!connection_)
        return;
    // The motion is absolute, to `p` on the root; the press and release of button 1 then happen
    // wherever the pointer now is.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(p.x()), int16_t(p.y()), 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    round_trip(connection_);
}

void XServerView::move_pointer(QPoint p)
{
    if (!connection_)
        return;
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(p.x()), int16_t(p.y()), 0);
    round_trip(connection_);
}

void XServerView::press(int button)
{
    if (!connection_)
        return;
    // The button stays held on the server until release() is called for it.
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    round_trip(connection_);
}

void XServerView::release(int button)
{
    if (!connection_)
        return;
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    round_trip(connection_);
}
