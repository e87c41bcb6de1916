#pragma once
// Properties: the design's list of knob face pictures, applied to one knob or to the knobs of
// one module, and a colour for the check buttons of a module (and the fader names of its bar
// group). Created once at start (the shell's `Attribute`); its list box shows the design's
// picture list (entry 0 the default knob face), refilled whenever the window is opened.
//
// What is written back lives in the rows of the parameter table: "P" + picture number for a
// knob's face, "C" + group for a recoloured check button, "B" + group for a fader.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class ControlRegistry;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TBMPKnob;
class TBrixComboBox;

class TAttribute : public QWidget {
    Q_OBJECT
public:
    void setVisible(bool visible) override;
    explicit TAttribute(QWidget* parent = nullptr);

    // The rows and controls the window works on.
    void set_registry(ControlRegistry* registry) { registry_ = registry; }

    // Opened for one knob: the colour groups are hidden.
    void open_for_knob(TBMPKnob* knob);
    // Opened for a module (its id): both colour groups are shown.
    void open_for_module(int32_t module_id);
    // The list box shows the design's picture list again.
    void show_picture_list();

    // ---- handlers
    void RzListBox1Click();
    void AddButtonClick();
    void DeleteButtonClick();
    void SETButtonClick();
    void SCheckButtonClick();
    void BarButtonClick();
    void SCh_ColorBoxChange();
    void Bar_ColorBoxChange();
    void BrixComboBox1Change();
    void BarComboChange();

    // Where "Add image" gets its file; by default the picture dialog. Empty: cancelled.
    std::function<QString()> choose_picture_file;

    // Fields.
    TBMPKnob* target_knob = nullptr;
    int32_t target_module = 0;         // module id; 0 for none
    bool has_target_module = false;
    uint32_t button_color = 0;
    uint32_t bar_color = 0;
    int32_t button_group = 0;
    int32_t bar_group = 0;
    QString selected_picture;

    // Controls, as named in the form.
    QGroupBox* GroupBox3;
    QListWidget* RzListBox1; // picture files of the design's picture list
    QLabel* view_label;
    QLabel* DBImage1;
    QPushButton* AddButton;
    QPushButton* DeleteButton;
    QPushButton* SETButton;
    QGroupBox* GroupBox1;
    TBrixComboBox* BrixComboBox1;
    QComboBox* SCh_ColorBox;
    QPushButton* SCheckButton;
    QGroupBox* GroupBox2;
    TBrixComboBox* BarCombo;
    QComboBox* Bar_ColorBox;
    QPushButton* BarButton;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void show_preview(const QString& path);
    void apply_picture_to_knob(TBMPKnob* knob, int n);
    void open_window();

    ControlRegistry* registry_ = nullptr;
    // The preview shows the default knob picture ("05.bmp") from the window's first showing
    // unless a picture was previewed before.
    bool preview_set_ = false;
};
