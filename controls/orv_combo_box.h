#pragma once
// The value combo box: a fixed list of entries, each a display name and a parameter value.
// Choosing an entry stores its value and raises on_value_changed, once, however the user
// chooses it: a click on an entry of the open list (the one shown too), Return or Enter in
// it, the keys or the wheel on the closed box. The choice is taken from what Qt reports once
// it has set the entry (activated), never from the list closing, which comes first; leaving
// the list without a choice (Escape, a click beside it) changes nothing and raises nothing. A
// value from the model selects the first entry within 0.01, else the entry nearest to it (the
// value itself is kept as cur_value), without raising it. While the row is bound to an
// analogue input the box is in automatic drag mode: a click does not open the list and the
// keyboard and wheel do not change it.
#include "controls/combo_items.h"
#include "controls/control_common.h"

#include <QComboBox>
#include <QImage>

#include <vector>

class TORVComboBox : public PanelWidget<QComboBox> {
    Q_OBJECT
public:
    explicit TORVComboBox(QWidget* parent = nullptr);
    ~TORVComboBox() override;

    // Fills the empty table from "/"-separated names and values, then fill_items. Value
    // pieces beyond the entries are not used (and logged).
    void set_items(const QString& names, const QString& values);
    // The table becomes a copy of `items` (its own table: unchanged), then fill_items.
    void assign_items(const std::vector<combo_s>& items);
    // Adds every entry's name to the end of the list (the list is not cleared first).
    void fill_items();
    // An entry was chosen (Qt has set it): cur_value := its value, then fire_change. Nothing
    // while no entry is selected.
    void close_up();
    void fire_change();
    // Redraws the analogue badge from the row; the badge shows at the box's lower left.
    void draw_analog_badge();

    const std::vector<combo_s>& items() const { return items_; }
    float cur_value = 0.0f;
    bool drag_auto() const { return drag_auto_; }

    // ParamControl
    void select_by_value(float v) override;
    void set_drag_auto(bool on) override { drag_auto_ = on; }
    void set_external() override { draw_analog_badge(); }
    QWidget* holder_widget() override { return holder; }

    // The panel that holds a mirror (destroyed in its place); null for a main control.
    QWidget* holder = nullptr;

    control_event on_value_changed;

    // Opening the list (refused in automatic drag mode).
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouse_down(QMouseEvent* e) override;
    void mouse_move(QMouseEvent* e) override;
    void mouse_up(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    std::vector<combo_s> items_;
    bool drag_auto_ = false;
    QImage badge_;
};
