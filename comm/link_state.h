#pragma once
// The state of the serial link: the state enum, the flags that the frame engine, the
// command handlers, the request supervision and the connect paths set and read, and the
// table-upload state. The link object owns one of each; a test builds a fresh one.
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

// The longer sequences that hold the link, which its acknowledgement and reply handling
// ask about: a store (and "Store all presets"), a retrieve (and "Retrieve all presets"), a
// window's operation on the link (background), a DSP code update.
enum class LinkBusy { Store, StoreAll, Retrieve, RetrieveAll, Background, DspUpdate };
constexpr int kLinkBusyKinds = 6;

// A lamp of the link window's "System State Flag" panel.
enum class LinkLed { OnLine, DspCfg, McuCfg, DspUpload, McuUpload };
constexpr int kLinkLedCount = 5;

struct pending_address_s {
    uint16_t address = 0;
    uint16_t value = 0;
};

// Flags of the link, by their program-wide names. All are cleared by a fresh object; the
// return to off line clears the ones it names.
struct link_flags_s {
    // --- frame protocol
    uint8_t device_on_line = 0;       // the processor acknowledged on the open port
    uint16_t wait_sequence = 0xFFFF;  // sequence of the last frame sent with wait_for_reply
    int32_t last_ack_status = 0;      // 0x00, 0x21 or 0x42
    uint8_t no_preset_count = 0;      // accepted 0x21 acknowledgements not acted upon
    uint8_t no_preset_notice_shown = 0;

    // --- marks of the longer sequences (version check, store, retrieve, DSP code
    // update, 3rd Party Control store) that the acknowledgement handling reads
    uint8_t retrieve_in_progress = 0; // the open preset is being rebuilt from the processor's tables
    uint8_t retrieve_failed = 0;
    uint8_t link_just_opened = 0;

    // --- request supervision (the access marks themselves are the address access's)
    uint8_t request_waits = 0;        // the next A0 or C4 goes out with wait_for_reply

    // --- builders
    int32_t display_index = 0;        // E8 index, set by the display-list sender
    int32_t read_space = 0;           // F0 space byte, set by the read starters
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
