/*
 * Builds the password prompt: a label, a masked entry and two buttons, sized to the label's text
 * and centred on the primary screen. The confirm button is governed by the session's shared
 * throttle. hold_while_throttled runs at construction and after every wrong password, and
 * Retry_Timer, made by make_retry_timer, gives the button back after the wait. A right password
 * resets the throttle, empties the entry, emits password_accepted and closes the window;
 * WA_DeleteOnClose then frees it, so nothing may touch the form after close().
 */
#include "admin/ui/aut_pw_chk_form.h"

#include "admin/ath_state.h"
#include "admin/ui/throttle_wait.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"
#include "designer/masked_edit.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/clock_timer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

TAut_PW_CHKForm::TAut_PW_CHKForm(UserSession& session, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      session_(session)
{
    setObjectName(QStringLiteral("Aut_PW_CHKForm"));
    setWindowTitle(QStringLiteral("Password  check"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);

    RzLabel1 = new QLabel(QStringLiteral("Please enter password"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    // The label keeps room for a longer translation; the edit and the window follow it.
    const int line_w = std::max(kClientWidth - 20, text_room(RzLabel1, RzLabel1->text()));
    setFixedSize(line_w + 20, kClientHeight);
    RzLabel1->setGeometry(10, 6, line_w, 18);
    RzMaskEdit1 = make_masked_edit(this, QStringLiteral("RzMaskEdit1"));
    RzMaskEdit1->setGeometry(10, 26, line_w, 22);
    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setGeometry(10, 54, 72, 24);
    RzBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setGeometry(92, 54, 72, 24);
    Retry_Timer = make_retry_timer(this, RzBitBtn1);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TAut_PW_CHKForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TAut_PW_CHKForm::RzBitBtn2Click);
    keys_ = new DialogKeys(*this, RzBitBtn1, RzBitBtn2);

    // Without a primary screen the window keeps the position Qt gives it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // The button is held here too, so a throttle left by earlier wrong passwords in this session
    // carries over to a freshly made window.
    hold_while_throttled(session_.throttle, RzBitBtn1, Retry_Timer);
}



void TAut_PW_CHKForm::RzBitBtn1Click()
{
    // When the throttle holds the button, this handler does nothing, so a call that arrives by
    // another route still has to wait.
    if (!RzBitBtn1->isEnabled())
        return;
    if (!session_.password_is_right(RzMaskEdit1->text())) {
        // The failure is stamped with monotonic time, so the throttle's wait is not affected if
        // the wall clock is changed.
        session_.throttle.failed(monotonic_ms());
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Incorrect password"), platform::MsgIcon::Stop);
        RzMaskEdit1->clear();
        hold_while_throttled(session_.throttle, RzBitBtn1, Retry_Timer);
        // Focus goes back to the emptied entry so the next try can be typed at once.
        keys_->take_focus(RzMaskEdit1);
        return;
    }
    session_.throttle.succeeded();
    // The entry is emptied before the signal, so the password text does not stay in the widget
    // while the shell reacts.
    RzMaskEdit1->clear();
    emit password_accepted();
    close();
}

void TAut_PW_CHKForm::RzBitBtn2Click()
{
    close();
}
