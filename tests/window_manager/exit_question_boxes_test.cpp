// File > Exit while a DSP code update runs, through the started program with the processor
// simulator, on an X server with a window manager, with real boxes and real clicks: the user
// means to answer No ("keep the update running") to "The DSP code update is running. Stop it and
// exit?", but the update ends by itself and takes the question back just before the click
// reaches the screen, where the question's No showed. That click answers nothing that loses
// work: the program runs on with the modified design. The question that follows asks whether to
// exit now, and its No (a click where the server shows it) keeps the program.
#include "box_clicker.h"
#include "window_manager_display.h"
#include "x_display.h"

#include "app/dsp_transfer_fixture.h"
#include "support/pump.h"

#include "app/main_form.h"
#include "comm/dsp_code_update.h"
#include "comm/link_session.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace {
// Words of the DSP code sent: 400 data frames, most of a second on the line.
constexpr int kExitCodeWords = 2000;
// How long the whole exit may take before the user gives up (every box is then closed).
constexpr int kExitLimitMs = 60000;
const QString kStopAndExit = QStringLiteral("The DSP code update is running. Stop it and exit?");
} // namespace

// The user's side of the exit. While the question shows, the line runs on (the test's turns of
// the transmit timer) until the update has ended and taken it back; the moment the server shows
// the box that follows, a click lands where the question's No showed. From then on each box is
// answered No by a click where the server shows it.
class LateNoClick {
public:
    LateNoClick(XServerView& x, std::function<void()> line_turn) : x_(x), line_turn_(std::move(line_turn))
    {
        since_start_.start();
        poll_.setInterval(kPollMs);
        QObject::connect(&poll_, &QTimer::timeout, [this] { turn(); });
        poll_.start();
    }
    LateNoClick(const LateNoClick&) = delete;
    LateNoClick& operator=(const LateNoClick&) = delete;

    bool late_click_made() const { return phase_ == phase::answering; }
    // The box that showed after the question went, and whether the late click left it waiting.
    QString followed;
    bool followed_kept_waiting = false;
    bool timed_out = false;
    std::string describe() const { return notes_ + (clicker_ ? clicker_->describe() : std::string()); }
    std::string misplaced() const { return clicker_ ? clicker_->misplaced() : std::string(); }

private:
    static constexpr int kPollMs = 10;
    enum class phase { question, update_runs, next_box, settle, answering };

    static QMessageBox* shown_box()
    {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return m && m->isVisible() ? m : nullptr;
    }

    void turn()
    {
        if (since_start_.elapsed() > kExitLimitMs) {
            give_up();
            return;
        }
        QMessageBox* box = shown_box();
        switch (phase_) {
        case phase::question: {
            // The question, shown by the server with its No in place (the same in two turns).
            if (!box || box->text() != kStopAndExit || !x_.viewable(uint32_t(box->winId())))
                return;
            QAbstractButton* no = box->button(QMessageBox::No);
            if (!no || !no->isEnabled())
                return;
            const QPoint at = x_.to_root(uint32_t(box->winId()), no->mapTo(box, no->rect().center()));
            if (at == no_at_) {
                question_ = box;
                notes_ += "the question's No at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + "\n";
                phase_ = phase::update_runs;
            }
            no_at_ = at;
            return;
        }
        case phase::update_runs:
            if (question_ && question_->isVisible()) {
                line_turn_();
                return;
            }
            went_.start();
            phase_ = phase::next_box;
            return;
        case phase::next_box:
            // As soon as the server shows the next box, the click meant for the question lands.
            if (box && box != question_ && x_.viewable(uint32_t(box->winId()))) {
                followed = box->text();
                following_ = box;
                x_.click(no_at_);
                notes_ += "the late click " + std::to_string(went_.elapsed()) + " ms after the question went\n";
                clicked_.start();
                phase_ = phase::settle;
            } else if (!box && went_.elapsed() > kExitLimitMs / 4) {
                notes_ += "no box followed the question\n";
                start_answering();
            }
            return;
        case phase::settle:
            // The click has reached the program once a few turns have passed.
            if (clicked_.elapsed() < 20 * kPollMs)
                return;
            followed_kept_waiting = following_ && following_->isVisible();
            start_answering();
            return;
        case phase::answering:
            return;
        }
    }
    void start_answering()
    {
        phase_ = phase::answering;
        clicker_ = std::make_unique<BoxClicker>(x_, [](QWidget* b) { return BoxClicker::button(b, QStringLiteral("No")); });
    }
    void give_up()
    {
        if (!timed_out)
            notes_ += "the exit did not end within the limit\n";
        timed_out = true;
        // Each box left is answered No (at a later turn, if it does not take input yet).
        if (QMessageBox* box = shown_box()) {
            QAbstractButton* no = box->button(QMessageBox::No);
            if (!no)
                no = box->buttons().value(0);
            if (no && no->isEnabled())
                no->click();
        }
    }

    XServerView& x_;
    std::function<void()> line_turn_;
    QTimer poll_;
    QElapsedTimer since_start_;
    QElapsedTimer went_;
    QElapsedTimer clicked_;
    phase phase_ = phase::question;
    QPoint no_at_{-1, -1};
    QPointer<QMessageBox> question_;
    QPointer<QMessageBox> following_;
    std::unique_ptr<BoxClicker> clicker_;
    std::string notes_;
};

class ExitQuestionBoxes : public DspTransferFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.connected()) << window_manager_display().toStdString();
        DspTransferFixture::SetUp();
    }
    void TearDown() override
    {
        boxes.install();
        DspTransferFixture::TearDown();
    }

    XServerView x{window_manager_display()};
};

TEST_F(ExitQuestionBoxes, AClickMeantForTheQuestionThatWentKeepsTheProgramAndTheDesign)
{
    ASSERT_NO_FATAL_FAILURE(start_dsp_transfer(kExitCodeWords));
    ctx.set_design_modified(1);
    ctx.set_pm_file_modified(0);
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    platform::set_message_box_responder({});
    {
        LateNoClick user(x, [this] {
            sim().release_answers();
            link().clock().tick(link().Tx_Witch);
        });
        MainForm->Exit1->trigger(); // returns once the exit has been answered
        deliver_posted();
        ASSERT_FALSE(user.timed_out) << user.describe();
        ASSERT_TRUE(user.late_click_made()) << user.describe();
        EXPECT_EQ(user.followed.toStdString(), "The DSP code update has ended. Exit now?") << user.describe();
        EXPECT_EQ(closed.count(), 0) << "the click meant for the question that went ended the program\n"
                                     << user.describe();
        EXPECT_EQ(user.misplaced(), "") << "a box not above every window of the program, or not answered by a click";
        // The late click either waited (the box takes input once it has been read) or, on a
        // machine too busy to show it in time, answered No where No was: either way the program
        // stays.
        RecordProperty("late_click_kept_waiting", user.followed_kept_waiting ? "yes" : "no");
    }
    EXPECT_FALSE(window()->dsp_update().running()) << "the update ran to its end";
    EXPECT_EQ(end_marks(), 1u);
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_EQ(ctx.design_modified(), 1) << "the design keeps its changes";
}
