// The "Decipher" password prompt (TDecipherForm) of the design lock.
#include "designer/decipher_form.h"

#include "core/design_lock.h"
#include "core/ui/dialog_keys.h"
#include "designer/masked_edit.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// lock_ is held by reference, so the lock must outlive this window.
TDecipherForm::TDecipherForm(DesignLock& lock, QWidget* parent) : QWidget(parent, Qt::Window), lock_(lock)
{
    setObjectName(QStringLiteral("DecipherForm"));
    setWindowTitle(QStringLiteral("Decipher"));
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));

    GroupBox1 = new QGroupBox(QStringLiteral("Key in password"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 185, 56);
    // The password entry is made by make_masked_edit inside the group box.
    unfreeze_edit = make_masked_edit(GroupBox1, QStringLiteral("unfreeze_edit"));
    unfreeze_edit->setGeometry(12, 22, 161, 21);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(63, 68, 75, 25);
    // The window keeps one size, matching the fixed geometry of its children.
    setFixedSize(201, 101);

    connect(Button1, &QPushButton::clicked, this, &TDecipherForm::Button1Click);
    // "OK" only: Escape closes the window and sets nothing.
    (new DialogKeys(*this, Button1, nullptr))->set_escape_closes(true);
}

void TDecipherForm::Button1Click()
{
    // DesignLock::unlock_with decides. On failure the message box is parented to this window and
    // the entry keeps its text for another try.
    if (!lock_.unlock_with(unfreeze_edit->text())) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("The password Error"), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        return;
    }
    // The signal goes out before the entry is cleared and the window closes, so a receiver still
    // finds the prompt open.
    emit password_accepted();
    unfreeze_edit->clear();
    close();
}
