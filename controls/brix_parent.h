#pragma once
// The pin block: a module symbol with input pins on the left, output pins on the right and
// pins at the bottom, shaped to its body and pin triangles. Registered for the form designer;
// no window of the program creates it.
#include <QColor>
#include <QRegion>
#include <QString>
#include <QVector>
#include <QWidget>

class QMenu;

class TBRIXParent : public QWidget {
    Q_OBJECT
public:
    explicit TBRIXParent(QWidget* parent = nullptr);

    void SetMainColor(const QColor& c);
    void SetFrameColor(const QColor& c);
    virtual void SetLeftPinCount(int n);
    virtual void SetRightPinCount(int n);
    virtual void SetBottomPinCount(int n);
    void SetMainWidth(int w);
    void SetCaptionText(const QString& t);
    void SetTextLeft(int x);
    void SetTextTop(int y);
    void SetPin_Number(bool on);

    QColor Main_Color() const { return main_color_; }
    QColor Frame_Color() const { return frame_color_; }
    int Left_PinCount() const { return int(left_colors_.size()); }
    int Right_PinCount() const { return int(right_colors_.size()); }
    int Bottom_PinCount() const { return bottom_count_; }
    int Main_Width() const { return main_width_; }
    QString Caption_Text() const { return caption_; }
    bool view_Number() const { return view_number_; }
    QMenu* popup_menu() const { return popup_; }
    // The window shape: body joined with one triangle per pin.
    QRegion shape() const { return region_; }

    // "L" or "R" with the pin number (from 0) for a point (parent coordinates) on a pin's
    // side and within a pin, else "0".
    QString PointToPin(const QPoint& parent_point) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void update_shape();
    QRect body_rect() const;

    QColor main_color_{255, 255, 0};
    QColor frame_color_{0, 0, 0};
    QVector<QColor> left_colors_;
    QVector<QColor> right_colors_;
    int bottom_count_ = 1;
    int main_width_ = 60;
    QString caption_ = QStringLiteral("Max");
    int text_left_ = 23;
    int text_top_ = 5;
    bool view_number_ = false;
    QRegion region_;
    QMenu* popup_ = nullptr;
};
