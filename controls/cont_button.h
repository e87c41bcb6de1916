#pragma once
// The group button (`TCont_Button`): the drawn push button that opens and closes its group
// window. It sits on the Monitor window or in a group window; the window that holds it sets
// its group window, its level, group id and member number, and what a press does. Its two
// faces (raised and sunken, the caption centred on a face of `Color`) are drawn by
// `init_back_bmps`; the setters only repaint. A 10 x 10 move grip ("bmps/g_move.bmp" of the
// program folder, or a plain drawn grip when that file cannot be read) is painted at its top
// right while `show_grip` is set. Its popup offers "Change_name", "Replace_color" and "Delete".
//
// A left press raises the holder's mouse hook first (the window's event filter, as for every
// placed control); then, while the button is operable, it asks its holder to open or close the
// group window, sets `Down` to whether that window now shows (toggles it when the button has no
// window), repaints and raises `BtnChange`. Other buttons do nothing. A left release over the
// button emits `clicked`.
#include "controls/param_control.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;

class TCont_Button : public QWidget, public ParamControl {
    Q_OBJECT
public:
    // Size of a new button, and of its move grip at (width - 10, 2).
    static constexpr int kDefaultWidth = 57;
    static constexpr int kDefaultHeight = 30;
    static constexpr int kGripSize = 10;
    static constexpr int kGripFromRight = 10;
    static constexpr int kGripTop = 2;
    static constexpr uint32_t kDefaultColour = 0x0000FF; // red

    explicit TCont_Button(QWidget* owner = nullptr);
    ~TCont_Button() override;

    // Draws both faces anew from the size, `Color` and the caption.
    void init_back_bmps();
    // Stores the caption (when it differs) and repaints; the faces keep the old caption.
    void SetCaptionText(const QString& text);
    // Stores the colour and repaints; the faces keep the old colour.
    void SetColor(uint32_t colour);
    // Stores `Down` and repaints; raises no event.
    void SetDown(bool down);
    // Operable (true) or inert; repaints when it changes.
    void SetDrag(bool flag);
    void RePaint() { update(); }
    // Raises the `BtnChange` event when it is set.
    void BtnChange();

    bool AllowUserDrag() const { return allow_user_drag_; }
    bool Down() const { return down_; }
    uint32_t Color() const { return colour_; }
    const QString& Caption_Text() const { return caption_; }
    const QImage& up_face() const { return face(false); }
    const QImage& down_face() const { return face(true); }

    // The move grip.
    bool show_grip() const { return show_grip_; }
    void set_show_grip(bool show);
    // The grip picture, stretched to 10 x 10; null when its file could not be read.
    const QImage& grip_picture() const { return grip_; }
    QSize grip_size() const { return {kGripSize, kGripSize}; }

    // The button's popup menu (made when first asked for).
    QMenu* popup_menu() const;
    QAction* Change_name = nullptr;
    QAction* Replace_color = nullptr;
    QAction* Delete = nullptr;

    // Set by the window that makes the button.
    QPointer<QWidget> group_window;
    int32_t level = 0;
    int32_t group_id = 0;
    int32_t member_number = 0;
    // A press of the operable button: open or close the group window.
    std::function<void(TCont_Button*)> toggle_group_window;
    // The `BtnChange` event, after a press changed `Down`.
    std::function<void(TCont_Button*)> OnBtnChange;
    // True while the program is on line: made operable, the button shows its grip only off line.
    std::function<bool()> on_line;

    // ParamControl: a group button shows no row. Operable (control mode): "Change_name" and
    // "Replace_color" disabled, the grip shown while off line; inert: both items enabled.
    int32_t para_idx() const override { return -1; }
    void set_para_idx(int32_t) override {}
    int32_t module_id() const override { return 0; }
    void set_module_id(int32_t) override {}
    void set_drag(bool on) override;
    void set_popup_item_visible(const QString& caption, bool visible) override;

signals:
    // A left release over the button.
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QImage draw_face(bool down) const;
    // A face as the last init_back_bmps left it, drawn when first shown or asked for.
    const QImage& face(bool down) const;

    bool allow_user_drag_ = true;
    bool down_ = false;
    bool show_grip_ = false;
    bool pressed_ = false;
    uint32_t colour_ = kDefaultColour;
    QString caption_ = QStringLiteral("Button");
    // What the faces are drawn from: the size, colour and caption at the last init_back_bmps.
    struct face_spec_s {
        QSize size;
        uint32_t colour = 0;
        QString caption;
    } face_spec_;
    mutable QImage up_face_;
    mutable QImage down_face_;
    QImage grip_;
    mutable QMenu* popup_ = nullptr;
};

// The face of a group button of `size` (raised or sunken), with its caption in the canvas's
// default font centred on an inner rectangle of `colour`.
QImage draw_group_button_face(QSize size, uint32_t colour, const QString& caption, bool down);
// The grip drawn when "g_move.bmp" cannot be read: a raised 10 x 10 square.
QImage plain_group_grip();
