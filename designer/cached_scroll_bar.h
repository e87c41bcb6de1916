#pragma once
// A scroll bar that keeps its last painting in a pixmap and draws that again while nothing it
// shows has changed (size, range, value, state, palette, style). The panel windows repaint as a
// whole; the style's bar, drawn row by row, cost more than every control on a panel together.
// While the pointer is over the bar or a button is down, it paints as a plain QScrollBar.
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>

class CachedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    // Paintings taken from the style since the bar was made (tests read it).
    int style_paintings() const { return style_paintings_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // What the painting depends on.
    struct look_s {
        QSize size;
        qreal ratio = 1.0;
        int state = 0;
        int minimum = 0, maximum = 0, position = 0, value = 0, single_step = 0, page_step = 0;
        bool upside_down = false;
        qint64 palette_key = 0;
        const QStyle* style = nullptr;
        bool operator==(const look_s&) const = default;
    };
    look_s look_of(const QStyleOptionSlider& opt) const;

    QPixmap painting_;
    look_s painted_;
    int style_paintings_ = 0;
};
