#pragma once
// The lamp: a 20 x 20 indicator drawn from the shared lamp bitmaps (off, or on in one of three
// colours), with a violet badge when the row is bound to a TTL output. Set from the model
// only; no change event.
#include "controls/control_common.h"

#include <QWidget>

class TBrix_imled : public PanelWidget<QWidget> {
    Q_OBJECT
public:
    explicit TBrix_imled(QWidget* parent = nullptr);
    ~TBrix_imled() override;

    // Stores and repaints only when the state changes.
    void SetChecked(bool on);
    // Stores and repaints, also when unchanged; 0, 1 and 2 are the lit colours.
    void SetType(int t);

    bool Checked() const { return checked_; }
    int Type() const { return type_; }

    // ParamControl
    void set_checked(bool on) override { SetChecked(on); }
    void set_external() override { update(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool checked_ = false;
    int type_ = 0;
};
