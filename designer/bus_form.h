#pragma once
// "Data Bus Stream": the dialog of a data-bus button of a module window, where the user picks
// one of 64 data-bus channels ("CH1" to "CH64", eight columns of eight). "OK" takes the checked
// channel and locks the choice (the radio panel is disabled) and closes; "Cancel" unlocks it
// and keeps the dialog open. The module window makes one dialog per button; the shell's
// `Bus_Form` is one more that no button shows. The chosen channel lives in the dialog only.
//
// The design data's `bus_channels` reservations are walked by "OK" and "Cancel": "OK" marks
// the unused reservations of the chosen channel used (with the owning button's module id and
// its module's first row) and disables that channel's radio; "Cancel" frees them. Nothing in
// the program adds a reservation, so these steps run only for reservations a caller adds.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class DesignContext;
class QFrame;
class QPushButton;
class QRadioButton;

class TBus_Form : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChannels = 64;

    explicit TBus_Form(QWidget* parent = nullptr);

    // Links the dialog to the button that shows it (kept also as the "brix_button" property)
    // and to the design data whose reservations it walks (null: none).
    void set_owner(QWidget* button, DesignContext* context);
    QWidget* owner_button() const { return owner_.data(); }

    // The channel "OK" chose, 0 until then.
    int32_t chosen_channel() const { return chosen_channel_; }
    // RadioButton1 .. RadioButton64; null for another number.
    QRadioButton* radio(int channel) const;

    QFrame* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;     // "OK"
    QPushButton* CancelButt = nullptr;  // "Cancel"

    void Button1Click();
    void CancelButtClick();

private:
    std::vector<QRadioButton*> radios_;
    QPointer<QWidget> owner_;
    DesignContext* context_ = nullptr;
    int32_t chosen_channel_ = 0;
};
