#pragma once
// Bounds for the nested event loops of real modal windows in a test (a message box, a file,
// colour or print dialog waiting for its answer): a window that still shows when its time is up
// fails the running test with a message naming it and is closed, so that the loop waiting on it
// returns and the test runs on to its end instead of hanging.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <utility>

// The modal window as a failure message names it: its class, title and text.
inline std::string describe_modal_window(const QWidget* w)
{
    std::string out = w->metaObject()->className();
    out += " \"" + w->windowTitle().toStdString() + "\"";
    if (const auto* box = qobject_cast<const QMessageBox*>(w))
        out += ": " + box->text().toStdString();
    return out;
}

// Closes every modal window that shows, the last opened first, as Escape would: a dialog is
// rejected, another window closed. Returns what it closed, one line each.
inline std::string close_modal_windows()
{
    std::string closed;
    for (int i = 0; i < 16; ++i) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            break;
        closed += describe_modal_window(w) + "\n";
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
        if (w->isVisible())
            w->hide();
    }
    return closed;
}

// While it lives: `limit_ms` after it was made, the modal windows that still show fail the test
// (`what` says what should have ended them) and are closed.
class ModalDeadline {
public:
    ModalDeadline(int limit_ms, std::string what) : what_(std::move(what))
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const std::string closed = close_modal_windows();
            if (!closed.empty())
                ADD_FAILURE() << what_ << ": still showing after " << timer_.interval() << " ms, closed:\n" << closed;
        });
        timer_.start(limit_ms);
    }
    ModalDeadline(const ModalDeadline&) = delete;
    ModalDeadline& operator=(const ModalDeadline&) = delete;

private:
    std::string what_;
    QTimer timer_;
};

// The bound of every test of the process (its entry makes one): a modal window that has shown
// for kLimitMs inside a nested event loop (one that waits for its answer) fails the running
// test and is closed.
class ModalLoopWatch {
public:
    static constexpr int kLimitMs = 120000;
    static constexpr int kLookMs = 500;

    ModalLoopWatch()
    {
        timer_.setInterval(kLookMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    ModalLoopWatch(const ModalLoopWatch&) = delete;
    ModalLoopWatch& operator=(const ModalLoopWatch&) = delete;

private:
    void look()
    {
        QWidget* w = QThread::currentThread()->loopLevel() > 0 ? QApplication::activeModalWidget() : nullptr;
        if (w != watched_) {
            watched_ = w;
            shown_.start();
            return;
        }
        if (!w || shown_.elapsed() < kLimitMs)
            return;
        const std::string closed = close_modal_windows();
        ADD_FAILURE() << "a modal window waited " << kLimitMs / 1000 << " s for an answer nobody gave; closed:\n"
                      << closed;
        watched_ = nullptr;
    }

    QTimer timer_;
    QPointer<QWidget> watched_;
    QElapsedTimer shown_;
};
