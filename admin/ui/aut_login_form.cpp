/*
 * Builds the program-modal log-in dialog and a separate full-screen backdrop window, then checks a
 * typed name and password against the session's accounts. The caller shows it with show_login,
 * which refuses and frees the dialog while the device is on line. RzBitBtn1Click either reports
 * success to the session's throttle, logs the user in and closes through finish, or records a
 * failure and holds the Login button for the throttle's wait. The may_close_ flag gates
 * closeEvent, so only finish or the on-line refusal lets the dialog go. The backdrop has no parent
 * and is deleted by the destructor.
 */
#include "admin/ui/aut_login_form.h"

#include "admin/ath_state.h"
#include "admin/ui/throttle_wait.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"
#include "designer/masked_edit.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/text8.h"
#include "platform/clock_timer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int kLabelLeft = 12;
constexpr int kEditLeft = 76;
constexpr int kEditWidth = 188;
constexpr int kRowHeight = 22;
const QColor kBackdropColour(0x30, 0x38, 0x48);
} // namespace

TAut_LoginForm::TAut_LoginForm(UserSession& session, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      session_(session)
{
    setObjectName(QStringLiteral("Aut_LoginForm"));
    setWindowTitle(QStringLiteral("User Login"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);

    Name_Label = new QLabel(QStringLiteral("Name"), this);
    Name_Label->setObjectName(QStringLiteral("Name_Label"));
    Password_Label = new QLabel(QStringLiteral("Password"), this);
    Password_Label->setObjectName(QStringLiteral("Password_Label"));
    // The labels keep room for longer translations; the edits and the window follow them.
    const int label_w = std::max({kEditLeft - kLabelLeft, text_room(Name_Label, Name_Label->text()),
                                  text_room(Password_Label, Password_Label->text())});
    // Edits start where the widest label ends. Labels that fit in 64 pixels give edit_left 76 and
    // width 276; a label needing 80 gives edit_left 92, and the window widens to 292.
    const int edit_left = kLabelLeft + label_w;
    Name_Label->setGeometry(kLabelLeft, 14, label_w, kRowHeight);
    Password_Label->setGeometry(kLabelLeft, 44, label_w, kRowHeight);
    setFixedSize(kClientWidth + edit_left - kEditLeft, kClientHeight);
    Name_RzEdit = new QComboBox(this);
    Name_RzEdit->setObjectName(QStringLiteral("Name_RzEdit"));
    Name_RzEdit->setEditable(true);
    // Names typed into the box are not added to its list; "administrator" is the only entry.
    Name_RzEdit->setInsertPolicy(QComboBox::NoInsert);
    Name_RzEdit->addItem(QStringLiteral("administrator"));
    Name_RzEdit->setEditText(QStringLiteral("administrator"));
    Name_RzEdit->setGeometry(edit_left, 14, kEditWidth, kRowHeight);
    PW_RzMEdit = make_masked_edit(this, QStringLiteral("PW_RzMEdit"));
    PW_RzMEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    PW_RzMEdit->setGeometry(edit_left, 44, kEditWidth, kRowHeight);
    RzBitBtn1 = new QPushButton(QStringLiteral("Login"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setGeometry(edit_left, 78, 90, 25);
    // Enter triggers Login. Exit is kept from becoming the default when it takes focus.
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("Exit"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setGeometry(edit_left + kEditWidth - 90, 78, 90, 25);
    RzBitBtn2->setAutoDefault(false);
    Retry_Timer = make_retry_timer(this, RzBitBtn1);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TAut_LoginForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TAut_LoginForm::RzBitBtn2Click);
    // The name is filled in: the password is typed first. "Exit" is no Cancel: Escape does
    // nothing.
    (new DialogKeys(*this, RzBitBtn1, nullptr))->set_first_field(PW_RzMEdit);

    // The backdrop: a plain window over the screen (not a picture of it), freed with the dialog.
    backdrop_ = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    backdrop_->setObjectName(QStringLiteral("Aut_LoginBackdrop"));
    backdrop_->setAutoFillBackground(true);
    QPalette pal = backdrop_->palette();
    pal.setColor(QPalette::Window, kBackdropColour);
    backdrop_->setPalette(pal);
    // With no primary screen, the backdrop keeps its default geometry. Otherwise it covers the
    // screen except the bottom gap: a 1080-high screen gives 1050.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        backdrop_->setGeometry(s.left(), s.top(), s.width(), s.height() - kBackdropBottomGap);
    }
    // A wait still running from earlier failures holds Login as soon as a new dialog is made.
    hold_while_throttled(session_.throttle, RzBitBtn1, Retry_Timer);
}

TAut_LoginForm::~TAut_LoginForm()
{
    delete backdrop_;
}

bool TAut_LoginForm::show_login()
{
    // While on line nothing is shown. may_close_ is set so the dialog's own close is not refused,
    // and deleteLater frees it after the current event.
    if (device_on_line && device_on_line()) {
        emit on_line_refused();
        may_close_ = true;
        deleteLater();
        return false;
    }
    backdrop_->show();
    show();
    return true;
}

void TAut_LoginForm::RzBitBtn1Click()
{
    // The method is public, so it checks the button itself: a held Login takes no try even when
    // called directly.
    if (!RzBitBtn1->isEnabled())
        return;
    // A name with a character no account name can hold names no account.
    const QString name = Name_RzEdit->currentText();
    // A name with characters outside 8-bit text skips the search and counts as a failed try.
    const int index = platform::chars_outside_8bit(name).isEmpty()
                          ? session_.accounts.find_login(platform::to_8bit(name), PW_RzMEdit->text())
                          : -1;
    if (index < 0) {
        // The failure is stamped with monotonic time, so the throttle's wait is measured from now.
        session_.throttle.failed(monotonic_ms());
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Incorrect password."), platform::MsgIcon::Stop);
        hold_while_throttled(session_.throttle, RzBitBtn1, Retry_Timer);
        return;
    }
    session_.throttle.succeeded();
    session_.log_in(index, false);
    // The password is cleared before logged_in is announced and the dialog closes.
    PW_RzMEdit->clear();
    emit logged_in();
    finish();
}

void TAut_LoginForm::RzBitBtn2Click()
{
    emit exit_requested();
}

void TAut_LoginForm::finish()
{
    // Set before done so that closeEvent no longer refuses the close. The backdrop is hidden with
    // the dialog.
    may_close_ = true;
    if (backdrop_)
        backdrop_->hide();
    done(QDialog::Accepted);
}

void TAut_LoginForm::closeEvent(QCloseEvent* e)
{
    // Until finish or the on-line refusal sets the flag, every close request is ignored.
    if (!may_close_) {
        e->ignore();
        return;
    }
    e->accept();
}
