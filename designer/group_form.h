#pragma once
// GroupForm: the group creation dialog. Created once at start (the shell's `GroupForm`); the
// "Add Group" items and the "Add Group Button" tool of the Monitor window and of a group window
// make that window its target and show it. "OK" makes a row of 1 to 10 group buttons there
// (`ComboBox1`), named from `Edit1` or by default, in the colour chosen with "Select color"
// (kept for the next use), and closes the dialog; a row refused inside a window of a level-19
// button shows "The group button a limit to twenty".
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class GroupWindows;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBoxForm;

class TGroupForm : public QWidget {
    Q_OBJECT
public:
    // Colour of new buttons at start (clSkyBlue).
    static constexpr uint32_t kSkyBlue = 0xF0CAA6;

    explicit TGroupForm(QWidget* parent = nullptr);
    ~TGroupForm() override;

    // The row goes to `groups`: on the Monitor window (target null) or into a group window.
    void set_target(GroupWindows* groups, TBoxForm* target);
    TBoxForm* target() const;

    void RzBitBtn1Click();
    void Button1Click();

    // Where "Select color" gets its colour; by default the colour dialog. False: cancelled.
    std::function<bool(uint32_t& colour)> choose_colour;
    uint32_t colour = kSkyBlue;

    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* RzBitBtn1;
    QPushButton* Button1;

private:
    QPointer<GroupWindows> groups_;
    QPointer<TBoxForm> target_;
    bool group_target_ = false; // the target is a group window (which may have gone since)
};
