#pragma once
// While it lives, message boxes show as the program's real modal boxes, answered by a user who
// leaves one question open while the program runs on: its box is pressed (No) only long after
// what it asks about has ended; every other box is answered by a click (No where it has one,
// else its first button) as soon as it takes clicks. The recorder answers again when this ends.
#include "support/msgbox_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

class QuestionLeftOpen {
public:
    // `turn`: one turn of the program's time while the question shows (run from the event loop
    // apart from the user's clicks, so that a box it opens is answered as well); `ended`: what
    // the question asks about has ended.
    QuestionLeftOpen(MsgBoxRecorder& recorder, QString question, std::function<void()> turn,
                     std::function<bool()> ended)
        : recorder_(recorder), question_(std::move(question)), turn_(std::move(turn)), ended_(std::move(ended))
    {
        platform::set_message_box_responder({});
        waited_.start();
        user_.setInterval(0);
        QObject::connect(&user_, &QTimer::timeout, [this] { answer_shown_box(); });
        user_.start();
    }
    ~QuestionLeftOpen()
    {
        user_.stop();
        recorder_.install();
    }
    QuestionLeftOpen(const QuestionLeftOpen&) = delete;
    QuestionLeftOpen& operator=(const QuestionLeftOpen&) = delete;

    // Whether the question's box still showed when a box of `text` showed (true when none did).
    bool question_showed_over(const QString& text) const
    {
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (shown[i] == text && !question_visible_[i])
                return false;
        return true;
    }

    // The texts of the boxes shown, in order (the question once).
    QStringList shown;

private:
    // Turns with the question showing after what it asks about has ended, before it is pressed.
    static constexpr int kTurnsPastTheEnd = 200;
    static constexpr int kLimitMs = 30000;

    void answer_shown_box()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (box->text() == question_) {
            if (!question_box_) {
                question_box_ = box;
                note(box);
            }
            after_end_ += ended_() ? 1 : 0;
            if (after_end_ > kTurnsPastTheEnd || waited_.elapsed() > kLimitMs)
                box->button(QMessageBox::No)->click();
            else
                post_turn();
            return;
        }
        if (box != last_noted_) {
            last_noted_ = box;
            note(box);
        }
        // A box that does not take clicks yet is clicked again at the next turn.
        QAbstractButton* b = box->button(QMessageBox::No);
        if (!b)
            b = box->buttons().value(0);
        if (b->isEnabled())
            b->click();
    }
    void note(const QMessageBox* box)
    {
        shown << box->text();
        question_visible_.append(question_box_ && question_box_->isVisible());
    }
    void post_turn()
    {
        if (turn_posted_)
            return;
        turn_posted_ = true;
        QTimer::singleShot(0, &user_, [this] {
            turn_posted_ = false;
            turn_();
        });
    }

    MsgBoxRecorder& recorder_;
    const QString question_;
    std::function<void()> turn_;
    std::function<bool()> ended_;
    QPointer<QMessageBox> question_box_;
    QPointer<QMessageBox> last_noted_;
    QList<bool> question_visible_;
    QElapsedTimer waited_;
    QTimer user_;
    int after_end_ = 0;
    bool turn_posted_ = false;
};
