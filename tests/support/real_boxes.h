#pragma once
// While it lives, message boxes show as the program's real modal boxes instead of being
// answered by a recorder: each is answered with its default button once it has become the
// active window, and its caption, text and icon are added to the recorder's calls. A real box
// takes the activation while it shows and leaves it to the window system when it closes, as
// the user's boxes do; tests of the keyboard focus need that. The recorder answers again when
// this ends.
#include "support/msgbox_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class RealBoxes {
public:
    explicit RealBoxes(MsgBoxRecorder& recorder) : recorder_(recorder)
    {
        platform::set_message_box_responder({});
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer_shown_box(); });
        poll_.start();
    }
    ~RealBoxes()
    {
        poll_.stop();
        recorder_.install();
    }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    // Turns of the event loop a box may take to become the active window.
    static constexpr int kActivationTurns = 1000;

    static platform::MsgIcon icon_of(const QMessageBox* box)
    {
        switch (box->icon()) {
        case QMessageBox::Critical: return platform::MsgIcon::Stop;
        case QMessageBox::Warning: return platform::MsgIcon::Warning;
        case QMessageBox::Question: return platform::MsgIcon::Question;
        case QMessageBox::Information: return platform::MsgIcon::Information;
        default: return platform::MsgIcon::None;
        }
    }
    static platform::MsgButtons buttons_of(const QMessageBox* box)
    {
        const QMessageBox::StandardButtons b = box->standardButtons();
        if (b & QMessageBox::Retry) return platform::MsgButtons::RetryCancel;
        if ((b & QMessageBox::Yes) && (b & QMessageBox::Cancel)) return platform::MsgButtons::YesNoCancel;
        if (b & QMessageBox::Yes) return platform::MsgButtons::YesNo;
        if (b & QMessageBox::Cancel) return platform::MsgButtons::OKCancel;
        return platform::MsgButtons::OK;
    }

    void answer_shown_box()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            turns_ = 0;
            return;
        }
        if (QApplication::activeWindow() != box && ++turns_ < kActivationTurns)
            return;
        turns_ = 0;
        recorder_.calls.push_back({box->windowTitle(), box->text(), icon_of(box), buttons_of(box)});
        if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
            b->click();
        else
            box->accept();
    }

    MsgBoxRecorder& recorder_;
    QTimer poll_;
    int turns_ = 0;
};
