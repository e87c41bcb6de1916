// A box the program takes back before it is answered (platform::MsgBoxWithdrawal): a real box
// closes and its message_box returns Withdrawn; a responder that waits, as a user does, sees it
// withdrawn and its answer does not count; a box withdrawn before it is asked is not shown; a
// box never withdrawn is answered as any other. Each withdrawal is written to the debug log. The
// real box that shows right after a withdrawn one takes no click until it has shown long enough
// to be read, so that a click meant for the box that went does not answer it.
#include "platform/msgbox.h"
#include "support/debug_log_recorder.h"
#include "support/modal_deadline.h"
#include "support/msgbox_recorder.h"
#include "support/pump.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Time a withdrawn box may take to close before the test says it stayed.
constexpr int kWithdrawnBoxMs = 10000;

TEST(MessageBoxWithdrawal, ARealBoxClosesWhenWithdrawn)
{
    ASSERT_FALSE(platform::has_message_box_responder());
    DebugLogRecorder log;
    platform::MsgBoxWithdrawal question;
    bool shown = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || shown)
            return;
        shown = true;
        question.withdraw(); // what it asked about has ended: nobody pressed a button
    });
    poll.start();
    platform::MsgAnswer a = platform::MsgAnswer::Yes;
    {
        const ModalDeadline deadline(kWithdrawnBoxMs, "the box withdrawn while it showed");
        a = platform::message_box(QStringLiteral("Confirm"), QStringLiteral("Stop it?"), platform::MsgIcon::Question,
                                  platform::MsgButtons::YesNo, nullptr, &question);
    }
    poll.stop();
    EXPECT_TRUE(shown) << "the box showed";
    EXPECT_TRUE(question.withdrawn());
    EXPECT_EQ(a, platform::MsgAnswer::Withdrawn);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("msgbox withdrawn"))) << log.lines.join('\n').toStdString();
    // Withdrawn again after the box has gone: nothing is left to close.
    question.withdraw();
}

TEST(MessageBoxWithdrawal, ARespondersAnswerAfterTheWithdrawalDoesNotCount)
{
    MsgBoxRecorder rec;
    struct withdrawal_case_s {
        const char* what;
        bool before;   // withdrawn before the box is asked
        bool while_up; // withdrawn while the responder answers
        platform::MsgAnswer result;
        size_t asked;  // boxes the responder saw
    };
    const withdrawal_case_s cases[] = {
        {"never withdrawn", false, false, platform::MsgAnswer::No, 1},
        {"withdrawn while it shows", false, true, platform::MsgAnswer::Withdrawn, 1},
        {"withdrawn before it is asked", true, false, platform::MsgAnswer::Withdrawn, 0},
    };
    for (const withdrawal_case_s& c : cases) {
        SCOPED_TRACE(c.what);
        rec.calls.clear();
        platform::MsgBoxWithdrawal question;
        if (c.before)
            question.withdraw();
        bool seen_withdrawn = false;
        platform::set_message_box_responder([&](const platform::MsgBoxCall& call) {
            rec.calls.push_back(call);
            EXPECT_EQ(call.withdrawal, &question);
            if (c.while_up)
                QTimer::singleShot(0, [&question] { question.withdraw(); });
            // The user waits while the program runs on.
            pump_until([&] { return call.withdrawal->withdrawn(); }, 100);
            seen_withdrawn = call.withdrawal->withdrawn();
            return platform::MsgAnswer::No;
        });
        const platform::MsgAnswer a = platform::message_box(QStringLiteral("Confirm"), QStringLiteral("Stop it?"),
                                                            platform::MsgIcon::Question, platform::MsgButtons::YesNo,
                                                            nullptr, &question);
        rec.install();
        EXPECT_EQ(a, c.result);
        EXPECT_EQ(rec.calls.size(), c.asked);
        EXPECT_EQ(seen_withdrawn, c.while_up);
    }
    // A box without a withdrawal tells the responder so.
    rec.calls.clear();
    platform::message_box(QStringLiteral("Error"), QStringLiteral("No window"));
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].withdrawal, nullptr);
}

// A real save question asked right after a real question went by itself (withdrawn while it
// showed), and one asked with no box gone before it: a click on "No" the moment the question
// shows, then (when it still shows) a click once its buttons take input again.
TEST(MessageBoxWithdrawal, TheBoxAfterOneThatWentTakesNoClickUntilRead)
{
    ASSERT_FALSE(platform::has_message_box_responder());
    struct follow_case_s {
        const char* what;
        bool after_a_withdrawal;
        bool first_click_answers;
    };
    const follow_case_s cases[] = {
        {"right after a box went", true, false},
        {"with no box gone before", false, true},
    };
    for (const follow_case_s& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLogRecorder log;
        if (c.after_a_withdrawal) {
            platform::MsgBoxWithdrawal question;
            QTimer::singleShot(0, [&question] { question.withdraw(); });
            ASSERT_EQ(platform::message_box(QStringLiteral("Confirm"), QStringLiteral("Stop it?"),
                                            platform::MsgIcon::Question, platform::MsgButtons::YesNo, nullptr, &question),
                      platform::MsgAnswer::Withdrawn);
        }
        bool first_click_answered = false;
        bool buttons_disabled = false;
        bool answered_later = false;
        QPointer<QMessageBox> save;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton* no = box->button(QMessageBox::No);
            if (!save) {
                // The click the moment it shows.
                save = box;
                buttons_disabled = !no->isEnabled();
                QTest::mouseClick(no, Qt::LeftButton);
                first_click_answered = !box->isVisible();
                return;
            }
            if (no->isEnabled()) {
                QTest::mouseClick(no, Qt::LeftButton);
                answered_later = !box->isVisible();
            }
        });
        user.start();
        // A box that never takes input is answered Cancel once the limit has passed.
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!save || !save->isVisible() || waited.elapsed() < 10000)
                return;
            QAbstractButton* cancel = save->button(QMessageBox::Cancel);
            cancel->setEnabled(true);
            cancel->click();
        });
        const platform::MsgAnswer a =
            platform::message_box(QStringLiteral("Warning"), QStringLiteral("File has been modified. Save changes?"),
                                  platform::MsgIcon::Warning, platform::MsgButtons::YesNoCancel);
        user.stop();
        EXPECT_EQ(first_click_answered, c.first_click_answers);
        EXPECT_EQ(buttons_disabled, !c.first_click_answers) << "the box shows that it does not take input yet";
        EXPECT_EQ(answered_later, !c.first_click_answers);
        EXPECT_EQ(a, platform::MsgAnswer::No) << "answered by a click on No, once it takes clicks";
        EXPECT_EQ(log.saw(QStringLiteral("msgbox input held until read")), c.after_a_withdrawal)
            << log.lines.join('\n').toStdString();
    }
}
