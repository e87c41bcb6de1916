// The link object's side of a table store: the images of the open design, the
// configuration lamps, the answer timer and the report of a store that failed.
#include "comm/serial_link.h"

#include "platform/vcl_timer.h"

namespace {
LinkLed lamp_of(StoreTable t) { return t == StoreTable::Dsp ? LinkLed::DspCfg : LinkLed::McuCfg; }
} // namespace

bool SerialLink::store_design_open() const { return single_design(); }

QByteArray SerialLink::store_image(StoreTable table)
{
    QByteArray image;
    if (table == StoreTable::Dsp)
        forward_build_dsp_table(0, &image);
    else
        forward_build_mcu_table(&image);
    return image;
}

void SerialLink::store_led(StoreTable table, bool lit, int type)
{
    set_led_type(lamp_of(table), type);
    set_led(lamp_of(table), lit);
}

void SerialLink::store_timer(bool on) { Store_Timer->set_enabled(on); }

void SerialLink::store_failed(StoreTable table, StoreFailure why)
{
    const QString name = table == StoreTable::Dsp ? QStringLiteral("DSP") : QStringLiteral("MCU");
    switch (why) {
    case StoreFailure::Refused:
        log_line(QStringLiteral("Store ") + name + QStringLiteral(" table refused."));
        break;
    case StoreFailure::NoAnswer:
        emit status_line(QStringLiteral("The processor did not answer the ") + name + QStringLiteral(" table."),
                         kStatusColourRed);
        break;
    case StoreFailure::NoImage:
        emit status_line(QStringLiteral("No ") + name + QStringLiteral(" table to store."), kStatusColourRed);
        break;
    }
}

void SerialLink::Store_TimerTimer()
{
    table_store_.tick();
    update_state();
}
