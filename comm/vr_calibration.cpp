#include "comm/vr_calibration.h"

#include "comm/link_session.h"
#include "platform/serial_port.h"
#include "platform/clock_timer.h"

namespace {
constexpr uint8_t kMinimum = 1;
constexpr uint8_t kMaximum = 0;
constexpr int kPayloadLength = 2;
} // namespace

VrCalibration::VrCalibration(LinkSession& link, QObject* parent)
    : QObject(parent), link_(link), requests_(link.access().requests())
{
    setObjectName(QStringLiteral("vr_calibration"));
    Timer1 = new platform::ClockTimer(this, kVrTimerMs, false, &link_.clock());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });
    client_.request_code = kVrRequestCode;
    client_.failure = [this] { vr_adjust_failed(); };
    client_.completion = [this] { vr_adjust_succeeded(); };
    client_.word = 0;
    own_slot_ = requests_.comm_interface_register(&client_);
    // From the press until its completion or failure (while it waits for a link that opens or
    // closes too).
    link_.port_use().add(PortOperation::VrCalibration, this, [this] { return busy_; });
}

VrCalibration::~VrCalibration() { Timer1->set_enabled(false); }


bool VrCalibration::press_adjust(int vr, bool minimum)
{
    if (vr < kVrFirst || vr > kVrLast || own_slot_ < 0 || busy_)
        return false;
    start_press(own_slot_, uint8_t(vr), minimum ? kMinimum : kMaximum);
    return true;
}

bool VrCalibration::press_save()
{
    if (save_slot_ < 0 || busy_)
        return false;
    start_press(save_slot_, kVrSaveCode, 0x00);
    return true;
}

void VrCalibration::start_press(int slot, uint8_t byte0, uint8_t byte1)
{
    client_slot = slot;
    payload = {byte0, byte1};
    busy_ = true;
    emit buttons_enabled(false);
    Timer1->set_enabled(true);
}

void VrCalibration::Timer1Timer()
{
    // Another operation holds the port: the press ends here, saying which. A link that is
    // opening or closing is waited for (below).
    // (The press itself runs already: a second press was refused by press_adjust.)
    const auto refusal =
        link_.port_use().refusal(PortOperation::VrCalibration, {PortOperation::VrCalibration, PortOperation::Connection});
    if (refusal) {
        Timer1->set_enabled(false);
        emit port_in_use(*refusal);
        if (client_slot == own_slot_)
            vr_adjust_failed();
        else
            end_request();
        return;
    }
    // A link on line for operation takes the request at once. A port that is open otherwise
    // (connecting, or closing: the processor still counts as on line until D0 02 is
    // acknowledged) is waited for: a request sent into it would be dropped when it closes.
    const bool port_free = !link_.port_open() || link_.state() == LinkState::OnLine;
    if (!port_free)
        return;
    Timer1->set_enabled(false);
    requests_.comm_interface_request(client_slot, payload.data(), kPayloadLength, PortOperation::VrCalibration);
}

void VrCalibration::vr_adjust_failed()
{
    emit log_line(QStringLiteral("VR adjust fail"));
    end_request();
}

void VrCalibration::vr_adjust_succeeded()
{
    emit log_line(QStringLiteral("VR adjust successful"));
    end_request();
}

void VrCalibration::request_ended() { end_request(); }

void VrCalibration::end_request()
{
    busy_ = false;
    emit buttons_enabled(true);
}
