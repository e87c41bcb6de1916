// The "Options" window (TFm_option): the processor's device options.
#include "core/ui/fm_option_form.h"
#include "comm/ui/link_error_box.h"

#include "comm/device_options.h"
#include "core/ui/dialog_keys.h"
#include "platform/msgbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Minimum width of both status labels, RzLb_status and Status_lab.
constexpr int kStatusMinWidth = 260;
constexpr int kIntervalFieldWidth = 70;

// Names come as plain character literals, hence QLatin1String.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Spin box for a TTL input pin, limited to kFirstTtlInput through kLastTtlInput; the range is set
// before the value, so a starting value outside it is clamped.
QSpinBox* pin_field(QWidget* parent, const char* name, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(kFirstTtlInput, kLastTtlInput);
    s->setValue(value);
    return s;
}
} // namespace

// options_ is a child of the window, so the default destructor leaves its deletion to Qt. Both tab
// pages are built, then the controls are wired to the handlers and the model's texts to the labels
// and edit.
TFm_option::TFm_option(LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Window), options_(new DeviceOptions(link, this))
{
    setObjectName(QStringLiteral("Fm_option"));
    setWindowTitle(QStringLiteral("Options"));

    RzPC_option = named(new QTabWidget(this), "RzPC_option");

    // ---- "Logic Settings"
    TS_preset = named(new QWidget, "TS_preset");
    RzGroupBox1 = named(new QGroupBox(QStringLiteral("Configuration"), TS_preset), "RzGroupBox1");
    RzCB_set_control = named(new QCheckBox(QStringLiteral("Set preset control"), RzGroupBox1), "RzCB_set_control");
    // Preset control starts ticked, so both pin boxes start enabled, as RzCB_set_controlClick
    // would set them.
    RzCB_set_control->setChecked(true);
    RzLabel1 = named(new QLabel(QStringLiteral("A pin assigned to TTL in"), RzGroupBox1), "RzLabel1");
    RzLabel2 = named(new QLabel(QStringLiteral("B pin assigned to TTL in"), RzGroupBox1), "RzLabel2");
    // A pin starts at 1, B pin at 2.
    RzSE_hi_pin = pin_field(RzGroupBox1, "RzSE_hi_pin", 1);
    RzSE_low_pin = pin_field(RzGroupBox1, "RzSE_low_pin", 2);
    RzBtn_set = named(new QPushButton(QStringLiteral("Set"), RzGroupBox1), "RzBtn_set");
    RzButton1 = named(new QPushButton(QStringLiteral("Read value"), RzGroupBox1), "RzButton1");
    auto* config = new QGridLayout(RzGroupBox1);
    config->addWidget(RzCB_set_control, 0, 0, 1, 2);
    config->addWidget(RzLabel1, 1, 0);
    config->addWidget(RzSE_hi_pin, 1, 1);
    config->addWidget(RzLabel2, 2, 0);
    config->addWidget(RzSE_low_pin, 2, 1);
    auto* pin_buttons = new QHBoxLayout;
    pin_buttons->addStretch();
    pin_buttons->addWidget(RzBtn_set);
    pin_buttons->addWidget(RzButton1);
    config->addLayout(pin_buttons, 3, 0, 1, 2);

    RzGroupBox2 = named(new QGroupBox(QStringLiteral("Status"), TS_preset), "RzGroupBox2");
    RzLb_status = named(new QLabel(RzGroupBox2), "RzLb_status");
    RzLb_status->setMinimumWidth(kStatusMinWidth);
    (new QVBoxLayout(RzGroupBox2))->addWidget(RzLb_status);

    auto* preset_page = new QVBoxLayout(TS_preset);
    preset_page->addWidget(RzGroupBox1);
    preset_page->addWidget(RzGroupBox2);
    preset_page->addStretch();

    // ---- "AutoSave Options"
    TS_autosave = named(new QWidget, "TS_autosave");
    RzGroupBox3 = named(new QGroupBox(QStringLiteral("Saving times"), TS_autosave), "RzGroupBox3");
    Lab_times = named(new QLabel(QStringLiteral("0"), RzGroupBox3), "Lab_times");
    Label1 = named(new QLabel(QStringLiteral("times"), RzGroupBox3), "Label1");
    auto* times = new QHBoxLayout(RzGroupBox3);
    times->addWidget(Lab_times);
    times->addWidget(Label1);
    times->addStretch();

    RzGroupBox4 = named(new QGroupBox(QStringLiteral("AutoSave Interval "), TS_autosave), "RzGroupBox4");
    Set_edit = named(new QLineEdit(RzGroupBox4), "Set_edit");
    Set_edit->setFixedWidth(kIntervalFieldWidth);
    Label2 = named(new QLabel(QStringLiteral("Time in minute  ( 1  to   600 ) "), RzGroupBox4), "Label2");
    CheckBox1 = named(new QCheckBox(QStringLiteral(" Disable Auto Save"), RzGroupBox4), "CheckBox1");
    auto* interval = new QGridLayout(RzGroupBox4);
    interval->addWidget(Set_edit, 0, 0);
    interval->addWidget(Label2, 0, 1);
    interval->addWidget(CheckBox1, 1, 0, 1, 2);

    RzGroupBox5 = named(new QGroupBox(QStringLiteral("Status "), TS_autosave), "RzGroupBox5");
    Status_lab = named(new QLabel(RzGroupBox5), "Status_lab");
    Status_lab->setMinimumWidth(kStatusMinWidth);
    (new QVBoxLayout(RzGroupBox5))->addWidget(Status_lab);

    Exit = named(new QPushButton(QStringLiteral("Exit"), TS_autosave), "Exit");
    Save_btn = named(new QPushButton(QStringLiteral("Save"), TS_autosave), "Save_btn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save_btn);
    buttons->addWidget(Exit);

    auto* autosave_page = new QVBoxLayout(TS_autosave);
    autosave_page->addWidget(RzGroupBox3);
    autosave_page->addWidget(RzGroupBox4);
    autosave_page->addWidget(RzGroupBox5);
    autosave_page->addLayout(buttons);
    autosave_page->addStretch();

    RzPC_option->addTab(TS_preset, QStringLiteral("Logic Settings"));
    RzPC_option->addTab(TS_autosave, QStringLiteral("AutoSave Options"));
    // The window opens on the AutoSave page; this and the first addTab happen before
    // currentChanged is connected, so neither reaches page_changed.
    RzPC_option->setCurrentIndex(kAutoSavePage);
    (new QVBoxLayout(this))->addWidget(RzPC_option);

    connect(RzPC_option, &QTabWidget::currentChanged, this, &TFm_option::RzPC_optionChange);
    connect(Save_btn, &QPushButton::clicked, this, &TFm_option::Save_btnClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFm_option::CheckBox1Click);
    connect(Exit, &QPushButton::clicked, this, &TFm_option::ExitClick);
    // Escape presses "Exit", and closes the window as it does on the page without it.
    (new DialogKeys(*this, nullptr, Exit))->set_escape_closes(true);
    connect(RzCB_set_control, &QCheckBox::clicked, this, &TFm_option::RzCB_set_controlClick);
    connect(RzBtn_set, &QPushButton::clicked, this, &TFm_option::RzBtn_setClick);
    connect(RzButton1, &QPushButton::clicked, this, &TFm_option::RzButton1Click);

    DeviceOptions* o = options_;
    // The model's texts go straight into their widgets, with no handler in between.
    connect(o, &DeviceOptions::interval_text_changed, Set_edit, &QLineEdit::setText);
    connect(o, &DeviceOptions::count_text_changed, Lab_times, &QLabel::setText);
    connect(o, &DeviceOptions::status_changed, Status_lab, &QLabel::setText);
    connect(o, &DeviceOptions::logic_status_changed, RzLb_status, &QLabel::setText);
    // Pins are overwritten only when preset control is on. setChecked emits no clicked signal, so
    // the handler is called directly to enable or disable the pin boxes.
    connect(o, &DeviceOptions::preset_control_read, this, [this](bool on, int a_pin, int b_pin) {
        RzCB_set_control->setChecked(on);
        if (on) {
            RzSE_hi_pin->setValue(a_pin);
            RzSE_low_pin->setValue(b_pin);
        }
        RzCB_set_controlClick();
    });
    // Only the window's own handlers raise messages, so the box opens within the click.
    connect(o, &DeviceOptions::message, this,
            [this](LinkError code, const QString& detail) { show_link_error(code, detail, this); });
    // A refusal during Set or Read value, which the user started from this window, opens a box;
    // for any other access its text is only shown as a status, without a box.
    connect(o, &DeviceOptions::port_in_use, this, [this](const port_refusal_s& refusal, OptionAccess who) {
        if (who == OptionAccess::Set || who == OptionAccess::ReadValue)
            show_port_refusal(refusal, this);
        else
            options_->show_status(port_refusal_text(refusal));
    });
}

TFm_option::~TFm_option() = default;

// Only a show the program requests reaches the model, not one the window system sends when
// restoring the window; the model is told whether auto-save is disabled.
void TFm_option::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        options_->form_show(CheckBox1->isChecked());
}

// The model is told before the base handler, on every close, Exit and Escape included.
void TFm_option::closeEvent(QCloseEvent* e)
{
    options_->form_close();
    QWidget::closeEvent(e);
}

// Every tab switch made after construction reaches the model with the new page index.
void TFm_option::RzPC_optionChange(int index) { options_->page_changed(index); }

// The interval goes to the model as typed, together with the disable state; checking it is left to
// save_interval.
void TFm_option::Save_btnClick() { options_->save_interval(Set_edit->text(), CheckBox1->isChecked()); }

// Runs only on a user click; the edit is disabled while auto-save is disabled.
void TFm_option::CheckBox1Click() { Set_edit->setEnabled(!CheckBox1->isChecked()); }

// Both pin boxes follow the preset-control box, also right after the model has set it.
void TFm_option::RzCB_set_controlClick()
{
    const bool on = RzCB_set_control->isChecked();
    RzSE_hi_pin->setEnabled(on);
    RzSE_low_pin->setEnabled(on);
}

// The pins are sent even when preset control is off; the model gets the box's state with them.
void TFm_option::RzBtn_setClick()
{
    options_->set_pins(RzCB_set_control->isChecked(), RzSE_hi_pin->value(), RzSE_low_pin->value());
}

// The answer arrives later through preset_control_read, which fills the controls.
void TFm_option::RzButton1Click() { options_->read_pins(); }
