#pragma once
// Answers the program's real message boxes and its file, colour and print dialogs as a user
// does, on an X server with a window manager: once the server shows one, it reads the stacking
// order the server holds (is the box above every other window of the program that shows?) and
// clicks the button the test chooses where the server shows it, once that button takes input;
// a click that lands on another window leaves the box waiting, and the box is then answered
// through its button directly (so the test goes on) and marked as not answered by the click. A
// dialog the server never shows (a desktop's own chooser in its place) is cancelled.
#include "x_display.h"

#include "support/pump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Waits (bounded) until the X server shows the window.
inline bool shown_by_server(const XServerView& x, QWidget* w, int limit_ms = 5000)
{
    return w && pump_until([&] { return x.viewable(uint32_t(w->winId())); }, limit_ms);
}

// A click where the X server shows the button.
inline void click_on_server(XServerView& x, QAbstractButton* b)
{
    x.click(x.to_root(uint32_t(b->window()->winId()), b->mapTo(b->window(), b->rect().center())));
}

// One box as it showed.
struct clicked_box_s {
    QString caption;
    QString text;               // a dialog's: "file dialog", "colour dialog", "print dialog"
    QStringList covering;       // the program's windows that stood above it, by object name
    QString belongs_to;         // the window the X server has it transient for, by object name
    bool answered_by_click = false;
    QString pressed;            // the button's text
    QRect frame;                // where the server shows it, its frame included
};

class BoxClicker {
public:
    // The button to press in a box (null: its default one).
    using Choice = std::function<QAbstractButton*(QWidget* box)>;

    BoxClicker(XServerView& x, Choice choose) : x_(x), choose_(std::move(choose))
    {
        poll_.setInterval(kPollMs);
        QObject::connect(&poll_, &QTimer::timeout, [this] { turn(); });
        poll_.start();
    }
    BoxClicker(const BoxClicker&) = delete;
    BoxClicker& operator=(const BoxClicker&) = delete;

    // The button of `box` whose text is `text` (a message box's or a file dialog's).
    static QAbstractButton* button(QWidget* box, const QString& text)
    {
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text)
                return b;
        return nullptr;
    }

    // Every box met so far, "[caption] text: above every window / under ..., answered by a
    // click on ... / a click ... did not answer it" each.
    std::string describe() const
    {
        std::string out;
        for (const clicked_box_s& b : boxes)
            out += line(b);
        return out;
    }
    // The boxes that some window of the program covered, or that a click on their button did
    // not answer, described so; empty when every box stood above and took its click.
    std::string misplaced() const
    {
        std::string out;
        for (const clicked_box_s& b : boxes)
            if (!b.covering.isEmpty() || !b.answered_by_click)
                out += line(b);
        return out;
    }
    // Waits (bounded) until `count` boxes have been answered.
    bool answered(size_t count, int limit_ms) const
    {
        return pump_until([&] { return boxes.size() >= count && idle(); }, limit_ms);
    }

    // No box is being answered.
    bool idle() const { return !active_; }

    std::vector<clicked_box_s> boxes;

private:
    static constexpr int kPollMs = 10;
    // How long the window system may take to show a box.
    static constexpr int kShowLimitMs = 10000;
    // How long a window of the program may stand above a box that shows before the click
    // (a window manager restacks at once).
    static constexpr int kStackLimitMs = 2000;
    // How long a clicked box may take to close.
    static constexpr int kAnswerLimitMs = 5000;

    enum class phase { showing, clicked };

    static std::string line(const clicked_box_s& b)
    {
        std::string out = "[" + b.caption.toStdString() + "] " + b.text.toStdString() + ": ";
        out += b.covering.isEmpty() ? std::string("above every window")
                                    : "under " + b.covering.join(QStringLiteral(", ")).toStdString();
        out += " (transient for " + b.belongs_to.toStdString() + ")";
        out += b.answered_by_click ? ", answered by a click on " + b.pressed.toStdString()
                                   : ", a click on " + b.pressed.toStdString() + " did not answer it";
        return out + "\n";
    }

    static QWidget* shown_box()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || !box_text(w))
            return nullptr;
        return w;
    }
    // What the record calls a box: a message box's text, else the kind of dialog.
    static std::optional<QString> box_text(QWidget* w)
    {
        if (auto* m = qobject_cast<QMessageBox*>(w))
            return m->text();
        if (qobject_cast<QFileDialog*>(w))
            return QStringLiteral("file dialog");
        if (qobject_cast<QColorDialog*>(w))
            return QStringLiteral("colour dialog");
        if (qobject_cast<QPrintDialog*>(w))
            return QStringLiteral("print dialog");
        return std::nullopt;
    }

    // The program's other windows that the server shows above the box.
    QStringList covering(QWidget* box) const
    {
        QStringList out;
        const int own = x_.stack_index(uint32_t(box->winId()));
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == box || !w->isVisible() || !w->testAttribute(Qt::WA_WState_Created))
                continue;
            const Qt::WindowType type = w->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
                continue;
            const uint32_t id = uint32_t(w->winId());
            if (!x_.viewable(id))
                continue;
            if (x_.stack_index(id) > own)
                out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        }
        return out;
    }

    // The program's window that the X server has `box` transient for.
    QString transient_parent(QWidget* box) const
    {
        const uint32_t parent = x_.transient_for(uint32_t(box->winId()));
        if (!parent)
            return QStringLiteral("no window");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_WState_Created) && uint32_t(w->winId()) == parent)
                return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        return QStringLiteral("no window of the program");
    }

    QAbstractButton* chosen_button(QWidget* box) const
    {
        if (QAbstractButton* b = choose_ ? choose_(box) : nullptr)
            return b;
        if (auto* m = qobject_cast<QMessageBox*>(box))
            return m->defaultButton() ? static_cast<QAbstractButton*>(m->defaultButton()) : m->buttons().value(0);
        return button(box, QStringLiteral("Cancel"));
    }

    void turn()
    {
        if (!active_) {
            QWidget* b = shown_box();
            if (!b)
                return;
            box_ = b;
            pressed_ = nullptr;
            answered_for_user_ = false;
            shown_at_.invalidate();
            button_at_ = QPoint(-1, -1);
            active_ = true;
            phase_ = phase::showing;
            since_.start();
            clicked_box_s record;
            record.caption = b->windowTitle();
            record.text = *box_text(b);
            boxes.push_back(record);
            return;
        }
        clicked_box_s& record = boxes.back();
        if (!box_ || !box_->isVisible()) {
            record.answered_by_click = phase_ == phase::clicked;
            active_ = false;
            return;
        }
        if (phase_ == phase::showing) {
            const uint32_t id = uint32_t(box_->winId());
            QAbstractButton* b = chosen_button(box_);
            if (!x_.viewable(id) || !b || !b->isEnabled()) {
                if (since_.elapsed() < kShowLimitMs)
                    return;
                record.covering = QStringList{QStringLiteral("(the server does not show it)")};
                if (!b || !b->isEnabled()) {
                    // Nothing to click: the dialog is cancelled so that the test goes on.
                    active_ = false;
                    if (auto* d = qobject_cast<QDialog*>(box_.data()))
                        d->reject();
                    return;
                }
            } else {
                if (!shown_at_.isValid())
                    shown_at_.start();
                record.covering = covering(box_);
                // The button where the server shows it, the same in two turns (the box placed).
                const QPoint at = x_.to_root(id, b->mapTo(box_, b->rect().center()));
                const bool settled = at == button_at_;
                button_at_ = at;
                record.frame = x_.rect_on_root(x_.frame_of(id));
                if ((!record.covering.isEmpty() || !settled) && shown_at_.elapsed() < kStackLimitMs)
                    return;
            }
            record.belongs_to = transient_parent(box_);
            if (!b)
                return;
            // Where the server shows the button, the user clicks.
            pressed_ = b;
            record.pressed = b->text().remove(QLatin1Char('&'));
            // The answer is counted when it comes: the program may go on past the box (and the
            // test end) before this clicker's next turn.
            if (auto* d = qobject_cast<QDialog*>(box_.data())) {
                const size_t index = boxes.size() - 1;
                QObject::connect(d, &QDialog::finished, &poll_, [this, index] {
                    if (!answered_for_user_)
                        boxes[index].answered_by_click = true;
                });
            }
            x_.click(button_at_);
            phase_ = phase::clicked;
            since_.restart();
            return;
        }
        if (since_.elapsed() < kAnswerLimitMs)
            return;
        // The click went to another window: the box is answered as the click meant it.
        active_ = false;
        answered_for_user_ = true;
        QPointer<QWidget> box = box_;
        if (pressed_)
            pressed_->click();
        else if (auto* d = qobject_cast<QDialog*>(box.data()))
            d->reject();
    }

    XServerView& x_;
    Choice choose_;
    QTimer poll_;
    QPointer<QWidget> box_;
    QPointer<QAbstractButton> pressed_;
    bool active_ = false;
    bool answered_for_user_ = false; // the clicker answers a box that its click did not reach
    phase phase_ = phase::showing;
    QElapsedTimer since_;
    QElapsedTimer shown_at_;
    QPoint button_at_;
};
