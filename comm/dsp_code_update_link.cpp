/*
 * Adapts LinkSession to the DspUpdateLink calls of the DSP code update. It forwards the link's C2
 * 42 results to the attached update, queues the code frames on the link's frame engine, and closes
 * the port directly without the D0 02 exchange.
 */
#include "comm/dsp_code_update_link.h"

#include "comm/commands.h"
#include "comm/link_session.h"
#include "platform/serial_port.h"
#include "platform/vcl_timer.h"

SerialLinkDspUpdate::SerialLinkDspUpdate(LinkSession& link, DspCodeUpdate* update) : link_(link)
{
    if (update)
        attach(*update);
}

void SerialLinkDspUpdate::attach(DspCodeUpdate& update)
{
    // Attaching again replaces the earlier connection, so results reach only the last update
    // attached; on the first attach the connection is empty and disconnecting it does nothing.
    QObject::disconnect(result_);
    result_ = connect(&link_, &LinkSession::dsp_update_status, &update, &DspCodeUpdate::on_result);
}

bool SerialLinkDspUpdate::device_on_line() const { return link_.device_on_line(); }

void SerialLinkDspUpdate::open_link() { link_.go_on_line(link_.scanner().port_name()); }

void SerialLinkDspUpdate::send_dsp_code(const QByteArray& image)
{
    FrameEngine& e = link_.engine();
    rs232_queue_dsp_code_mark(e, 0x02, 0x00);
    rs232_queue_dsp_code_data(e, image);
    rs232_queue_dsp_code_mark(e, 0x02, 0x01);
}

void SerialLinkDspUpdate::close_link_at_once()
{
    FrameEngine& e = link_.engine();
    // These are cleared before the port closes so that no acknowledgement,
    // close-after-acknowledgement or repeat is left pending in the engine.
    e.rx_ack_pending = false;
    e.disconnect_after_ack = false;
    e.resend_pending = false;
    link_.Writ_Timer->set_enabled(false);
    link_.Series_Comm->close();
    link_.reset_off_line();
    link_.scanner().rs232_stop_probing();
}

void SerialLinkDspUpdate::resume_probing() { link_.scanner().Connect_Timer->set_enabled(true); }

void SerialLinkDspUpdate::set_update_running(bool running) { link_.set_busy(LinkBusy::DspUpdate, running); }

const platform::TimerClock& SerialLinkDspUpdate::clock() const { return link_.clock(); }
