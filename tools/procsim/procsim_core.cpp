/*
 * Simulates a processor device at the far end of a framed serial link, for tests. Bytes passed to
 * feed are cut into checksummed frames. Each frame is looked up by code in kHandlers, usually
 * acknowledged, and then handled, and all answers leave through send_bytes to the output callback.
 * The handlers share an MCU byte image, a DSP word image, per-preset tables, a list of watched DSP
 * addresses and fault counters that take consumes as they fire. Stored tables can be kept in a
 * preset file, and once the loader is entered it receives the raw byte stream instead of the frame
 * parser.
 */
#include "tools/procsim/procsim_core.h"

#include "comm/frame.h"
#include "dsp/device_images.h"
#include "dsp/memory_pools.h"
#include "platform/native_files.h"
#include "tools/procsim/procsim_function_numbers.h"
#include "tools/procsim/procsim_lamp_fields.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace frame;

// The third field says whether a frame is acknowledged before its handler runs; identify and ack
// frames are handled without one. handle_frame scans this list linearly, so if a code appeared
// twice the last entry would win.
const std::array<ProcSim::HandlerInfo, 14> ProcSim::kHandlers = {{
    {kCodeIdentify, &ProcSim::on_identify, false},
    {kCodeMode, &ProcSim::on_mode, true},
    {kCodeRequest, &ProcSim::on_request, true},
    {kCodeControl, &ProcSim::on_control, true},
    {kCodeTableMark, &ProcSim::on_table_mark, true},
    {kCodeTableData, &ProcSim::on_table_data, true},
    {kCodeDspCodeMark, &ProcSim::on_code_mark, true},
    {kCodeDspCodeData, &ProcSim::on_code_data, true},
    {kCodeDisplayAdd, &ProcSim::on_display_add, true},
    {kCodeDisplayDelete, &ProcSim::on_display_delete, true},
    {kCodeRead, &ProcSim::on_read, true},
    {kCodeWrite, &ProcSim::on_write, true},
    {kCodeReadBlock, &ProcSim::on_read_block, true},
    {kCodeAck, &ProcSim::on_ack, false},
}};

namespace {
// MCU address that set_hardware fills with the hardware kind; the no_hardware_kind_answer fault
// drops this address from read answers.
constexpr uint16_t kHardwareKindWord = 0x101E;
constexpr uint8_t kStandardHardware = 0x93;
constexpr uint8_t kAdvancedHardware = 0x95;
constexpr uint16_t kThirdPartyAddress = 0x2000;
constexpr uint8_t kLoaderStartMark = 0x04; // E4 04 ...: into the MCU's loader
constexpr int kUploadChunk = 12; // table bytes per E3 frame
// Only an MCU table of exactly this many bytes is trimmed before upload.
constexpr int kMcuTableBytes = 2048;
// A trimmed MCU table length below this parameter start is rejected and the whole table is sent.
constexpr int kMcuParamStart = 96;
constexpr int kFileNameOffset = 8;  // in a DSP table: after preset, length, function set, rate
constexpr int kFileNameBytes = 30;
// Start of the MCU system words; the file name is written from here, and a block read at this
// address releases held table uploads.
constexpr uint16_t kSystemWordsAddress = 0x0002;
// Added to the meter ramp on each move, and once more per display position, wrapping in 16 bits.
constexpr uint16_t kMeterRampStep = 0x0123;
// Device options: the auto-save interval (minutes x 24).
constexpr uint16_t kAutoSaveIntervalWord = 0x1012;
// 10 minutes times 24 gives 240.
constexpr uint16_t kDefaultAutoSaveInterval = 10 * 24;
// Where the areas of a DSP table (memory order, words after the header) lie in DSP0's memory.
struct table_area_s {
    qsizetype first_word; // in the table
    qsizetype words;      // -1: to the end of the table
    uint16_t address;
};
// The three areas follow each other in the table: the real-time command list, then the
// non-real-time list, then the parameters up to the table's end.
constexpr table_area_s kTableAreas[] = {
    {device_image::kDspListStartWord, pool_layout::cmd_rt_size, uint16_t(pool_layout::dsp0_cmd_rt)},
    {device_image::kDspListStartWord + pool_layout::cmd_rt_size, pool_layout::cmd_nrt_size,
     uint16_t(pool_layout::dsp0_cmd_nrt)},
    {device_image::kDspListStartWord + pool_layout::cmd_rt_size + pool_layout::cmd_nrt_size, -1,
     uint16_t(pool_layout::dsp0_param)},
};
// DSP writes at or above this address are mirrored back into the running preset's table, and
// move_meters leaves words of this area alone.
constexpr const table_area_s& kParamArea = kTableAreas[2];
} // namespace

// The MCU image has two spare bytes so a word access at address kMcuBytes - 1 still finds its high
// byte. Loader output goes through send_bytes so that holds apply to it too.
ProcSim::ProcSim() : mcu_(kMcuBytes + 2, 0), dsp_(kDspWords, 0), lamp_mask_(kDspWords, 0)
{
    set_hardware(false);
    set_system_file_name("design.orv", false);
    set_mcu_word(kAutoSaveIntervalWord, kDefaultAutoSaveInterval);
    loader.output = [this](const QByteArray& b) { send_bytes(b); };
}

void ProcSim::send_bytes(const QByteArray& bytes)
{
    // While a condition hold or a payload hold is on, bytes collect in held_; with no output set,
    // they are dropped.
    if (holding_ || hold_.active) {
        held_.append(bytes);
        return;
    }
    if (output)
        output(bytes);
}

void ProcSim::release_answers()
{
    // Every hold is cleared first so the bytes sent at the end reach output instead of going back
    // into held_.
    hold_answers_when = nullptr;
    holding_ = false;
    hold_ = hold_s{};
    const QByteArray kept = std::move(held_);
    held_.clear();
    if (!kept.isEmpty())
        send_bytes(kept);
}

// Words are little-endian: for example, 240 at 0x1012 sets byte 0x1012 to 0xF0 and byte 0x1013 to
// 0.
uint16_t ProcSim::mcu_word(uint16_t a) const { return uint16_t(mcu_[a] | (mcu_[a + 1] << 8)); }

void ProcSim::set_mcu_word(uint16_t a, uint16_t v)
{
    mcu_[a] = uint8_t(v & 0xFF);
    mcu_[a + 1] = uint8_t(v >> 8);
}

void ProcSim::set_hardware(bool advanced)
{
    // Control firmware 1.1.4 (standard) or 1.1.6 (advanced), then the other rows.
    set_mcu_word(0x1020, 1);
    set_mcu_word(0x1022, 1);
    set_mcu_word(0x1024, advanced ? 6 : 4);
    // Each row fills three consecutive words: row 0x1028 sets 0x1028 to 1, 0x102A to 8 and 0x102C
    // to 0.
    const struct { uint16_t a; uint16_t v[3]; } rows[] = {
        {0x1028, {1, 8, 0}},         {0x1030, {1, 1, 0x4500}}, {0x1042, {1, 1, 0x4700}},
        {0x1036, {1, 1, 0x4400}},    {0x103C, {1, 1, 0x4400}}, {0x1048, {0x3435, 0x5700, 0}},
    };
    for (const auto& r : rows)
        for (int i = 0; i < 3; ++i)
            set_mcu_word(uint16_t(r.a + 2 * i), r.v[i]);
    set_mcu_word(kHardwareKindWord, advanced ? kAdvancedHardware : kStandardHardware);
}

void ProcSim::set_system_file_name(const QByteArray& name, bool rate_96k)
{
    // The name takes 30 bytes from 0x0002, zero-padded or cut. The rate word at 0x0020 follows
    // directly after it, since 0x0002 + 30 = 0x0020.
    for (int i = 0; i < 30; ++i)
        mcu_[0x0002 + i] = i < name.size() ? uint8_t(name[i]) : 0;
    set_mcu_word(0x0020, rate_96k ? 1 : 0);
}

bool ProcSim::holds_no_preset() const
{
    // This is true only when reporting empty presets is switched on and the current preset is a
    // valid index that was never stored. Acknowledgements then report no preset, and table uploads
    // are suppressed.
    return report_empty_presets && current_preset >= 0 && current_preset < kPresets
           && !presets[size_t(current_preset)].stored;
}

bool ProcSim::take(int& counter)
{
    // Counter rules: 0 never fires, a positive count fires that many times, and a negative count
    // fires every time. For example, 2 gives true, true, false.
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}

// ---------------------------------------------------------------- line

void ProcSim::feed(const QByteArray& bytes)
{
    // The hold condition is checked once per chunk and only turns holding on; release_answers
    // turns it off. While the loader is active it gets the bytes unparsed.
    bytes_in += quint64(bytes.size());
    if (!holding_ && hold_answers_when && hold_answers_when())
        holding_ = true;
    if (loader.active()) {
        loader.feed(bytes);
        return;
    }
    in_.append(bytes);
    parse();
}

void ProcSim::parse()
{
    // A frame is made of a start byte, a length byte, the sequence, the code, the data and a
    // checksum. Bytes before a start byte are dropped, and a partial frame waits in in_ for more
    // input.
    for (;;) {
        const qsizetype start = in_.indexOf(char(kStart));
        if (start < 0) {
            in_.clear();
            return;
        }
        if (start > 0)
            in_.remove(0, start);
        if (in_.size() < 2)
            return;
        const uint8_t l = uint8_t(in_[1]);
        // A length out of range means this start byte was not a real frame start, so only that
        // byte is skipped and the search goes on.
        if (l < kMinTxLength || l > kMaxRxLength) {
            in_.remove(0, 1);
            continue;
        }
        // For example, l equal to kLengthBase + 4 gives a frame of 6 bytes in all.
        const int total = l - kLengthBase + 2;
        if (in_.size() < total)
            return;
        const QByteArray f = in_.left(total);
        // The checksum covers the bytes from the length byte up to, but not including, the
        // checksum byte.
        if (checksum(reinterpret_cast<const uint8_t*>(f.constData()) + 1, total - 2) != uint8_t(f[total - 1])) {
            // A damaged frame is asked for again.
            if (!faults.silent)
                send_ack(kAckSendAgain, uint8_t(f[2]));
            in_.remove(0, total);
            continue;
        }
        in_.remove(0, total);
        received.push_back(f);
        handle(f);
        // A frame that entered the loader hands every byte still buffered over to the loader.
        if (loader.active()) {
            const QByteArray rest = in_;
            in_.clear();
            loader.feed(rest);
            return;
        }
    }
}

bool ProcSim::starts_connection(const QByteArray& f) const
{
    // D0 01 under sequence 0 opens every connection of the PC (its sequence starts at 0
    // again after each return to off line). The same frame is also a keep-alive after the
    // PC's sequence wrapped (the frame before it had sequence 255), and a repeat of the frame
    // before it when its acknowledgement was missed.
    if (uint8_t(f[3]) != kCodeMode || f.size() < 6 || uint8_t(f[4]) != kModeOnLine || uint8_t(f[2]) != 0)
        return false;
    // The first opening of a connection, or any opening while off line, always starts a new
    // connection.
    if (!on_line || last_sequence_in_ < 0)
        return true;
    // A frame identical to the previous one is a repeat, and sequence 255 before it marks a
    // keep-alive; in any other case the PC has opened a new connection.
    return f != last_frame_in_ && last_sequence_in_ != 255;
}

void ProcSim::reset_connection()
{
    // Only per-connection state is cleared: the outgoing sequence, duplicate detection, the
    // display list, a half-received store or code download, and held uploads. Presets and both
    // memory images are kept.
    sequence_ = 0;
    last_handled_.clear();
    display_.clear();
    store_space_ = 0;
    store_buffer_.clear();
    code_running_ = false;
    held_uploads_.clear();
}

void ProcSim::handle(const QByteArray& f)
{
    // The frame whose answer a test holds: what is written while it is handled is kept, from
    // its acknowledgement on or from after it.
    if (hold_.armed && f.mid(3, f.size() - 4).startsWith(hold_.payload)) {
        hold_.armed = false;
        hold_.came = true;
        hold_.active = hold_.at == ProcSimHoldAt::Ack;
        hold_.after_ack = hold_.at == ProcSimHoldAt::Reply;
    }
    handle_frame(f);
    // The hold covers this one frame's answers; what it collected stays in held_ until
    // release_answers.
    hold_.active = false;
    hold_.after_ack = false;
}

void ProcSim::hold_answer(const QByteArray& payload, ProcSimHoldAt at)
{
    // Earlier holds are released first. Only the next frame whose payload begins with these bytes
    // triggers the hold, and then it disarms.
    release_answers();
    hold_.payload = payload;
    hold_.at = at;
    hold_.armed = true;
}

void ProcSim::handle_frame(const QByteArray& f)
{
    // Order: silence drops everything. A loader start comes next. Then connection detection,
    // unacknowledged handlers, injected acknowledgement faults, the acknowledgement itself, and
    // duplicate suppression before the handler.
    if (faults.silent)
        return;
    const uint8_t seq = uint8_t(f[2]);
    const uint8_t code = uint8_t(f[3]);
    const QByteArray data = f.mid(4, f.size() - 5);
    if (code == kCodeDspCodeMark && byte_at(data, 0) == kLoaderStartMark) {
        // The running firmware jumps into its loader without an acknowledgement.
        on_line = false;
        reset_connection();
        // Data byte 2 chooses the advanced loader.
        loader.enter(byte_at(data, 2) == kAdvancedHardware);
        return;
    }
    if (starts_connection(f))
        reset_connection();
    // These are recorded after starts_connection, so the next frame is compared against this one.
    last_sequence_in_ = seq;
    last_frame_in_ = f;
    const HandlerInfo* info = nullptr;
    for (const auto& h : kHandlers)
        if (h.code == code)
            info = &h;
    // Identify and ack frames skip the fault acknowledgements and the duplicate check.
    if (info && !info->acknowledged) {
        (this->*info->handler)(seq, data);
        return;
    }
    // With no acknowledgement, last_handled_ is left as it was, so the PC's retransmission is
    // handled as new.
    if (take(faults.no_ack))
        return;
    if (take(faults.busy)) {
        send_ack(kAckBusy, seq);
        return;
    }
    if (take(faults.send_again)) {
        send_ack(kAckSendAgain, seq);
        return;
    }
    if (take(faults.device_error)) {
        send_ack(faults.device_error_status, seq);
        return;
    }
    // The acknowledgement goes out before the handler, so any reply from the handler follows it on
    // the wire.
    send_ack(faults.no_preset || holds_no_preset() ? kAckNoPreset : kAckOk, seq);
    if (f == last_handled_)
        return; // the PC repeated a frame whose acknowledgement it missed
    // Only the directly preceding handled frame is compared, so identical frames separated by
    // another frame are both handled.
    last_handled_ = f;
    if (info)
        (this->*info->handler)(seq, data);
}

void ProcSim::write_frame(uint8_t code, const QByteArray& data)
{
    // Frames the device starts use its own counter, not the PC's sequence.
    QByteArray p;
    p.append(char(code));
    p.append(data);
    QByteArray f = build(sequence_++, p);
    // damaged_frame_code turns into one bad checksum for the next frame of that code, and is then
    // disarmed.
    if (faults.damaged_frame_code == code) {
        faults.damaged_frame_code = -1;
        ++faults.bad_checksum_once;
    }
    if (take(faults.bad_checksum_once) || take(faults.bad_checksum))
        f[f.size() - 1] = char(uint8_t(f[f.size() - 1]) ^ 0x5A);
    // The count includes frames sent with a damaged checksum.
    ++sent_by_code[code];
    send_bytes(f);
}

void ProcSim::send_ack(uint8_t status, uint8_t echo)
{
    // An acknowledgement carries the status followed by the echoed sequence of the frame it
    // answers.
    QByteArray d;
    d.append(char(status));
    d.append(char(echo));
    write_frame(kCodeAck, d);
    // A held reply begins after its acknowledgement.
    if (hold_.after_ack) {
        hold_.after_ack = false;
        hold_.active = true;
    }
}

void ProcSim::send_frame(uint8_t code, const QByteArray& data) { write_frame(code, data); }

// ---------------------------------------------------------------- handlers

void ProcSim::on_identify(uint8_t seq, const QByteArray&)
{
    // The answer reuses the request's sequence, so sequence_ does not advance. device_type is cut
    // or padded to three characters, so "AB" becomes "AB?". Only the persistent bad_checksum fault
    // applies here.
    QByteArray p;
    p.append(char(kCodeIdentify));
    p.append(device_type.left(3).leftJustified(3, '?'));
    p.append('\0');
    QByteArray f = build(seq, p);
    if (take(faults.bad_checksum))
        f[f.size() - 1] = char(uint8_t(f[f.size() - 1]) ^ 0x5A);
    ++sent_by_code[kCodeIdentify];
    send_bytes(f);
}

void ProcSim::on_mode(uint8_t, const QByteArray& d)
{
    // Modes other than on line and off line change nothing.
    const uint8_t n = byte_at(d, 0);
    if (n == kModeOnLine) {
        on_line = true;
    } else if (n == kModeOffLine) {
        // The connection ends: nothing of it is carried into the next one.
        on_line = false;
        reset_connection();
    }
}

void ProcSim::on_request(uint8_t, const QByteArray& d)
{
    // The first two data bytes are recorded as one pair per request.
    calibrations.emplace_back(byte_at(d, 0), byte_at(d, 1));
}

void ProcSim::on_control(uint8_t, const QByteArray& d)
{
    // The first byte selects the control and the second is its value.
    const uint8_t p0 = byte_at(d, 0);
    const uint8_t value = byte_at(d, 1);
    switch (p0) {
    case 0x00:
        powered = value != 0;
        break;
    case 0x20:
        ++commits;
        break;
    case 0x22: {
        // A preset change is answered with a status frame whose second byte is 2 when a TTL lock
        // holds (carrying the locked preset), 1 when the preset was switched and run into the DSP
        // image, or 0 when it was refused (carrying the requested value).
        if (faults.no_preset_answer)
            break;
        QByteArray r;
        r.append(char(0x62));
        if (ttl_preset_lock >= 0) {
            r.append(char(2));
            r.append(char(ttl_preset_lock));
        } else if (value < kPresets && !faults.refuse_preset_change) {
            current_preset = value;
            apply_preset_system_words();
            run_current_preset();
            r.append(char(1));
            r.append(char(value));
        } else {
            r.append(char(0));
            r.append(char(value));
        }
        write_frame(kCodeStatus, r);
        break;
    }
    case 0x40:
        // Value 1 asks for the DSP table and any other value for the MCU table; the third byte is
        // the preset. Under SystemWordsFirst the request waits until the system words are read as
        // a block.
        if (faults.no_tables || holds_no_preset() || (faults.no_mcu_table && value == 0))
            break;
        if (upload_order == ProcSimUploadOrder::SystemWordsFirst)
            held_uploads_.emplace_back(value, byte_at(d, 2));
        else
            upload_table(value, byte_at(d, 2));
        break;
    default:
        break;
    }
}

void ProcSim::upload_table(int which, int preset)
{
    // The header frame carries the space (2 for DSP, 4 for MCU), a 0, and the length high byte
    // first. The data frames follow, each with an index byte that wraps at 256, and an end header
    // with 1 closes the upload.
    if (preset < 0 || preset >= kPresets)
        return;
    const bool dsp = which == 1;
    const uint8_t space = dsp ? 2 : 4;
    QByteArray table = dsp ? presets[preset].dsp_table : presets[preset].mcu_table;
    if (!dsp && table.size() == kMcuTableBytes) {
        // The MCU table goes back as far as its parameter area is used (the length word at
        // byte 36 counts from byte 36 up to the end marker), followed by the end word.
        const int used_end = (uint8_t(table[36]) | (uint8_t(table[37]) << 8)) + 36 + 2;
        if (used_end >= kMcuParamStart && used_end <= kMcuTableBytes - 2)
            table = table.left(used_end) + table.right(2);
    }
    QByteArray begin;
    begin.append(char(space));
    begin.append(char(0));
    begin.append(char(table.size() >> 8));
    begin.append(char(table.size() & 0xFF));
    write_frame(kCodeTableHeader, begin);
    int index = 0;
    for (qsizetype pos = 0; pos < table.size(); pos += kUploadChunk, ++index) {
        QByteArray d;
        d.append(char(index & 0xFF));
        const QByteArray chunk = table.mid(pos, kUploadChunk);
        for (qsizetype i = 0; i + 1 < chunk.size(); i += 2) {
            // The MCU table travels with each pair exchanged; the PC exchanges it back.
            d.append(dsp ? chunk[i] : chunk[i + 1]);
            d.append(dsp ? chunk[i + 1] : chunk[i]);
        }
        write_frame(kCodeTableUpload, d);
    }
    QByteArray end;
    end.append(char(space));
    end.append(char(1));
    write_frame(kCodeTableHeader, end);
}

bool ProcSim::runs_dsp_functions(const QByteArray& t)
{
    // Every function number in the real-time and non-real-time lists must appear in its known
    // list. Entries are pairs of number and block, and a 0 number ends a list. binary_search needs
    // both number lists in ascending order. A table too short to hold the lists passes.
    const auto word = [&t](qsizetype w) { return uint16_t(uint8_t(t[2 * w]) | (uint8_t(t[2 * w + 1]) << 8)); };
    const qsizetype words = t.size() / 2;
    const struct {
        qsizetype start, size;
        const uint16_t* first;
        const uint16_t* last;
    } lists[] = {
        {device_image::kDspListStartWord, pool_layout::cmd_rt_size, procsim_rt_function_numbers.data(),
         procsim_rt_function_numbers.data() + procsim_rt_function_numbers.size()},
        {device_image::kDspListStartWord + pool_layout::cmd_rt_size, pool_layout::cmd_nrt_size,
         procsim_nrt_function_numbers.data(), procsim_nrt_function_numbers.data() + procsim_nrt_function_numbers.size()},
    };
    for (const auto& l : lists) {
        for (qsizetype w = l.start; w < std::min(words, l.start + l.size); w += 2) {
            const uint16_t number = word(w);
            if (number == 0)
                break;
            if (!std::binary_search(l.first, l.last, number))
                return false;
        }
    }
    return true;
}

void ProcSim::on_table_mark(uint8_t, const QByteArray& d)
{
    // Sub 0 opens a store for a space and empties the buffer; sub 1 closes it only for the space
    // that was opened, and other marks are ignored.
    const uint8_t space = byte_at(d, 0);
    const uint8_t sub = byte_at(d, 1);
    if (sub == 0) {
        store_space_ = space;
        store_buffer_.clear();
        return;
    }
    if (sub != 1 || space != store_space_)
        return;
    store_space_ = 0;
    if ((space == 2 && faults.no_dsp_store_answer) || (space == 4 && faults.no_mcu_store_answer))
        return;
    bool refuse = false;
    if (space == 2 || space == 4) {
        int& own = space == 2 ? faults.refuse_dsp_tables : faults.refuse_mcu_tables;
        // The first stored word names the preset, and an accepted DSP or MCU table makes that
        // preset current.
        const int named = store_buffer_.size() >= 2 ? uint8_t(store_buffer_[0]) | (uint8_t(store_buffer_[1]) << 8) : -1;
        refuse = take(own) || take(faults.refuse_tables)
                 || (space == 2 && !runs_dsp_functions(store_buffer_))
                 || (faults.refuse_preset >= 0 && named == faults.refuse_preset);
        if (refuse)
            ++stores_refused;
        else if (named >= 0 && named < kPresets)
            current_preset = named;
    } else {
        refuse = take(faults.refuse_tables);
    }
    // The preset is taken after the switch above, so the data lands in the preset the table names.
    Preset& p = presets[size_t(current_preset)];
    uint8_t status = 0;
    if (space == 2) {
        status = 0x40;
        if (!refuse) {
            p.dsp_table = store_buffer_;
            apply_preset_system_words();
            run_current_preset();
        }
    } else if (space == 4) {
        status = 0x20;
        if (!refuse) {
            p.mcu_table = store_buffer_;
            p.stored = true;
        }
    } else if (space == 8) {
        status = 0x22;
        if (!refuse) {
            p.third_party = store_buffer_;
            // Third-party bytes are also copied into the MCU image from 0x2000, stopping at the
            // image's end.
            for (qsizetype i = 0; i < store_buffer_.size() && kThirdPartyAddress + i < kMcuBytes; ++i)
                mcu_[kThirdPartyAddress + i] = uint8_t(store_buffer_[i]);
        }
    }
    // Every accepted store rewrites the whole preset file.
    if (!preset_file.isEmpty() && !refuse)
        save_presets(preset_file);
    if (space == 8 && faults.no_third_party_answer)
        return;
    // The status byte depends on the space; any other space answers with 0 as status.
    QByteArray r;
    r.append(char(status));
    r.append(char(refuse ? 0 : 1));
    write_frame(kCodeStatus, r);
}

void ProcSim::on_table_data(uint8_t, const QByteArray& d)
{
    // Words arrive high byte first; the table is kept in memory order.
    for (qsizetype i = 1; i + 1 < d.size(); i += 2) {
        store_buffer_.append(d[i + 1]);
        store_buffer_.append(d[i]);
    }
}

void ProcSim::on_code_mark(uint8_t, const QByteArray& d)
{
    // Byte 1 equal to 0 starts a download; any other value ends a running one.
    if (byte_at(d, 1) == 0) {
        code_running_ = true;
        dsp_code.clear();
        return;
    }
    if (!code_running_)
        return;
    code_running_ = false;
    if (faults.dsp_update_result == -2)
        return;
    QByteArray r;
    r.append(char(0x42));
    // A result fault of -2 sends no answer, and another negative value reports 1 if code arrived,
    // else 0. A value of 0 or more is sent as it is.
    r.append(char(faults.dsp_update_result >= 0 ? faults.dsp_update_result : dsp_code.isEmpty() ? 0 : 1));
    write_frame(kCodeStatus, r);
}

void ProcSim::on_code_data(uint8_t, const QByteArray& d)
{
    for (qsizetype i = 1; i + 1 < d.size(); i += 2) {
        dsp_code.append(d[i + 1]);
        dsp_code.append(d[i]);
    }
}

void ProcSim::compact_display()
{
    // Positions marked -1 by a delete are removed here, so later positions move up.
    std::erase(display_, -1);
}

std::vector<uint16_t> ProcSim::display_list() const
{
    std::vector<uint16_t> out;
    // Marked entries are left out, so the list matches the compacted order.
    for (int32_t a : display_)
        if (a >= 0)
            out.push_back(uint16_t(a));
    return out;
}

void ProcSim::on_display_add(uint8_t, const QByteArray& d)
{
    // The list is compacted first, so the start index counts positions after earlier deletes.
    compact_display();
    const int index = byte_at(d, 0);
    for (qsizetype i = 1; i + 1 < d.size(); i += 2) {
        // Addresses arrive high byte first from the start index: index 3 with two addresses fills
        // positions 3 and 4. Positions skipped over are filled with address 0.
        const int pos = index + int(i - 1) / 2;
        if (pos >= kMaxDisplay)
            break;
        if (int(display_.size()) <= pos)
            display_.resize(pos + 1, 0);
        display_[pos] = (uint8_t(d[i]) << 8) | uint8_t(d[i + 1]);
    }
}

void ProcSim::on_display_delete(uint8_t, const QByteArray& d)
{
    // Positions refer to the list before the release: mark now, close up at the next use.
    for (qsizetype i = 0; i + 1 < d.size(); i += 2) {
        const int start = uint8_t(d[i]);
        const int length = uint8_t(d[i + 1]);
        // For example, the pair (2, 3) marks positions 2, 3 and 4; positions past the list's end
        // are ignored.
        for (int p = start; p < start + length && p < int(display_.size()); ++p)
            display_[p] = -1;
    }
}

void ProcSim::report_display_values()
{
    compact_display();
    // Up to five values go in each frame, after its start position: 12 entries give frames at 0, 5
    // and 10 carrying 5, 5 and 2 values.
    for (size_t pos = 0; pos < display_.size(); pos += 5) {
        QByteArray d;
        d.append(char(pos & 0xFF));
        for (size_t i = pos; i < pos + 5 && i < display_.size(); ++i) {
            const uint16_t v = dsp_[uint16_t(display_[i])];
            d.append(char(v >> 8));
            d.append(char(v & 0xFF));
        }
        write_frame(kCodeDisplayValues, d);
    }
}

// E9 carries one data byte (0): the PC takes no frame without data.
void ProcSim::request_display_resend() { write_frame(kCodeDisplayResend, QByteArray(1, '\0')); }

void ProcSim::report_preset_change(int preset)
{
    // This reports a switch as if it happened at the device and loads its system words, but unlike
    // control 0x22 it does not run the preset into the DSP image.
    current_preset = preset;
    apply_preset_system_words();
    QByteArray r;
    r.append(char(0x62));
    r.append(char(1));
    r.append(char(preset));
    write_frame(kCodeStatus, r);
}

uint16_t ProcSim::read_word(int space, uint16_t address) const
{
    // A low nibble of 4 or more selects MCU words, so 0x14 reads the MCU image and 0x02 reads DSP
    // words.
    return (space & 0x0F) >= 4 ? mcu_word(address) : dsp_[address];
}

void ProcSim::send_pairs(uint8_t selector, const std::vector<std::pair<uint16_t, uint16_t>>& pairs)
{
    // Each frame carries the selector and up to two address and value pairs, high byte first.
    for (size_t i = 0; i < pairs.size(); i += 2) {
        QByteArray d;
        d.append(char(selector));
        for (size_t k = i; k < i + 2 && k < pairs.size(); ++k) {
            d.append(char(pairs[k].first >> 8));
            d.append(char(pairs[k].first & 0xFF));
            d.append(char(pairs[k].second >> 8));
            d.append(char(pairs[k].second & 0xFF));
        }
        // The frame whose first address matches damaged_reply_address goes out once with a bad
        // checksum.
        if (faults.damaged_reply_address >= 0 && pairs[i].first == faults.damaged_reply_address) {
            faults.damaged_reply_address = -1;
            ++faults.bad_checksum_once;
        }
        write_frame(kCodeAddressValues, d);
    }
}

void ProcSim::on_read(uint8_t, const QByteArray& d)
{
    const uint8_t space = byte_at(d, 0);
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    // Addresses follow the space byte, two bytes each, and an odd trailing byte is ignored.
    for (qsizetype i = 1; i + 1 < d.size(); i += 2) {
        const uint16_t a = uint16_t((uint8_t(d[i]) << 8) | uint8_t(d[i + 1]));
        if (faults.no_hardware_kind_answer && (space & 0x0F) >= 4 && a == kHardwareKindWord)
            continue;
        pairs.emplace_back(a, read_word(space, a));
    }
    send_pairs(space, pairs);
}

void ProcSim::on_write(uint8_t, const QByteArray& d)
{
    const uint8_t space = byte_at(d, 0);
    // Entries are four bytes: the address and then the value, each high byte first.
    for (qsizetype i = 1; i + 3 < d.size(); i += 4) {
        const uint16_t a = uint16_t((uint8_t(d[i]) << 8) | uint8_t(d[i + 1]));
        const uint16_t v = uint16_t((uint8_t(d[i + 2]) << 8) | uint8_t(d[i + 3]));
        if ((space & 0x0F) >= 4) {
            set_mcu_word(a, v);
            continue;
        }
        dsp_[a] = v;
        // A word of the running preset's parameter area is kept in its table.
        if (current_preset >= 0 && current_preset < kPresets && a >= kParamArea.address) {
            QByteArray& t = presets[size_t(current_preset)].dsp_table;
            // For example, address kParamArea.address + 5 goes to table word first_word + 5, at
            // bytes 2w and 2w + 1, low byte first.
            const qsizetype w = kParamArea.first_word + (a - kParamArea.address);
            if (2 * w + 1 < t.size()) {
                t[2 * w] = char(v & 0xFF);
                t[2 * w + 1] = char(v >> 8);
            }
        }
    }
}

void ProcSim::on_read_block(uint8_t, const QByteArray& d)
{
    // The request needs the space, a 16-bit address and a 16-bit count.
    if (d.size() < 5)
        return;
    const uint8_t space = byte_at(d, 0);
    const uint16_t a = uint16_t((byte_at(d, 1) << 8) | byte_at(d, 2));
    const int count = (byte_at(d, 3) << 8) | byte_at(d, 4);
    // MCU addresses step by 2 bytes per word and DSP addresses by 1: MCU 0x1020 with count 3 reads
    // 0x1020, 0x1022 and 0x1024.
    const int step = (space & 0x0F) >= 4 ? 2 : 1;
    if (faults.no_version_answer && step == 2 && a == 0x1020)
        return;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    for (int k = 0; k < count; ++k) {
        const uint16_t addr = uint16_t(a + step * k);
        pairs.emplace_back(addr, read_word(space, addr));
    }
    send_pairs(space, pairs);
    // Only an MCU block read starting at the system words releases the held uploads, and they go
    // out after that read's answer.
    if (step == 2 && a == kSystemWordsAddress) {
        // Tables held back until the system words were answered.
        const auto held = std::move(held_uploads_);
        held_uploads_.clear();
        for (const auto& [which, preset] : held)
            upload_table(which, preset);
    }
}

void ProcSim::report_mcu_word(uint16_t address, uint16_t value)
{
    // The word is set and announced under MCU selector 0x04 as if the device had changed it.
    set_mcu_word(address, value);
    send_pairs(0x04, {{address, value}});
}

void ProcSim::move_meters()
{
    compact_display();
    // Non-lamp words get a ramp: with meter_step_ at 0x0123, position 2 gets 0x0123 + 2 * 0x0123 =
    // 0x0369.
    meter_step_ = uint16_t(meter_step_ + kMeterRampStep);
    ++meter_moves_;
    for (size_t i = 0; i < display_.size(); ++i) {
        const uint16_t a = uint16_t(display_[i]);
        const uint16_t lamps = lamp_mask_[a];
        if (lamps != 0) {
            // Lamps light and go out in turn; the rest of the word stays as the design wrote it.
            const uint16_t lit = ((meter_moves_ + i) & 1) ? lamps : uint16_t(0);
            dsp_[a] = uint16_t((dsp_[a] & ~lamps) | lit);
        } else if (a < kParamArea.address || a >= kParamArea.address + param_words_) {
            dsp_[a] = uint16_t(meter_step_ + i * kMeterRampStep);
        }
    }
    report_display_values();
}

void ProcSim::find_lamp_fields(const QByteArray& t)
{
    // Masks come only from the current table, so those of an earlier preset are cleared.
    std::fill(lamp_mask_.begin(), lamp_mask_.end(), uint16_t(0));
    const qsizetype words = t.size() / 2;
    // param_words_ is the length of the parameter area in this table, and 0 when the table ends
    // before it.
    param_words_ = std::max<qsizetype>(0, words - kParamArea.first_word);
    const auto word = [&t](qsizetype w) { return uint16_t(uint8_t(t[2 * w]) | (uint8_t(t[2 * w + 1]) << 8)); };
    // The real-time command list: function number and block address, ended by 0.
    const qsizetype end = std::min(words, device_image::kDspListStartWord + qsizetype(pool_layout::cmd_rt_size));
    for (qsizetype w = device_image::kDspListStartWord; w + 1 < end; w += 2) {
        const uint16_t number = word(w);
        if (number == 0)
            break;
        const uint16_t block = word(w + 1);
        for (const procsim_lamp_field_s& f : procsim_lamp_fields)
            if (f.function == number)
                lamp_mask_[uint16_t(block + f.word)] |= f.mask;
    }
}


void ProcSim::run_current_preset()
{
    // Each area of the table is copied to its DSP address, clipped to the table's length and to
    // the DSP image.
    if (current_preset < 0 || current_preset >= kPresets)
        return;
    const QByteArray& t = presets[size_t(current_preset)].dsp_table;
    find_lamp_fields(t);
    const qsizetype table_words = t.size() / 2;
    for (const table_area_s& a : kTableAreas) {
        const qsizetype end = a.words < 0 ? table_words : std::min(table_words, a.first_word + a.words);
        for (qsizetype w = a.first_word; w < end && a.address + (w - a.first_word) < kDspWords; ++w)
            dsp_[size_t(a.address + (w - a.first_word))] = uint16_t(uint8_t(t[2 * w]) | (uint8_t(t[2 * w + 1]) << 8));
    }
}

void ProcSim::apply_preset_system_words()
{
    if (current_preset < 0 || current_preset >= kPresets)
        return;
    const QByteArray& t = presets[size_t(current_preset)].dsp_table;
    // The table needs at least 38 bytes; bytes 6 and 7 hold the rate word, where 1 selects 96 kHz
    // and any other value does not.
    if (t.size() < kFileNameOffset + kFileNameBytes)
        return;
    set_system_file_name(t.mid(kFileNameOffset, kFileNameBytes), (uint8_t(t[6]) | (uint8_t(t[7]) << 8)) == 1);
}

void ProcSim::on_ack(uint8_t, const QByteArray& d)
{
    // Acknowledgement data is only recorded.
    acks_received.push_back(d);
}

// ---------------------------------------------------------------- preset file

namespace {
constexpr char kPresetMagic[4] = {'T', 'S', 'P', '1'};
}

bool ProcSim::save_presets(const QString& path) const
{
    // Format: the magic, then for each preset a stored byte and three blobs, each with a 32-bit
    // little-endian length. QSaveFile replaces the file only on commit.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray b(kPresetMagic, 4);
    auto put = [&b](const QByteArray& t) {
        const quint32 n = quint32(t.size());
        for (int i = 0; i < 4; ++i)
            b.append(char((n >> (8 * i)) & 0xFF));
        b.append(t);
    };
    for (const Preset& p : presets) {
        b.append(char(p.stored ? 1 : 0));
        put(p.dsp_table);
        put(p.mcu_table);
        put(p.third_party);
    }
    f.write(b);
    return f.commit();
}

bool ProcSim::load_presets(const QString& path, QString* why)
{
    // Any failure leaves presets unchanged, because loading fills a separate array first.
    const auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    QByteArray b;
    QString error;
    if (!platform::read_regular_file(path, kMaxPresetFileBytes, b, &error)) return refuse(error);
    if (b.size() < 4 || b.left(4) != QByteArray(kPresetMagic, 4))
        return refuse(QStringLiteral("\"%1\" is no presets file of this simulator (it does not begin with \"TSP1\").").arg(path));
    qsizetype pos = 4;
    auto get = [&](QByteArray* out) {
        if (pos + 4 > b.size())
            return false;
        quint32 n = 0;
        for (int i = 0; i < 4; ++i)
            n |= quint32(uint8_t(b[pos + i])) << (8 * i);
        pos += 4;
        // A blob over 0x100000 bytes, or one running past the file's end, makes the file count as
        // damaged.
        if (n > 0x100000 || pos + qsizetype(n) > b.size())
            return false;
        *out = b.mid(pos, n);
        pos += n;
        return true;
    };
    std::array<Preset, kPresets> loaded;
    for (int i = 0; i < kPresets; ++i) {
        Preset& p = loaded[size_t(i)];
        bool whole = pos < b.size();
        if (whole) {
            p.stored = b[pos++] != 0;
            whole = get(&p.dsp_table) && get(&p.mcu_table) && get(&p.third_party);
        }
        if (!whole)
            return refuse(QStringLiteral("\"%1\" is damaged: preset %2 is cut off or longer than the file (byte %3).")
                              .arg(path)
                              .arg(i + 1)
                              .arg(pos));
    }
    // Bytes after the last preset are ignored.
    presets = loaded;
    apply_preset_system_words();
    return true;
}

bool ProcSim::use_preset_file(const QString& path, QString* why)
{
    // The file is forgotten first, so a failed load leaves no preset file in use.
    preset_file.clear();
    if (why) why->clear();
    // A file not there yet is made by the first store.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        preset_file = path;
        return true;
    }
    if (!load_presets(path, why)) return false;
    preset_file = path;
    return true;
}
