#pragma once
// The selector: sets a parameter to "Bypass" or to "TTL in" on one of eight channels, with a
// separate "Mute" switch; its whole state is one packed float (see selector_math.h). Panel
// type 0 is the full panel with a channel list, 1 the compact panel, 2 the mute switch alone.
// User presses and channel choices raise OnChange; SetCurValue does not.
#include "controls/control_common.h"
#include "controls/selector_math.h"

#include <QImage>
#include <QWidget>

class QComboBox;

class TOrv_radio : public PanelWidget<QWidget> {
    Q_OBJECT
public:
    explicit TOrv_radio(QWidget* parent = nullptr);
    ~TOrv_radio() override;

    // Builds the selector of a panel type: channel list, size, panel bitmap.
    void init_rb(int type);
    // Model side: unpacks and shows a value; no event.
    void SetCurValue(float v);
    void SetDrag(bool on);
    void RadioChange();
    // The channel list changed to `index` (the list's change handler).
    void CB_ch_change(int index);
    // Removes the zone highlight (also when the popup menu opens).
    void on_popup() { clear_popup(); }
    void popup_opening() override { on_popup(); }
    static float set_value(int32_t selection, int32_t mute, int32_t routing)
    {
        return selector_pack(selection, mute, routing);
    }

    float Position() const { return position_; }
    int panel_type() const { return panel_type_; }
    selector_state_s state() const { return {selection_, mute_, routing_}; }
    int highlighted_zone() const { return highlight_shown_ ? highlighted_zone_ : 0; }
    QComboBox* channel_list() const { return channel_list_; }
    const QImage& panel_bitmap() const { return panel_; }

    // ParamControl
    void set_cur_value(float v) override { SetCurValue(v); }
    void set_drag(bool on) override { SetDrag(on); }
    void run_start() override;
    void run_stop() override;
    void clear_popup() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouse_down(QMouseEvent* e) override;

private:
    void update_curr_bm();
    void toggle_mute();
    void choose(int32_t selection);
    int channel_index() const;

    float position_ = 0.0f;
    QComboBox* channel_list_ = nullptr;
    QImage panel_;
    int32_t selection_ = 0;
    int32_t mute_ = 0;
    int32_t routing_ = 0;
    int panel_type_ = 0;
    int highlighted_zone_ = 0;
    bool highlight_shown_ = false;
};
