// The "Set Password" window (Tpassword_form) of the design lock.
#include "designer/password_form.h"

#include "core/design_lock.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"
#include "designer/masked_edit.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
// Pixel layout of the group box: labels start at x 12 and are at least 60 wide, and the two edits
// are 125 wide.
constexpr int kLabelLeft = 12;
constexpr int kLabelWidth = 60;
constexpr int kEditWidth = 125;
} // namespace

Tpassword_form::Tpassword_form(DesignLock& lock, QWidget* parent) : QWidget(parent, Qt::Window), lock_(lock)
{
    setObjectName(QStringLiteral("password_form"));
    setWindowTitle(QStringLiteral("Set Password"));
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));

    Setpass_GroupBox = new QGroupBox(this);
    Setpass_GroupBox->setObjectName(QStringLiteral("Setpass_GroupBox"));
    Label1 = new QLabel(QStringLiteral("Password"), Setpass_GroupBox);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Reenter\nPassword"), Setpass_GroupBox);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The labels keep room for longer translations; the edits and the window follow them.
    const int label_w = std::max({kLabelWidth, text_room(Label1, Label1->text()), text_room(Label2, Label2->text())});
    // With the least label width of 60, the edits start at 12 + 60 + 8 = 80, the group box is 80 +
    // 125 + 12 = 217 wide and the window 217 + 16 = 233.
    const int edit_left = kLabelLeft + label_w + 8;
    Label1->setGeometry(kLabelLeft, 22, label_w, 16);
    Label2->setGeometry(kLabelLeft, 50, label_w, 30);
    RzMaskEdit1 = make_masked_edit(Setpass_GroupBox, QStringLiteral("RzMaskEdit1"));
    RzMaskEdit1->setGeometry(edit_left, 20, kEditWidth, 21);
    RzMaskEdit2 = make_masked_edit(Setpass_GroupBox, QStringLiteral("RzMaskEdit2"));
    RzMaskEdit2->setGeometry(edit_left, 54, kEditWidth, 21);
    const int group_w = edit_left + kEditWidth + 12;
    Setpass_GroupBox->setGeometry(8, 4, group_w, 92);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(edit_left, 104, 75, 25);
    // The fixed width is the group box plus its 8-pixel margin on each side, so a longer label
    // widens the window too.
    setFixedSize(group_w + 16, 137);

    connect(Button1, &QPushButton::clicked, this, &Tpassword_form::Button1Click);
    // "OK" only: Escape closes the window and sets nothing.
    (new DialogKeys(*this, Button1, nullptr))->set_escape_closes(true);
}

void Tpassword_form::Button1Click()
{
    // The lock compares the two entries itself and reports which case applies.
    switch (lock_.set_password(RzMaskEdit1->text(), RzMaskEdit2->text())) {
    case DesignLock::password_result::mismatch:
        // The return comes before the clearing, so after a mismatch both entries keep their text
        // and the window stays open.
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Passwords do not match----try again "),
                              platform::MsgIcon::Warning, platform::MsgButtons::OK, this);
        return;
    // A refusal because the design is locked ends like a success: no message, the entries are
    // cleared and the window closes.
    case DesignLock::password_result::refused_locked:
    case DesignLock::password_result::set:
        break;
    }
    // Clearing before the close means the typed password is gone when the same window is shown
    // again.
    RzMaskEdit1->clear();
    RzMaskEdit2->clear();
    close();
}
