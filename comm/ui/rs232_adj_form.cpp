// The "VR Calibration" window (TRS232_adj_Fm).
#include "comm/ui/rs232_adj_form.h"

#include "comm/link_session.h"
#include "comm/vr_calibration.h"
#include "comm/ui/link_error_box.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The log keeps this fixed height; with its scroll bar always shown, a long log scrolls inside it
// instead of growing the window.
constexpr int kMemoHeight = 110;
// The least width of the window; the constructor widens it past this when the laid-out label and
// buttons need more room.
constexpr int kWidth = 280;

// Makes a push button owned by `parent` and gives it an object name, so it can be looked up by
// that name.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

// Builds and lays out the controls and fixes the width first, then wires the buttons to the
// calibration model and the model's signals back to the buttons, the log and the message boxes.
TRS232_adj_Fm::TRS232_adj_Fm(LinkSession& link, int save_slot, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), calibration_(new VrCalibration(link, this))
{
    setObjectName(QStringLiteral("RS232_adj_Fm"));
    setWindowTitle(QStringLiteral("VR Calibration"));
    // The slot is set before any button can be clicked, so the first "Save" already goes through
    // the main window's client.
    calibration_->set_save_slot(save_slot);

    RzLabel6 = new QLabel(QStringLiteral("VR Number (VR1 ~ VR8)"), this);
    RzLabel6->setObjectName(QStringLiteral("RzLabel6"));
    RzSpinEdit1 = new QSpinBox(this);
    RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
    // The spin box clamps any typed value into kVrFirst..kVrLast, so press_adjust only ever gets a
    // number from that range.
    RzSpinEdit1->setRange(kVrFirst, kVrLast);
    RzSpinEdit1->setValue(kVrFirst);
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("Minimum"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("Maximum"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("Save"));
    RzMemo1 = new QPlainTextEdit(this);
    RzMemo1->setObjectName(QStringLiteral("RzMemo1"));
    RzMemo1->setReadOnly(true);
    RzMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RzMemo1->setFixedHeight(kMemoHeight);

    auto* number = new QHBoxLayout;
    number->addWidget(RzLabel6);
    number->addWidget(RzSpinEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(number);
    root->addLayout(buttons);
    root->addWidget(RzMemo1);
    // The label and buttons keep room for longer translations; the window widens for them.
    RzLabel6->setMinimumWidth(text_room(RzLabel6, RzLabel6->text()));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3})
        b->setMinimumWidth(button_room(b));
    // Computed after the minimum widths above, so minimumSizeHint already counts them; fixing the
    // width keeps the user from resizing it.
    setFixedWidth(std::max(kWidth, minimumSizeHint().width()));

    connect(RzBitBtn1, &QPushButton::clicked, this, &TRS232_adj_Fm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TRS232_adj_Fm::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TRS232_adj_Fm::RzBitBtn3Click);
    // All three buttons follow the model's one flag together, so none can be pressed while the
    // others are disabled.
    connect(calibration_, &VrCalibration::buttons_enabled, this, [this](bool on) {
        for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3})
            b->setEnabled(on);
    });
    connect(calibration_, &VrCalibration::log_line, RzMemo1, &QPlainTextEdit::appendPlainText);
    // Messages of the timer step open once the step has returned.
    connect(
        calibration_, &VrCalibration::error, this,
        [this](LinkError code, const QString& detail) { show_link_error(code, detail, this); },
        Qt::QueuedConnection);
    // Queued for the same reason as the error box: the refusal box opens only after the emitting
    // call has returned.
    connect(
        calibration_, &VrCalibration::port_in_use, this,
        [this](const port_refusal_s& r) { show_port_refusal(r, this); }, Qt::QueuedConnection);
    // No Cancel or Close button: Escape closes the window, not while a request waits or runs.
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes_when([use = &link.port_use()] {
        // Escape may close the window only while no VR calibration is registered as running on the
        // port; the pointer stays valid because the link outlives the window.
        return !use->runs(PortOperation::VrCalibration);
    });

    // Centred on the screen.
    adjustSize();
    // With no primary screen the window keeps the position it already had.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Puts the window's centre on the centre of the screen's available area; adjustSize must
        // run first so rect() has the final size.
        move(r.center() - rect().center());
    }
}

TRS232_adj_Fm::~TRS232_adj_Fm() = default;

// "Minimum" and "Maximum" differ only in the flag: true for the minimum, false for the maximum,
// each with the chosen VR number.
void TRS232_adj_Fm::RzBitBtn1Click() { calibration_->press_adjust(RzSpinEdit1->value(), true); }

void TRS232_adj_Fm::RzBitBtn2Click() { calibration_->press_adjust(RzSpinEdit1->value(), false); }

void TRS232_adj_Fm::RzBitBtn3Click() { calibration_->press_save(); }

// The model re-enables the buttons through its buttons_enabled signal, which the constructor wired
// to all three.
void TRS232_adj_Fm::save_request_ended() { calibration_->request_ended(); }
