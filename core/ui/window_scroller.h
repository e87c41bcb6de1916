#pragma once
// Scroll bars for a window whose controls were placed by hand (a module control window): while
// the window is as large as its controls need it shows them as placed; made smaller (the
// screen has no room for it) it shows bars along its right and bottom edges that move the
// controls. The window may grow back to the size its controls need, never beyond it.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QSize>

class QWidget;

class WindowScroller : public QObject {
    Q_OBJECT
public:
    // Sizes `window` to `content` (the extent of its controls) and follows its resizes; a
    // child of the window, found by its object name.
    WindowScroller(QWidget* window, const QSize& content);
    ~WindowScroller() override;

    // The scroller of a window, if it has one.
    static WindowScroller* of(const QWidget* window);

    QSize content() const { return content_; }
    // How far the controls are scrolled (0, 0 when the window shows them all).
    QPoint offset() const { return offset_; }
    // The bars, made when the window first is smaller than its controls (null before).
    QScrollBar* horizontal() const { return horizontal_; }
    QScrollBar* vertical() const { return vertical_; }

    // The least client size a scrolled window keeps (or the content's, when that is smaller).
    static constexpr QSize kLeastSize{160, 120};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make_bars();
    void arrange();
    void scroll_to(const QPoint& offset);

    QWidget* window_;
    QSize content_;
    QPoint offset_;
    QPointer<QScrollBar> horizontal_;
    QPointer<QScrollBar> vertical_;
    bool arranging_ = false;
};

// Sizes a window to the controls placed on it (their right and bottom edges and a margin as at
// their left and top) and gives it scroll bars for when it has to be smaller.
void fit_window_to_controls(QWidget* window);
