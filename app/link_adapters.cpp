/*
 * Forwards the model's on-line check, parameter writes and display-list frames to the link session
 * the shell has set. While `link` is still null, every call behaves as off line: checks answer not
 * on line, writes return 0 and frames are dropped, so the model can call these before the link
 * exists.
 */
#include "app/link_adapters.h"

#include "app/msgbx_form.h"
#include "comm/link_session.h"

bool LinkOnlineState::device_on_line() const
{
    return link && link->device_on_line();
}

// Returns true when the caller may go on because the device is off line. On line, it returns
// false, and the caller must stop. The warning opens only when `warn` is set and a status dialog
// host has been given; without a host the refusal is silent.
bool LinkOnlineState::check_offline(bool warn)
{
    if (!device_on_line())
        return true;
    if (warn && dialogs)
        dialogs->rs232_status_dialog(QStringLiteral("Warning"), QStringLiteral("You must first disconnect from the device."), 0);
    return false;
}

// Without a link nothing is sent and 0 comes back, the same count the caller would see for a write
// that reached nothing.
int LinkParameterWriter::write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values)
{
    return link ? link->write_dsp_values(dsp, addresses, count, values) : 0;
}

int LinkParameterWriter::write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values)
{
    return link ? link->write_mcu_values(unit, addresses, count, values) : 0;
}

bool LinkDisplaySync::may_register_meters() const
{
    return link && link->may_register_meters();
}

void LinkDisplaySync::send_display_add(int start_index, int word_count, const uint16_t* addresses)
{
    if (link)
        link->send_display_add(start_index, word_count, addresses);
}

void LinkDisplaySync::send_display_delete(int pair_count, const uint8_t* pairs)
{
    if (link)
        link->send_display_delete(pair_count, pairs);
}
