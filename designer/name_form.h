#pragma once
// Name_Form: changes a group button's caption or colour. Created once at start (the shell's
// `Name_Form`); a button's "Change_name" or "Replace_color" item opens it for that button with
// its caption in `Edit1` and only the matching half enabled. "&OK" with a name gives the button
// that caption (its width the text's + 15) and closes; with an empty name nothing happens and
// the dialog stays. "Select color" recolours the button when a colour is chosen, and closes.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class GroupWindows;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TCont_Button;

class TName_Form : public QWidget {
    Q_OBJECT
public:
    explicit TName_Form(QWidget* parent = nullptr);
    ~TName_Form() override;

    // Shows the dialog for `button` of `groups`: the name half for a name (true), else the
    // colour half.
    void open_for(GroupWindows* groups, TCont_Button* button, bool name);
    TCont_Button* target() const;

    void Button1Click();
    void RzBitBtn1Click();

    // Where "Select color" gets its colour; by default the colour dialog. False: cancelled.
    std::function<bool(uint32_t& colour)> choose_colour;

    QGroupBox* GroupBox1; // "Input Name"
    QLineEdit* Edit1;
    QPushButton* Button1;
    QGroupBox* GroupBox2; // "Select Color"
    QPushButton* RzBitBtn1;

private:
    QPointer<GroupWindows> groups_;
    QPointer<TCont_Button> target_;
};
