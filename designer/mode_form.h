#pragma once
// The tool palette ("Tool", the shell's `ModeForm`): a small window on top of the others that
// switches every panel window between edit and control mode, chooses the editing tool a press
// on a panel's background applies, deletes the selection, opens the group tree and zooms the
// picture that has resize handles. Its state and what its buttons do live in the program's
// `PanelSession`; the window shows that state and forwards its buttons.
#include <QWidget>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class PanelSession;
class WindowMenu;
enum class panel_tool : int32_t;

class TModeForm : public QWidget {
    Q_OBJECT
public:
    explicit TModeForm(PanelSession& session, QWidget* parent = nullptr);
    ~TModeForm() override;

    // The Window menu the palette leaves when it is closed.
    void set_window_menu(WindowMenu* menu) { menu_ = menu; }

    // Handlers of the radios and buttons.
    void Edit_RadioClick();
    void Control_RadioClick();
    void tool_click(panel_tool tool);
    void Del_ButClick();
    void Button1Click();
    void RzToolbarButton1Click(); // Magnify
    void RzToolbarButton2Click(); // Reduce
    void RzToolbarButton3Click(); // Full screen
    void RzToolbarButton4Click(); // Original Size
    void ComboBox1Change(int index);

    // Shows the session's state: mode radios, the tool down, the size combo.
    void refresh();
    // The tool button of a tool (null for none).
    QToolButton* tool_button(panel_tool tool) const;

    QGroupBox* mode_GroupBox;
    QRadioButton* Edit_Radio;
    QRadioButton* Control_Radio;
    QGroupBox* RzGroupBox1;
    QToolButton *RzToolbarButton2, *RzToolbarButton1, *RzToolbarButton3, *RzToolbarButton4;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QToolButton *Shap_But, *Image_Move, *Imag_But, *Lab_But, *Group_But, *Del_But, *Btn_size;

signals:
    // "TreeView": the group tree window.
    void tree_view_requested();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Moves the window inside the available area of its screen when any part lies outside.
    void keep_on_screen();

    PanelSession& session_;
    WindowMenu* menu_ = nullptr;
};
