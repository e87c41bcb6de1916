#pragma once
// The processor's serial side, simulated: a full peer of the link that answers as the
// processor does (identify, acknowledgements, keep-alive, session open and close, MCU and
// DSP word reads and writes, block reads, control requests and preset change, table store
// and upload, display list and meter reports, DSP code blocks). Bytes come in through
// feed() and go out through the output callback; faults are options. Handlers sit in a
// table indexed by the command code, so further commands are added in one place.
#include "tools/procsim/procsim_loader.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct ProcSimFaults {
    int no_ack = 0;        // frames left without acknowledgement (-1: all)
    int busy = 0;          // acknowledgements with status 0x02 (-1: all)
    int send_again = 0;    // acknowledgements with status 0x01 (-1: all)
    int bad_checksum = 0;  // own frames sent with a wrong checksum (-1: all)
    bool silent = false;   // answers nothing, not even the identify frame
    bool no_preset = false; // accepted frames acknowledged with status 0x21
    int refuse_tables = 0; // table stores answered "refused" (-1: all)
    int refuse_dsp_tables = 0; // DSP table stores answered "refused" (-1: all)
    int refuse_mcu_tables = 0; // MCU table stores answered "refused" (-1: all)
    int refuse_preset = -1; // DSP and MCU tables naming this preset answered "refused" (-1: none)
    // A DSP or MCU table's end mark acknowledged, the table neither kept nor answered.
    bool no_dsp_store_answer = false;
    bool no_mcu_store_answer = false;
    bool no_third_party_answer = false; // the 3rd Party table kept, not confirmed
    int device_error = 0;  // acknowledgements with status device_error_status (-1: all)
    uint8_t device_error_status = 0x44;
    bool refuse_preset_change = false; // C4 22 answered with result 0
    bool no_tables = false;  // C4 40 acknowledged, no table sent
    bool no_mcu_table = false; // C4 40 00 acknowledged, the MCU table not sent
    bool no_preset_answer = false; // C4 22 acknowledged, no preset report sent
    bool no_version_answer = false; // the read of the version area acknowledged, not answered
    bool no_hardware_kind_answer = false; // a read of word 0x101E acknowledged, not answered
    // The result byte of C2 42 after a DSP code block (-1: 1 when code came, else 0; -2: no answer).
    int dsp_update_result = -1;
    // The next reply frame (FA) whose first address is this one goes out with a wrong
    // checksum, once (-1: none).
    int damaged_reply_address = -1;
    // The next own frame of this code goes out with a wrong checksum, once (-1: none).
    int damaged_frame_code = -1;
    int bad_checksum_once = 0; // the next own frames damaged (set by the faults above)
};

// When the tables asked for by C4 40 go out: at once (before the system words that the PC
// asks for after them), or only after the system words have been answered.
enum class ProcSimUploadOrder { TablesFirst, SystemWordsFirst };

// Where a held answer begins: at the frame's acknowledgement (the acknowledgement and what
// answers the frame are held), or at what answers it (the acknowledgement goes at once).
enum class ProcSimHoldAt { Ack, Reply };

class ProcSim {
public:
    static constexpr int kMcuBytes = 0x10000;
    static constexpr int kDspWords = 0x10000;
    static constexpr int kPresets = 3;
    static constexpr int kMaxDisplay = 512;

    ProcSim();

    // Bytes from the line.
    void feed(const QByteArray& bytes);
    // Where the simulator's bytes go.
    std::function<void(const QByteArray&)> output;

    // --- a test's hold of the answers: when bytes come in while `hold_answers_when` holds (the
    // program at the phase a test wants it at), everything the processor sends from then on,
    // answers to those bytes included, is kept until release_answers() sends it, so the
    // program stays where it stood for as long as the test needs.
    std::function<bool()> hold_answers_when;
    // Answers are kept: the condition held, or the frame named by hold_answer() came.
    bool holds_answers() const { return holding_ || hold_.came; }
    // Sends what was kept, in order, and answers at once again (the condition or the frame
    // waited for is dropped).
    void release_answers();

    // --- memory
    uint16_t mcu_word(uint16_t address) const;
    void set_mcu_word(uint16_t address, uint16_t value);
    uint16_t dsp_word(uint16_t address) const { return dsp_[address]; }
    void set_dsp_word(uint16_t address, uint16_t value) { dsp_[address] = value; }
    // Version words, hardware kind (0x93 standard, 0x95 advanced) and system words as a
    // processor of that kind has them.
    void set_hardware(bool advanced);
    void set_system_file_name(const QByteArray& name, bool rate_96k);

    // --- own frames
    void send_frame(uint8_t code, const QByteArray& data);
    // EB frames with the current values of the display list.
    void report_display_values();
    // E9 [00]: asks the PC for the display list again.
    void request_display_resend();
    // C2 0x62: the preset was changed at the processor.
    void report_preset_change(int preset);
    // An MCU word as the processor reports it by itself (FA, unit 0, space 4).
    void report_mcu_word(uint16_t address, uint16_t value);
    // The meters move, as the DSP writes its outputs: a word of the display list outside the
    // running preset's parameter area (a meter's line) takes its next value of a ramp; the lamp
    // bits of a parameter block (procsim_lamp_fields.h) light and go out in turn, every other
    // bit of the block keeping what the design wrote; then the values are reported (EB).
    void move_meters();
    // The lamp bits of DSP word `address` in the running preset (0: none).
    uint16_t lamp_bits(uint16_t address) const { return lamp_mask_[address]; }
    // The system words (file name, sample rate) of the current preset's DSP table, when it
    // holds one.
    void apply_preset_system_words();
    // The processor runs its current preset: the command lists and the parameter area of its
    // DSP table go into DSP0's memory (at 0x1D00, 0x1F00 and 0x0012). Done when a DSP table is
    // stored and when the preset changes (C4 22).
    void run_current_preset();

    // The answer to the next frame from the PC whose payload (code, then data) begins with
    // `payload` is held from `at` on: kept with the rest until release_answers(). The answers
    // of other frames go out as ever.
    void hold_answer(const QByteArray& payload, ProcSimHoldAt at);

    // --- presets
    // A stored DSP or MCU table goes into the preset its first word names (the preset slot
    // of the PC's images; the current preset when that word is out of range), which becomes
    // the current preset. A word written into the parameter area of DSP0 while the preset runs
    // is kept in its DSP table too (the processor saves what runs), so the table sent back
    // holds the values set on line.
    struct Preset {
        QByteArray dsp_table; // memory order (low byte first)
        QByteArray mcu_table;
        QByteArray third_party;
        bool stored = false;
    };
    std::array<Preset, kPresets> presets;
    int current_preset = 0;
    bool save_presets(const QString& path) const;
    // Reads a presets file; false with why (a sentence naming the file) when it cannot be read,
    // is no presets file or is damaged; the presets are then as they were.
    bool load_presets(const QString& path, QString* why = nullptr);
    // Keeps the presets in path: loads it, or takes it as a new file when there is none. A file
    // that cannot be loaded is left alone (never written): false with why, and no presets file.
    bool use_preset_file(const QString& path, QString* why);
    static constexpr qint64 kMaxPresetFileBytes = 16 * 1024 * 1024;
    QString preset_file; // saved after every store when set

    // --- state seen by tests and the tool
    ProcSimFaults faults;
    QByteArray device_type = "ORV";
    ProcSimUploadOrder upload_order = ProcSimUploadOrder::TablesFirst;
    // A preset that holds nothing (not stored) is reported as a processor without a preset
    // does: frames acknowledged with status 0x21, table requests sent nothing.
    bool report_empty_presets = false;
    bool on_line = false;
    bool powered = true;
    int commits = 0;                  // C4 20 00
    int stores_refused = 0;           // DSP and MCU tables answered "refused"
    int ttl_preset_lock = -1;         // >= 0: preset changes answer "already set to TTL IN"
    std::vector<QByteArray> received; // every frame from the PC, whole, as received
    std::vector<QByteArray> acks_received; // the PC's C0 frames
    std::array<quint64, 256> sent_by_code{}; // own frames sent (or kept while held), by code
    std::vector<uint16_t> display_list() const;
    // Whether every function number of a DSP table's command lists (memory order) is one the
    // processor runs: real-time numbers in the real-time list, non-real-time in the other.
    static bool runs_dsp_functions(const QByteArray& dsp_table);
    QByteArray dsp_code;
    // The MCU's loader: entered by E4 04 00 [95]; while it runs it takes every byte.
    ProcSimLoader loader;
    std::vector<std::pair<int, int>> calibrations; // A0 requests
    quint64 bytes_in = 0;

private:
    using Handler = void (ProcSim::*)(uint8_t seq, const QByteArray& data);
    struct HandlerInfo {
        uint8_t code;
        Handler handler;
        bool acknowledged;
    };
    static const std::array<HandlerInfo, 14> kHandlers;

    void parse();
    void handle(const QByteArray& frame);
    void handle_frame(const QByteArray& frame);
    // Every byte the processor sends goes out here (or is kept while answers are held).
    void send_bytes(const QByteArray& bytes);
    void send_ack(uint8_t status, uint8_t echo);
    void write_frame(uint8_t code, const QByteArray& data);
    static bool take(int& counter);
    bool holds_no_preset() const;
    // A connection of the PC starts with this frame: the link state of the last one goes.
    bool starts_connection(const QByteArray& frame) const;
    // Sequence, repeat detection, display list and unfinished transfers back to their start.
    void reset_connection();

    void on_identify(uint8_t seq, const QByteArray& d);
    void on_mode(uint8_t seq, const QByteArray& d);
    void on_request(uint8_t seq, const QByteArray& d);
    void on_control(uint8_t seq, const QByteArray& d);
    void on_table_mark(uint8_t seq, const QByteArray& d);
    void on_table_data(uint8_t seq, const QByteArray& d);
    void on_code_mark(uint8_t seq, const QByteArray& d);
    void on_code_data(uint8_t seq, const QByteArray& d);
    void on_display_add(uint8_t seq, const QByteArray& d);
    void on_display_delete(uint8_t seq, const QByteArray& d);
    void on_read(uint8_t seq, const QByteArray& d);
    void on_write(uint8_t seq, const QByteArray& d);
    void on_read_block(uint8_t seq, const QByteArray& d);
    void on_ack(uint8_t seq, const QByteArray& d);

    void send_pairs(uint8_t selector, const std::vector<std::pair<uint16_t, uint16_t>>& pairs);
    uint16_t read_word(int space, uint16_t address) const;
    void upload_table(int which, int preset);
    void compact_display();
    // The lamp bits of the functions a DSP table runs, and the extent of its parameter area.
    void find_lamp_fields(const QByteArray& dsp_table);

    QByteArray in_;
    bool holding_ = false;
    QByteArray held_;
    QByteArray last_handled_; // a repeated frame is acknowledged again, not run again
    QByteArray last_frame_in_;  // the last frame from the PC, and its sequence (-1: none yet)
    int last_sequence_in_ = -1;
    uint8_t sequence_ = 0;
    std::vector<uint8_t> mcu_;
    std::vector<uint16_t> dsp_;
    std::vector<int32_t> display_; // -1: released, removed at the next use
    int store_space_ = 0;
    QByteArray store_buffer_;
    bool code_running_ = false;
    std::vector<std::pair<int, int>> held_uploads_; // (which, preset) waiting for the system words
    struct hold_s {
        QByteArray payload;          // the frame whose answer is held
        ProcSimHoldAt at = ProcSimHoldAt::Ack;
        bool armed = false;          // waiting for that frame
        bool came = false;           // it came: its answer is held
        bool active = false;         // frames written now are held
        bool after_ack = false;      // held from the acknowledgement on, once it has gone
    };
    hold_s hold_;
    uint16_t meter_step_ = 0;
    uint32_t meter_moves_ = 0;
    std::vector<uint16_t> lamp_mask_;   // per DSP word: the bits the DSP writes (lamps)
    qsizetype param_words_ = 0;         // words of the running preset's parameter area
};
