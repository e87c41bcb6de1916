#include "platform/msgbox.h"

#include "platform/debug_log.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#if defined(TESSALY_HAS_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace platform {
namespace {
MsgBoxPlacer& placer()
{
    static MsgBoxPlacer p;
    return p;
}

// Makes a box or dialog no larger than `area` (its frame included, as far as it is known
// before the window system shows it).
void fit_into(QWidget* box, const QRect& area)
{
    const QSize frame_extra = box->frameGeometry().size() - box->size();
    const QSize room = area.size() - frame_extra;
    const QSize bounded = box->size().boundedTo(room);
    if (bounded != box->size())
        box->resize(bounded.expandedTo(box->minimumSize().boundedTo(room)));
}

// Places a box once it has taken the size of its text: by the installed placer, else centred on
// the window it belongs to (`owner`; the screen when there is none), inside that window's
// screen.
void place_box(QWidget* box, QWidget* owner)
{
    if (placer() && placer()(box, owner))
        return;
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    fit_into(box, area);
    QRect frame = box->frameGeometry();
    frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    box->move(frame.topLeft());
}

// A window of the program that the user can see: shown, and not a popup menu or a tool tip.
bool shows(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// A window that window managers keep above the others: it asks for it, or it belongs to a
// window that does (and stands in that window's layer).
bool stays_on_top(const QWidget* w)
{
    for (; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

// Where a box that belongs to `owner` stands: the window it belongs to for the window system
// (`over`), and whether it is kept on top itself.
struct box_stand_s {
    QWidget* over;
    bool on_top;
};

// Above every window of the program that shows: while a window that stays on top shows, the
// box is kept on top and belongs to such a window (the one the user works in, the modal one,
// else any), which window managers keep it above; while none does, it belongs to its owner; a
// box of a process that shows no window at all (a second start's) is kept on top of the
// windows already on the screen.
box_stand_s box_stand(QWidget* owner)
{
    QWidget* on_top = nullptr;
    const auto consider = [&on_top](QWidget* w) {
        if (!on_top && shows(w) && stays_on_top(w))
            on_top = w;
    };
    consider(QApplication::activeWindow());
    consider(QApplication::activeModalWidget());
    bool any_shows = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        any_shows = any_shows || shows(w);
        consider(w);
    }
    if (on_top)
        return {on_top, true};
    return {owner, !any_shows};
}

// Makes `box` (a window of no parent widget, so that no window closing under it takes it along)
// stand as `stand` says: kept on top or not, and belonging for the window system to the window
// it stands over.
void stand_as(QWidget* box, const box_stand_s& stand)
{
    if (stand.on_top)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget* over = stand.over ? stand.over->window() : nullptr;
    box->winId();
    if (over && over->windowHandle() && box->windowHandle())
        box->windowHandle()->setTransientParent(over->windowHandle());
}

// Makes `box`, which the window system shows already, transient for `parent` there too (Qt
// tells the window system a window's transient parent only when it maps it); nothing off X11.
void transient_on_server(QWindow* box, QWindow* parent)
{
    box->setTransientParent(parent);
#if defined(TESSALY_HAS_XCB)
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const xcb_window_t over = xcb_window_t(parent->winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(box->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &over);
    xcb_flush(x11->connection());
#endif
}

// Keeps a box that waits for its answer above the windows that stay on top and show after it
// (a status dialog that a link event opens meanwhile). Its place is checked again each time
// such a window shows, once the window system has been asked to show it, again once the window
// manager has mapped it (its first exposure), and whenever it becomes the active window (which
// a window manager may raise): the box is then kept on top, belongs for the window system to
// that window, and is raised above it with the keyboard again.
class KeptAboveLaterWindows : public QObject {
public:
    explicit KeptAboveLaterWindows(QWidget* box) : QObject(box), box_(box) {}

    void watch(bool on)
    {
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            if (watched->isWidgetType())
                check_over(static_cast<QWidget*>(watched));
            break;
        case QEvent::Expose:
            if (watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed())
                check_over(widget_of(static_cast<QWindow*>(watched)));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QWidget* widget_of(const QWindow* window)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                return w;
        return nullptr;
    }
    // The box itself, or a window of its own (a file dialog's question).
    bool belongs_to_box(const QWidget* w) const
    {
        for (; w; w = w->parentWidget())
            if (w == box_)
                return true;
        return false;
    }
    void check_over(QWidget* w)
    {
        if (!w || !w->isWindow() || belongs_to_box(w) || !stays_on_top(w))
            return;
        // Once the event has been handled (the window system asked to show the window).
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] { stand_over(window); });
    }
    // Only the box that waits for its answer: a box opened over it stays above it.
    void stand_over(QWidget* w)
    {
        if (!w || !shows(w) || QApplication::activeModalWidget() != box_)
            return;
        QWindow* box = box_->windowHandle();
        if (!box || !w->windowHandle())
            return;
        box->setFlag(Qt::WindowStaysOnTopHint, true);
        transient_on_server(box, w->windowHandle());
        box_->raise();
        box_->activateWindow();
    }

    QWidget* box_;
};

// When a box the program took back while it showed went (invalid: none went, or the box
// that followed it has been held already).
QElapsedTimer& last_withdrawal()
{
    static QElapsedTimer t;
    return t;
}

// A box that shows this soon after another went by itself may take the click or key meant for
// the box that went.
constexpr int kFollowsWithdrawalMs = 2000;
// How long such a box shows, its buttons disabled, before it takes input: long enough to be read.
constexpr int kReadBeforeInputMs = 1000;

// Holds the input of a box (or dialog) that shows right after a box went by itself: a message
// box's buttons are disabled, and the presses, keys and close requests meant for it are dropped
// until it has shown (from its first exposure) long enough to be read.
class InputHeldUntilRead : public QObject {
public:
    explicit InputHeldUntilRead(QWidget* box) : QObject(box), box_(box)
    {
        // A message box shows that it waits (a dialog keeps the buttons its own state enables).
        if (auto* m = qobject_cast<QMessageBox*>(box))
            for (QAbstractButton* b : m->buttons())
                if (b->isEnabled()) {
                    b->setEnabled(false);
                    held_.append(b);
                }
        read_.setSingleShot(true);
        read_.setInterval(kReadBeforeInputMs);
        setObjectName(QString::fromLatin1(kObjectName));
        connect(&read_, &QTimer::timeout, this, [this] { release(); });
        // Counted from the box's first exposure; from now on if the window system never shows it.
        read_.start();
        qApp->installEventFilter(this);
        debug_log(QStringLiteral("msgbox input held until read"));
    }
    ~InputHeldUntilRead() override { release(); }
    InputHeldUntilRead(const InputHeldUntilRead&) = delete;
    InputHeldUntilRead& operator=(const InputHeldUntilRead&) = delete;

    static constexpr const char* kObjectName = "msgbox_input_held";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
            if (!exposed_ && watched == box_->windowHandle() && box_->windowHandle()->isExposed()) {
                exposed_ = true;
                read_.start();
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            if (meant_for_box(watched)) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::Close:
            // The window manager's close button; the program's own closing (an answer, a
            // withdrawal) goes on.
            if (event->spontaneous() && meant_for_box(watched)) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool meant_for_box(const QObject* o) const
    {
        if (o == box_->windowHandle())
            return true;
        for (; o; o = o->parent())
            if (o == box_)
                return true;
        return false;
    }
    void release()
    {
        if (released_)
            return;
        released_ = true;
        read_.stop();
        qApp->removeEventFilter(this);
        for (const QPointer<QAbstractButton>& b : held_)
            if (b)
                b->setEnabled(true);
        if (auto* m = qobject_cast<QMessageBox*>(box_); m && m->defaultButton())
            m->defaultButton()->setFocus();
        debug_log(QStringLiteral("msgbox takes input"));
    }

    QWidget* box_;
    QList<QPointer<QAbstractButton>> held_;
    QTimer read_;
    bool exposed_ = false;
    bool released_ = false;
};

// A box or file dialog that stands as `stand` says and is placed, once it has taken the size
// of its contents, over the window it belongs to; it stays above the windows that stay on top
// and show while it does.
template <typename Dialog>
class Placed : public Dialog {
public:
    template <typename... Args>
    Placed(QWidget* owner, const box_stand_s& stand, Args&&... args)
        : Dialog(std::forward<Args>(args)...), owner_(owner ? owner->window() : nullptr),
          kept_above_(new KeptAboveLaterWindows(this))
    {
        stand_as(this, stand);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        Dialog::showEvent(e);
        place_box(this, owner_);
        kept_above_->watch(true);
        // The first box after one that went by itself: the input meant for that one is not
        // taken as this one's answer.
        QElapsedTimer& went = last_withdrawal();
        if (!e->spontaneous() && went.isValid()) {
            if (went.elapsed() < kFollowsWithdrawalMs)
                new InputHeldUntilRead(this);
            went.invalidate();
        }
    }
    void hideEvent(QHideEvent* e) override
    {
        kept_above_->watch(false);
        Dialog::hideEvent(e);
    }

private:
    QPointer<QWidget> owner_;
    KeptAboveLaterWindows* kept_above_;
};

MsgResponder& responder()
{
    static MsgResponder r;
    return r;
}

QMessageBox::StandardButtons to_qt(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK: return QMessageBox::Ok;
    case MsgButtons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon to_qt(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MsgAnswer default_answer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel: return MsgAnswer::OK;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    }
    return MsgAnswer::OK;
}

QString answer_name(MsgAnswer a)
{
    switch (a) {
    case MsgAnswer::OK: return QStringLiteral("OK");
    case MsgAnswer::Cancel: return QStringLiteral("Cancel");
    case MsgAnswer::Yes: return QStringLiteral("Yes");
    case MsgAnswer::No: return QStringLiteral("No");
    case MsgAnswer::Retry: return QStringLiteral("Retry");
    case MsgAnswer::Withdrawn: return QStringLiteral("Withdrawn");
    }
    return {};
}

// While a real box shows, its withdrawal closes it.
class MsgBoxShowing {
public:
    MsgBoxShowing(MsgBoxWithdrawal* w, QMessageBox* box) : w_(w)
    {
        if (w_)
            w_->close_ = [b = QPointer<QMessageBox>(box)] {
                if (!b)
                    return;
                // A box whose input is held closes as any other.
                delete b->findChild<QObject*>(QString::fromLatin1(InputHeldUntilRead::kObjectName),
                                              Qt::FindDirectChildrenOnly);
                b->done(QMessageBox::NoButton);
            };
    }
    ~MsgBoxShowing()
    {
        if (w_)
            w_->close_ = nullptr;
    }
    MsgBoxShowing(const MsgBoxShowing&) = delete;
    MsgBoxShowing& operator=(const MsgBoxShowing&) = delete;

private:
    MsgBoxWithdrawal* w_;
};

void MsgBoxWithdrawal::withdraw()
{
    withdrawn_ = true;
    if (close_) {
        last_withdrawal().start();
        close_();
    }
}

namespace {
bool was_withdrawn(const MsgBoxWithdrawal* w)
{
    if (!w || !w->withdrawn())
        return false;
    debug_log(QStringLiteral("msgbox withdrawn"));
    return true;
}
} // namespace

MsgAnswer message_box(const QString& caption, const QString& text, MsgIcon icon,
                      MsgButtons buttons, QWidget* parent, MsgBoxWithdrawal* withdrawal)
{
    debug_log(QStringLiteral("msgbox [%1] %2").arg(caption, text));
    if (was_withdrawn(withdrawal))
        return MsgAnswer::Withdrawn;
    if (responder()) {
        const MsgAnswer a = responder()(MsgBoxCall{caption, text, icon, buttons, withdrawal});
        return was_withdrawn(withdrawal) ? MsgAnswer::Withdrawn : a;
    }
    if (!qEnvironmentVariableIsEmpty("TESSALY_AUTO_ANSWER")) {
        const MsgAnswer a = default_answer(buttons);
        debug_log(QStringLiteral("msgbox answered %1").arg(answer_name(a)));
        return a;
    }
    // A box belongs to the window it is given, else to the one the user works in; that one
    // has the keyboard again once the box is answered.
    const QPointer<QWidget> working = QApplication::activeWindow();
    QWidget* owner = parent ? parent : working.data();
    Placed<QMessageBox> box(owner, box_stand(owner), to_qt(icon), caption, text, to_qt(buttons));
    int answer = QMessageBox::NoButton;
    {
        const MsgBoxShowing showing(withdrawal, &box);
        // Taken back while the box was being made (an event delivered meanwhile): not shown.
        if (!withdrawal || !withdrawal->withdrawn())
            answer = box.exec();
    }
    if (working && working->isVisible())
        working->activateWindow();
    if (was_withdrawn(withdrawal))
        return MsgAnswer::Withdrawn;
    switch (answer) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    case QMessageBox::Ok: return MsgAnswer::OK;
    default:
        // Closed with Escape or the window frame.
        return buttons == MsgButtons::YesNo ? MsgAnswer::No
             : buttons == MsgButtons::OK    ? MsgAnswer::OK
                                            : MsgAnswer::Cancel;
    }
}

QString choose_file(FileChoice choice, QWidget* parent, const QString& caption, const QString& filter,
                    bool filter_names_only)
{
    const QPointer<QWidget> working = QApplication::activeWindow();
    QWidget* owner = parent ? parent : working.data();
    Placed<QFileDialog> dialog(owner, box_stand(owner), nullptr, caption, QString(), filter);
    if (choice == FileChoice::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails, filter_names_only);
    // The program's own dialog on every desktop: a desktop's chooser is neither placed by the
    // program nor sized for its smallest screen.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (working && working->isVisible())
        working->activateWindow();
    return chosen ? dialog.selectedFiles().value(0) : QString();
}

bool choose_colour(QColor& colour, QWidget* parent)
{
    const QPointer<QWidget> working = QApplication::activeWindow();
    QWidget* owner = parent ? parent : working.data();
    Placed<QColorDialog> dialog(owner, box_stand(owner), colour, nullptr);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid();
    if (working && working->isVisible())
        working->activateWindow();
    if (chosen)
        colour = dialog.selectedColor();
    return chosen;
}

bool choose_printer(QPrinter& printer, QWidget* parent)
{
    const QPointer<QWidget> working = QApplication::activeWindow();
    QWidget* owner = parent ? parent : working.data();
    Placed<QPrintDialog> dialog(owner, box_stand(owner), &printer, nullptr);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (working && working->isVisible())
        working->activateWindow();
    return chosen;
}

void set_message_box_responder(MsgResponder r) { responder() = std::move(r); }
void set_message_box_placer(MsgBoxPlacer p) { placer() = std::move(p); }
bool has_message_box_responder() { return static_cast<bool>(responder()); }

} // namespace platform
