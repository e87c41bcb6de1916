#pragma once
// The check button: a 35 x 20 drawn push button with a lamp rectangle, raised and lit in
// `Color` when up, sunken in the darker shade when down. Works as toggle (mode 0), set-only
// (mode 1, member of an exclusive group) or momentary. Green and violet badges show TTL-in and
// TTL-out bindings. User presses raise OnChange; SetDown does not.
#include "controls/control_common.h"

#include <QImage>
#include <QWidget>

class QLabel;

class TSCheckButton : public PanelWidget<QWidget> {
    Q_OBJECT
public:
    explicit TSCheckButton(QWidget* parent = nullptr);
    ~TSCheckButton() override;

    // Rebuilds both faces from Color and the size.
    void init_back_bmps();
    // Stores the lamp colour and repaints; the faces follow at the next init_back_bmps.
    void SetColor(const QColor& c);
    void SetDown(bool on);
    void SetDrag(bool on);
    void RePaint();
    void BtnChange();

    bool Down() const { return down_; }
    QColor Color() const { return color_; }
    const QImage& up_face() const { return up_face_; }
    const QImage& down_face() const { return down_face_; }

    // ParamControl
    void set_down(bool on) override { SetDown(on); }
    void set_drag(bool on) override { SetDrag(on); }
    void set_external() override { update(); }

    int mode = 0;        // 0 toggle, 1 set-only
    int momentary = 0;   // 1: released with the mouse button
    int name_digit = 0;
    // Labels of a second-level window: the shown one follows the state when both exist.
    QLabel* up_label = nullptr;
    QLabel* down_label = nullptr;
    QLabel* first_label = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouse_down(QMouseEvent* e) override;
    void mouse_up(QMouseEvent* e) override;

private:
    void show_labels();

    bool down_ = false;
    QColor color_{255, 0, 0};
    bool pressed_here_ = false;   // the last left press was taken by this button
    QImage up_face_;
    QImage down_face_;
};
