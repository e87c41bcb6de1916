// The "Lock Design" window (Tfreeze_form) of the design lock.
#include "designer/freeze_form.h"

#include "core/design_lock.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"
#include "platform/fonts.h"

#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

namespace {
const QString kLockCaption = QStringLiteral("Lock");
const QString kUnlockCaption = QStringLiteral("Unlock");
constexpr int kButtonWidth = 97;
} // namespace

Tfreeze_form::Tfreeze_form(DesignLock& lock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lock_(lock)
{
    setObjectName(QStringLiteral("freeze_form"));
    setWindowTitle(QStringLiteral("Lock Design"));
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    RzBitBtn1 = new QPushButton(lock_.locked() ? kUnlockCaption : kLockCaption, GroupBox2);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    Button1 = new QPushButton(QStringLiteral("Password setup"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The buttons keep room for longer translations; the group and the window follow them.
    const int button_w = std::max({kButtonWidth, button_room(RzBitBtn1), button_room(Button1)});
    RzBitBtn1->setGeometry(12, 16, button_w, 26);
    Button1->setGeometry(12, 48, button_w, 25);
    GroupBox2->setGeometry(8, 4, button_w + 24, 84);
    setFixedSize(button_w + 40, 96);

    connect(RzBitBtn1, &QPushButton::clicked, this, &Tfreeze_form::RzBitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &Tfreeze_form::Button1Click);
    // Two commands and no default: Enter presses the one that has the focus. No Cancel or
    // Close button: Escape closes the window (the lock stays as it is).
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes(true);
}

void Tfreeze_form::RzBitBtn1Click()
{
    if (RzBitBtn1->text() == kLockCaption) {
        lock_.lock();
        RzBitBtn1->setText(kUnlockCaption);
        emit lock_changed(true);
        return;
    }
    if (lock_.unlock() == DesignLock::unlock_result::password_needed) {
        emit password_prompt_requested();
        return;
    }
    RzBitBtn1->setText(kLockCaption);
    emit lock_changed(false);
}

void Tfreeze_form::Button1Click()
{
    if (!lock_.locked())
        emit password_setup_requested();
}
