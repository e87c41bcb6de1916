// The link object's side of a table store (the images of the open design, the
// configuration lamps and the report of a store that failed) and of the "3rd Party Control"
// table store. Each store runs its own timer.
#include "comm/link_session.h"
#include "comm/port_use.h"

#include "comm/commands.h"
#include "platform/serial_port.h"

namespace {
// The editor kind a design port must report before send_configuration starts the table store.
constexpr int kSingleDesign = 1;
// The DSP table maps to the DspCfg lamp, and any other table maps to McuCfg.
LinkLed lamp_of(StoreTable t) { return t == StoreTable::Dsp ? LinkLed::DspCfg : LinkLed::McuCfg; }
} // namespace

void LinkSession::send_configuration()
{
    // Returns without starting the store when the open design has no port or its editor kind is
    // not kSingleDesign, so table_store_.start() runs only for a single design.
    if (!open_design_.design_port() || open_design_.design_port()->editor_kind() != kSingleDesign)
        return;
    table_store_.start();
}

bool LinkSession::store_design_open() const { return open_design_.single_design(); }

QByteArray LinkSession::store_image(StoreTable table)
{
    QByteArray image;
    // The DSP build takes 0 as its first argument and the MCU build takes only the image; either
    // way the caller gets the image by value.
    if (table == StoreTable::Dsp)
        open_design_.forward_build_dsp_table(0, &image);
    else
        open_design_.forward_build_mcu_table(&image);
    return image;
}

void LinkSession::store_led(StoreTable table, bool lit, int type)
{
    // The type is set before the lamp is lit or darkened; both calls address the lamp that lamp_of
    // picks for the table.
    diagnostics_->set_led_type(lamp_of(table), type);
    diagnostics_->set_led(lamp_of(table), lit);
}

void LinkSession::store_failed(StoreTable table, StoreFailure why)
{
    // The table's name is used in the text of every failure case below.
    const QString name = table == StoreTable::Dsp ? QStringLiteral("DSP") : QStringLiteral("MCU");
    switch (why) {
    // A refusal goes only to the diagnostics log, while no answer puts two red status lines up,
    // the second being the incomplete-preset text.
    case StoreFailure::Refused:
        diagnostics_->log_line(QStringLiteral("Store ") + name + QStringLiteral(" table refused."));
        break;
    case StoreFailure::NoAnswer:
        emit status_line(QStringLiteral("The processor did not answer the ") + name + QStringLiteral(" table."),
                         kStatusColourRed);
        emit status_line(QLatin1String(kIncompletePresetText), kStatusColourRed);
        break;
    case StoreFailure::NoImage:
        emit status_line(QStringLiteral("No ") + name + QStringLiteral(" table to store."), kStatusColourRed);
        break;
    }
}

void LinkSession::store_late_answer(StoreTable table, bool accepted)
{
    // Both the table name and the accepted or refused word fill the text through a single arg
    // call.
    emit status_line(QStringLiteral("Late answer of the processor: %1 table %2.")
                         .arg(table == StoreTable::Dsp ? QStringLiteral("DSP") : QStringLiteral("MCU"),
                              accepted ? QStringLiteral("accepted") : QStringLiteral("refused")),
                     kStatusColourRed);
}

// ---------------------------------------------------------------- 3rd Party Control table

void LinkSession::rs232_store_third_party(const QByteArray& block) { third_party_store_.start(block); }

bool LinkSession::third_party_on_line() const { return device_on_line_; }

// The port counts as held while PortUse reports an MCU update running on it.
bool LinkSession::third_party_port_held() const { return port_use_.runs(PortOperation::McuUpdate); }

std::optional<port_refusal_s> LinkSession::third_party_refusal() const
{
    // An empty optional means PortUse has no refusal for a ThirdPartyStore.
    return port_use_.refusal(PortOperation::ThirdPartyStore);
}

bool LinkSession::third_party_open_link() { return go_on_line(scanner_->port_name()); }

void LinkSession::third_party_close_link() { go_off_line(QStringLiteral("OFF-Line !!")); }

void LinkSession::third_party_send(const QByteArray& block)
{
    // The block is queued between two table marks in kThirdPartySpace: mark 0 before the data and
    // mark 1 after it, in this order.
    rs232_queue_table_mark(engine_, kThirdPartySpace, 0);
    rs232_queue_table_data(engine_, block);
    rs232_queue_table_mark(engine_, kThirdPartySpace, 1);
}

void LinkSession::third_party_report(uint8_t result)
{
    // The processor's result code is passed on together with the store's refusal, if it holds one.
    emit third_party_result(result, third_party_store_.refusal());
}
