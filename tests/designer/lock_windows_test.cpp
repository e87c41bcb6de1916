// The design lock's three windows driven by clicks and typing: the Lock Design button whose
// caption is the lock's state, "Password setup" (refused under the lock), the Set Password
// window's entries and messages, and the Decipher prompt. Pictures go to the gallery.
#include "support/gallery.h"
#include "support/msgbox_recorder.h"

#include "core/design_context.h"
#include "core/design_lock.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/password_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared: the recorder first, so every message box is
// caught; the context before the lock, the lock before the three windows that share it; and the
// windows before the spies, which need the lock button window to exist.
class LockWindowsTest : public ::testing::Test {
protected:
    // The right password in the prompt clicks the lock button a second time. A locked design with
    // a password therefore unlocks by the same path as a click on a design without one, and
    // lock_changed fires once for the unlock.
    void SetUp() override
    {
        // The shell's wiring, in short: the prompt's right password clicks the lock button again.
        QObject::connect(&decipher, &TDecipherForm::password_accepted, &freeze, [this] { freeze.RzBitBtn1->click(); });
    }
    // The entries are typed into without being cleared first. A window whose entries were refused
    // and kept their text would have the new text added after the old.
    void set_password(const QString& entry, const QString& reentry)
    {
        password.show();
        QTest::keyClicks(password.RzMaskEdit1, entry);
        QTest::keyClicks(password.RzMaskEdit2, reentry);
        QTest::mouseClick(password.Button1, Qt::LeftButton);
    }
    // The prompt's entry is cleared first because a refused try keeps its text. Without the clear,
    // the next try would be typed after it; with an empty `text`, only the click follows.
    void type_password(const QString& text)
    {
        decipher.show();
        decipher.unfreeze_edit->clear();
        QTest::keyClicks(decipher.unfreeze_edit, text);
        QTest::mouseClick(decipher.Button1, Qt::LeftButton);
    }
    void click_lock_button() { QTest::mouseClick(freeze.RzBitBtn1, Qt::LeftButton); }

    // Holds the message boxes that would have shown, each with its caption, text and icon, so the
    // tests can check them.
    MsgBoxRecorder boxes;
    DesignContext ctx;
    DesignLock lock{ctx};
    Tfreeze_form freeze{lock};
    Tpassword_form password{lock};
    TDecipherForm decipher{lock};
    // Each lock_changed carries the new state as its first argument: true on lock, false on
    // unlock. The two spies below only count requests.
    QSignalSpy changes{&freeze, &Tfreeze_form::lock_changed};
    QSignalSpy prompts{&freeze, &Tfreeze_form::password_prompt_requested};
    QSignalSpy setups{&freeze, &Tfreeze_form::password_setup_requested};
};

TEST_F(LockWindowsTest, windows_show_their_captions_texts_and_masked_entries)
{
    EXPECT_EQ(freeze.windowTitle(), "Lock Design");
    EXPECT_EQ(freeze.RzBitBtn1->text(), "Lock");
    EXPECT_EQ(freeze.Button1->text(), "Password setup");
    // At their designed places, at least as wide as designed: wider where a translation 40 %
    // longer needs it.
    EXPECT_EQ(freeze.RzBitBtn1->pos(), QPoint(12, 16));
    // The two buttons stack 32 pixels apart, each 12 pixels from the left edge.
    EXPECT_EQ(freeze.Button1->pos(), QPoint(12, 48));
    EXPECT_EQ(freeze.RzBitBtn1->height(), 26);
    EXPECT_EQ(freeze.Button1->height(), 25);
    // Only the lower bound is checked, so a longer translation may widen the button. The lock
    // button keeps the same width, checked on the next line.
    EXPECT_GE(freeze.Button1->width(), 97);
    EXPECT_EQ(freeze.RzBitBtn1->width(), freeze.Button1->width());
    EXPECT_EQ(password.windowTitle(), "Set Password");
    EXPECT_EQ(password.Label1->text(), "Password");
    EXPECT_EQ(password.Label2->text(), "Reenter\nPassword");
    EXPECT_EQ(decipher.windowTitle(), "Decipher");
    EXPECT_EQ(decipher.GroupBox1->title(), "Key in password");
    for (QLineEdit* e : {password.RzMaskEdit1, password.RzMaskEdit2, decipher.unfreeze_edit})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << e->objectName().toStdString();
    // Each window is at least as large as the box around all of its children.
    for (QWidget* w : {static_cast<QWidget*>(&freeze), static_cast<QWidget*>(&password), static_cast<QWidget*>(&decipher)})
        EXPECT_TRUE(w->rect().contains(w->childrenRect())) << "sized to its contents: " << w->objectName().toStdString();

    freeze.show();
    EXPECT_TRUE(save_gallery(&freeze, QStringLiteral("lock_design")));
    password.show();
    QTest::keyClicks(password.RzMaskEdit1, QStringLiteral("abc"));
    EXPECT_TRUE(save_gallery(&password, QStringLiteral("lock_set_password")));
    decipher.show();
    EXPECT_TRUE(save_gallery(&decipher, QStringLiteral("lock_decipher")));
}

// With no password set, the second click unlocks at once: two changes (true, then false), no
// prompt and no message box.
TEST_F(LockWindowsTest, lock_then_unlock_without_password_needs_no_prompt)
{
    freeze.show();
    click_lock_button();
    EXPECT_EQ(ctx.locked, 1);
    EXPECT_EQ(freeze.RzBitBtn1->text(), "Unlock");
    click_lock_button();
    EXPECT_EQ(ctx.locked, 0);
    EXPECT_EQ(freeze.RzBitBtn1->text(), "Lock");
    EXPECT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
    EXPECT_EQ(prompts.size(), 0);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// The first click, while unlocked, asks for the setup once. After the lock, the same click emits
// nothing.
TEST_F(LockWindowsTest, password_setup_is_asked_for_only_while_unlocked)
{
    QTest::mouseClick(freeze.Button1, Qt::LeftButton);
    EXPECT_EQ(setups.size(), 1);
    click_lock_button();
    QTest::mouseClick(freeze.Button1, Qt::LeftButton);
    EXPECT_EQ(setups.size(), 1) << "locked: nothing";
}

// The two entries differ only in case, and they are refused. The comparison is case-sensitive, a
// Warning box is shown, no password is set, and the window stays open with both texts kept.
TEST_F(LockWindowsTest, entries_that_differ_are_refused_and_keep_their_text)
{
    set_password(QStringLiteral("Secret"), QStringLiteral("secret"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Passwords do not match----try again ");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Warning);
    EXPECT_FALSE(lock.password_set());
    EXPECT_EQ(password.RzMaskEdit1->text(), "Secret");
    EXPECT_EQ(password.RzMaskEdit2->text(), "secret");
    EXPECT_TRUE(password.isVisible());
}

// A matching pair is accepted without a message. Both entries are cleared and the window is
// hidden, but the design stays unlocked.
TEST_F(LockWindowsTest, a_password_is_needed_once_a_wrong_one_is_refused)
{
    set_password(QStringLiteral("Secret"), QStringLiteral("Secret"));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_TRUE(lock.password_set());
    EXPECT_TRUE(password.RzMaskEdit1->text().isEmpty());
    EXPECT_TRUE(password.RzMaskEdit2->text().isEmpty());
    EXPECT_FALSE(password.isVisible());
    EXPECT_EQ(ctx.locked, 0) << "setting a password does not lock";

    click_lock_button();
    // With a password set, the unlocking click asks for the prompt instead of unlocking. The state
    // stays locked, and the caption still offers Unlock.
    click_lock_button();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(ctx.locked, 1);
    EXPECT_EQ(freeze.RzBitBtn1->text(), "Unlock");

    // A wrong-case try gets a Stop box. The prompt stays open with the text kept, and the design
    // stays locked.
    type_password(QStringLiteral("secret"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "The password Error");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(decipher.unfreeze_edit->text(), "secret");
    EXPECT_TRUE(decipher.isVisible());
    EXPECT_EQ(ctx.locked, 1);

    // The right try clears and hides the prompt and unlocks through the connection made in SetUp.
    // There are still only two changes in all, because the click that asked for the prompt changed
    // nothing.
    type_password(QStringLiteral("Secret"));
    EXPECT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(ctx.locked, 0);
    EXPECT_EQ(freeze.RzBitBtn1->text(), "Lock");
    EXPECT_TRUE(decipher.unfreeze_edit->text().isEmpty());
    EXPECT_FALSE(decipher.isVisible());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_FALSE(changes.at(1).at(0).toBool());

    // Used up: the next lock unlocks without a prompt.
    click_lock_button();
    // The unlock happens without a second prompt, so prompts stays at 1.
    click_lock_button();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(ctx.locked, 0);
}

// An empty pair sets a password all the same. A single space is refused, and only an empty entry
// unlocks.
TEST_F(LockWindowsTest, an_empty_password_is_confirmed_by_an_empty_entry)
{
    set_password(QString(), QString());
    EXPECT_TRUE(lock.password_set());
    click_lock_button();
    click_lock_button();
    EXPECT_EQ(prompts.size(), 1);
    type_password(QStringLiteral(" "));
    EXPECT_TRUE(boxes.saw("The password Error"));
    type_password(QString());
    EXPECT_EQ(ctx.locked, 0);
    EXPECT_EQ(freeze.RzBitBtn1->text(), "Lock");
}

// Under the lock, confirming a matching pair sets nothing and shows no box. It still clears the
// first entry and hides the window. The unlock that follows needs no prompt.
TEST_F(LockWindowsTest, the_password_window_sets_nothing_under_the_lock)
{
    password.show();
    click_lock_button();
    set_password(QStringLiteral("mine"), QStringLiteral("mine"));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_FALSE(lock.password_set());
    EXPECT_TRUE(password.RzMaskEdit1->text().isEmpty());
    EXPECT_FALSE(password.isVisible());
    click_lock_button();
    EXPECT_EQ(ctx.locked, 0) << "no password was set";
}

} // namespace
