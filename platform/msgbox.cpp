#include "platform/msgbox.h"

#include "platform/debug_log.h"

#include <algorithm>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace platform {
namespace {
MsgBoxPlacer& placer()
{
    static MsgBoxPlacer p;
    return p;
}

// A box placed once it has taken the size of its text: by the installed placer, else centred on
// the window it belongs to (its parent; the screen when it has none), inside that window's
// screen.
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (placer() && placer()(this, owner))
            return;
        QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
        move(frame.topLeft());
    }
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
                if (b)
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
    if (close_)
        close_();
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
    if (!parent)
        parent = working;
    PlacedMessageBox box(to_qt(icon), caption, text, to_qt(buttons), parent);
    int answer = QMessageBox::NoButton;
    {
        const MsgBoxShowing showing(withdrawal, &box);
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

void set_message_box_responder(MsgResponder r) { responder() = std::move(r); }
void set_message_box_placer(MsgBoxPlacer p) { placer() = std::move(p); }
bool has_message_box_responder() { return static_cast<bool>(responder()); }

} // namespace platform
