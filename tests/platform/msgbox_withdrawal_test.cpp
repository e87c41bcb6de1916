// A box the program takes back before it is answered (platform::MsgBoxWithdrawal): a real box
// closes and its message_box returns Withdrawn; a responder that waits, as a user does, sees it
// withdrawn and its answer does not count; a box withdrawn before it is asked is not shown; a
// box never withdrawn is answered as any other. Each withdrawal is written to the debug log.
#include "platform/msgbox.h"
#include "support/debug_log_recorder.h"
#include "support/modal_deadline.h"
#include "support/msgbox_recorder.h"
#include "support/pump.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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
