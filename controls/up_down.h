#pragma once
// A horizontal pair of arrow buttons with its own position in 0..100, as the knob's single-step
// arrows: the left arrow steps down, the right arrow up. Each click reports its direction, or
// none when the position already stands at that end of the range.
#include <QWidget>

#include <functional>

enum class updown_direction { none, up, down };

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    int position() const { return position_; }
    void set_position(int p);

    // Raised on every click of an arrow.
    std::function<void(updown_direction)> on_changing;

    // What a click on the up (right) or down (left) arrow does; the mouse calls these.
    void click_up();
    void click_down();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int position_ = 0;
    int pressed_ = 0;   // 0 none, -1 left, 1 right
};
