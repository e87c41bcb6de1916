#pragma once
// PropertyForm: the look of a text label of a panel window (font, font colour, style,
// background colour or transparency, frame and frame width, a replacement text). Created once
// at start (the shell's `PropertyForm`); the panel window's label item "property" names the
// window as its target with `open_for`, which fills the controls from the label and shows it;
// "Ok" renders the label anew, repaints the target and closes.
#include "designer/panel/panel_labels.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class PanelWidgets;
class TBoxForm;
class TImageForm;

class TPropertyForm : public QWidget {
    Q_OBJECT
public:
    void setVisible(bool visible) override;
    explicit TPropertyForm(QWidget* parent = nullptr);

    // The label with the popup flag of `owner` (the Monitor window or a group window) is the
    // one edited: the controls are filled from it and the window is shown. False (nothing
    // shown) when no label has the flag.
    bool open_for(TImageForm& owner);
    bool open_for(TBoxForm& owner);
    // Fills the controls from a label (what `open_for` does before it shows the window).
    void fill_from(const panel_label_s& label);
    // What "Ok" would apply now.
    label_choice_s choice() const;

    // ---- handlers of the controls
    void RzFontListBox1Click();
    void font_styleComboChange();
    void fram_RadioClick();
    void non_RadioClick();
    void line_w_ComboChange();
    // The colour picker chose a colour.
    void RzColorPicker1Change(uint32_t colour);
    void RzBitBtn1Click();
    void ok_ButtonClick();

    // Where the colour picker gets its colour; by default the colour dialog. False: cancelled.
    std::function<bool(uint32_t& colour)> choose_colour;

    // Fields.
    QByteArray font_name = "Arial";
    uint32_t bg_color = 0;
    int32_t style_kind = 0;
    int32_t line_width = 1;
    bool transparent = false;
    QPointer<QWidget> owner_window;
    // The frame preview around `GroupBox1` is drawn.
    bool frame_preview() const { return frame_preview_; }

    // Controls, as named in the form.
    QGroupBox* GroupBox4;
    QListWidget* RzFontListBox1;
    QGroupBox* GroupBox7;
    QComboBox* Font_ColorCombo;
    QGroupBox* GroupBox5;
    QComboBox* font_styleCombo;
    QGroupBox* GroupBox6;
    QLineEdit* Edit2;
    QGroupBox* GroupBox2;
    QRadioButton* fram_Radio;
    QRadioButton* non_Radio;
    QLabel* line_width_label;
    QComboBox* line_w_Combo;
    QGroupBox* GroupBox3;
    QToolButton* RzBitBtn1;
    QToolButton* RzColorPicker1;
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QPushButton* ok_Button;

    // Colour of `Font_ColorCombo` (its current item's colour number).
    uint32_t font_colour() const;
    void select_font_colour(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool open_for_panel(QWidget& owner, PanelWidgets& panel);
    // The colour view's sample in the window's first font: set when the window first shows or
    // is filled, so a hidden window loads no font for it.
    void show_sample_font();
    void show_picker_colour(uint32_t colour);
    void show_sample_style();
    void select_font(const QByteArray& name);

    bool frame_preview_ = false;
    QString sample_family_;
    bool sample_font_shown_ = false;
    PanelWidgets* owner_panel_ = nullptr; // the panel of `owner_window`
};
