#pragma once
// The state of the serial link: the state enum, what the link is busy with, its lamps and
// the table-upload state.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>

// Where the link stands, derived from its port, its timers and its flags.
enum class LinkState {
    OffLine,    // port closed, no probing (before the start, or probing stopped)
    Probing,    // port closed, the remembered port is probed for a device
    Scanning,   // port closed, every port is tried in turn ("Detect")
    Connecting, // port open, the processor has not acknowledged yet
    OnLine,     // port open, the processor acknowledged (device_on_line)
    Closing,    // port open, D0 02 queued or sent (it closes on the acknowledgement of D0 02), or a
                // refusal ended the connection (the next accepted acknowledgement closes it)
};

// The link holds its port (from going on line until the port closes).
inline bool link_holds_port(LinkState s)
{
    return s == LinkState::Connecting || s == LinkState::OnLine || s == LinkState::Closing;
}

// The marks of the protocol that the link's acknowledgement and reply handling ask about: a
// store run that opened the link itself (Store), a retrieve's link phase (Retrieve), a
// window's operation on the link (Background); and the rebuild of the open design from the
// processor's tables (from a retrieve's start, or the status dialog's Retrieve, until the
// rebuild ends), which the document commands ask about. Which operation holds the port is
// PortUse's (comm/port_use.h), which the link asks too.
enum class LinkBusy { Store, Retrieve, Background, Rebuild };
constexpr int kLinkBusyKinds = 4;

// A lamp of the link window's "System State Flag" panel.
enum class LinkLed { OnLine, DspCfg, McuCfg, DspUpload, McuUpload };
constexpr int kLinkLedCount = 5;

struct pending_address_s {
    uint16_t address = 0;
    uint16_t value = 0;
};

// The processor's DSP or MCU table as it arrives after a C4 0x40 request.
struct table_upload_s {
    QByteArray uploaded_dsp_table;
    QByteArray uploaded_mcu_table;
    int32_t uploaded_dsp_table_length = 0;
    int32_t uploaded_mcu_table_length = 0;
    int32_t table_length = 0;
    int32_t table_received = 0;
    int32_t table_last_index = 0;
    bool dsp_upload_running = false;
    bool mcu_upload_running = false;
    bool dsp_table_expected = false;
    bool mcu_table_expected = false;
    bool dsp_table_match = false;
    bool mcu_table_match = false;
    bool retrieve_dsp_received = false;
    bool retrieve_mcu_received = false;
};
