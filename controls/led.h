#pragma once
// The status LED of the program's own windows: a 20 x 20 lamp, grey when off, red, green or
// orange when lit (Type 0, 1, 2). Its four pictures belong to the program itself (drawn once,
// shared by every status LED), not to the installation's bitmaps; no row, badge or menu.
#include <QImage>
#include <QWidget>

class TLed : public QWidget {
    Q_OBJECT
public:
    explicit TLed(QWidget* parent = nullptr);

    // Stores and repaints only when the state changes.
    void SetChecked(bool on);
    // Stores and repaints, also when unchanged.
    void SetType(int t);

    bool Checked() const { return checked_; }
    int Type() const { return type_; }

    // The shared pictures: 0 off, 1 red, 2 green, 3 orange; white ground made transparent.
    static const QImage& picture(int index);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool checked_ = false;
    int type_ = 0;
};
