// The builders of every command the PC sends, and the link object's receive handlers of the
// codes the processor sends.
#include "comm/commands.h"

#include "comm/link_session.h"

#include <QList>

using namespace frame;

namespace {
// Each E2/E6 frame carries its group index byte and up to ten data bytes, so a block of n bytes
// needs (n + 9) / 10 frames.
constexpr int kBlockGroupBytes = 10;   // E2/E6: five words per frame
constexpr int kDisplayGroup = 5;       // E8: five addresses per frame
constexpr int kDeleteGroup = 5;        // EA: five pairs per frame
constexpr int kReadGroup = 4;          // F0: four addresses per frame

// Keeps only the low byte of each value, so payload({0x1A3}) yields the single byte 0xA3.
QByteArray payload(std::initializer_list<int> bytes)
{
    QByteArray p;
    p.reserve(int(bytes.size()));
    for (int b : bytes)
        p.append(char(b & 0xFF));
    return p;
}

// Appends the word high byte first: 0x101E becomes 10 1E.
void put_word_hi(QByteArray& p, uint16_t w)
{
    p.append(char(w >> 8));
    p.append(char(w & 0xFF));
}

// E2 and E6: groups of ten bytes, the two bytes of every pair exchanged.
void queue_block(FrameEngine& e, uint8_t code, const QByteArray& data)
{
    // The group index byte counts from 0 and wraps after 255. Within a group each byte pair goes
    // out swapped, and an odd last byte goes out as it is. Eleven bytes 01..0B give frames [code,
    // 0, 02 01 04 03 06 05 08 07 0A 09] and [code, 1, 0B]. Empty data queues no frame.
    int index = 0;
    for (qsizetype pos = 0; pos < data.size(); pos += kBlockGroupBytes, ++index) {
        const qsizetype n = std::min<qsizetype>(kBlockGroupBytes, data.size() - pos);
        QByteArray p = payload({code, index & 0xFF});
        for (qsizetype i = 0; i < n; i += 2) {
            if (i + 1 < n) {
                p.append(data[pos + i + 1]);
                p.append(data[pos + i]);
            } else {
                p.append(data[pos + i]);
            }
        }
        e.queue_frame(p);
    }
}
} // namespace

// ---------------------------------------------------------------- builders

bool rs232_queue_a0_request(FrameEngine& e, uint8_t a, uint8_t b, bool wait_for_reply)
{
    // Only this builder and rs232_queue_control hand wait_for_reply to the engine; like every
    // builder here it always returns true.
    e.queue_frame(payload({kCodeRequest, a, b}), wait_for_reply);
    return true;
}

bool rs232_queue_identify(FrameEngine& e)
{
    e.queue_frame(payload({kCodeIdentify}));
    return true;
}

bool rs232_queue_ack(FrameEngine& e, uint8_t sequence, uint8_t error)
{
    // queue_frame_first puts the acknowledgement ahead of frames already waiting; in the payload
    // the error byte comes before the sequence, the reverse of the parameter order.
    e.queue_frame_first(payload({kCodeAck, error, sequence}));
    return true;
}

bool rs232_queue_control(FrameEngine& e, uint8_t p0, uint8_t value, uint8_t p1, bool wait_for_reply)
{
    // The 0x40 form carries p1 as a fourth byte and is queued without wait_for_reply; every other
    // form drops p1.
    if (p0 == 0x40) {
        e.queue_frame(payload({kCodeControl, 0x40, value, p1}));
        return true;
    }
    e.queue_frame(payload({kCodeControl, p0, value}), wait_for_reply);
    return true;
}

bool rs232_queue_mode(FrameEngine& e, uint8_t n)
{
    // D0 02 closes the link once it has gone out and is acknowledged (the engine's rule).
    e.queue_frame(payload({kCodeMode, n}));
    return true;
}

bool rs232_queue_table_mark(FrameEngine& e, uint8_t space, uint8_t sub)
{
    e.queue_frame(payload({kCodeTableMark, space, sub}));
    return true;
}

bool rs232_queue_table_data(FrameEngine& e, const QByteArray& data)
{
    queue_block(e, kCodeTableData, data);
    return true;
}

bool rs232_queue_dsp_code_mark(FrameEngine& e, uint8_t a, uint8_t b)
{
    e.queue_frame(payload({kCodeDspCodeMark, a, b}));
    return true;
}

bool rs232_queue_dsp_code_data(FrameEngine& e, const QByteArray& data)
{
    queue_block(e, kCodeDspCodeData, data);
    return true;
}

bool rs232_queue_display_add(FrameEngine& e, int start_index, const uint16_t* addresses, int word_count)
{
    // The index byte advances by five only after a full group, so start_index 10 and 12 words give
    // frames indexed 10, 15 and 20, the last with two addresses; the index byte wraps at 256.
    int index = start_index;
    for (int pos = 0; pos < word_count; pos += kDisplayGroup) {
        const int n = std::min(kDisplayGroup, word_count - pos);
        QByteArray p = payload({kCodeDisplayAdd, index & 0xFF});
        for (int i = 0; i < n; ++i)
            put_word_hi(p, addresses[pos + i]);
        e.queue_frame(p);
        if (n == kDisplayGroup)
            index += kDisplayGroup;
    }
    return true;
}

bool rs232_queue_display_delete(FrameEngine& e, const uint8_t* pairs, int pair_count)
{
    // Pairs are copied as raw bytes, two per pair and unswapped, five pairs per frame; a
    // pair_count of 0 queues nothing.
    for (int pos = 0; pos < pair_count; pos += kDeleteGroup) {
        const int n = std::min(kDeleteGroup, pair_count - pos);
        QByteArray p = payload({kCodeDisplayDelete});
        p.append(reinterpret_cast<const char*>(pairs + 2 * pos), 2 * n);
        e.queue_frame(p);
    }
    return true;
}

bool rs232_queue_read_addresses(FrameEngine& e, uint8_t space, const uint16_t* addresses, int count)
{
    // Every frame repeats the space byte: a count of 6 gives one frame of four addresses and one
    // of two.
    for (int pos = 0; pos < count; pos += kReadGroup) {
        const int n = std::min(kReadGroup, count - pos);
        QByteArray p = payload({kCodeRead, space});
        for (int i = 0; i < n; ++i)
            put_word_hi(p, addresses[pos + i]);
        e.queue_frame(p);
    }
    return true;
}

bool rs232_queue_write_addresses(FrameEngine& e, const QByteArray& block)
{
    // The block is cut to kMaxTxPayload - 1 bytes so that the code byte and the block together
    // stay within kMaxTxPayload.
    QByteArray p = payload({kCodeWrite});
    p.append(block.left(kMaxTxPayload - 1));
    e.queue_frame(p);
    return true;
}

bool rs232_queue_read_block(FrameEngine& e, uint8_t space, uint16_t address, uint16_t word_count)
{
    QByteArray p = payload({kCodeReadBlock, space});
    put_word_hi(p, address);
    put_word_hi(p, word_count);
    e.queue_frame(p);
    return true;
}

// The third column equals the most bytes each builder puts after the code byte (for E2, the index
// and ten data bytes); the fourth is true for exactly the two builders that take wait_for_reply.
const std::array<tx_command_s, 14> tx_command_table = {{
    {kCodeRequest, "rs232_queue_a0_request", 2, true},
    {kCodeIdentify, "rs232_queue_identify", 0, false},
    {kCodeAck, "rs232_queue_ack", 2, false},
    {kCodeControl, "rs232_queue_control", 3, true},
    {kCodeMode, "rs232_queue_mode", 1, false},
    {kCodeTableMark, "rs232_queue_table_mark", 2, false},
    {kCodeTableData, "rs232_queue_table_data", 11, false},
    {kCodeDspCodeMark, "rs232_queue_dsp_code_mark", 2, false},
    {kCodeDspCodeData, "rs232_queue_dsp_code_data", 11, false},
    {kCodeDisplayAdd, "rs232_queue_display_add", 11, false},
    {kCodeDisplayDelete, "rs232_queue_display_delete", 10, false},
    {kCodeRead, "rs232_queue_read_addresses", 9, false},
    {kCodeWrite, "rs232_queue_write_addresses", 9, false},
    {kCodeReadBlock, "rs232_queue_read_block", 5, false},
}};

const tx_command_s* tx_command_info(uint8_t code)
{
    // Linear search; an unknown code yields nullptr.
    for (const auto& c : tx_command_table)
        if (c.code == code)
            return &c;
    return nullptr;
}

void queue_address_writes(FrameEngine& e, const uint16_t* addresses, int count, const uint16_t* values,
                          uint8_t space, bool space_follows_bit15, bool pair_by_bit15)
{
    // Walks from the last entry to the first, queuing one write frame per block of one or two
    // address-value pairs, with the higher index first inside a pair.
    int i = count - 1;
    while (i >= 0) {
        QByteArray block;
        // Only bit 15 of the block's first address decides whether the space byte is raised by
        // one.
        block.append(char(space + ((space_follows_bit15 && (addresses[i] & 0x8000)) ? 1 : 0)));
        put_word_hi(block, addresses[i]);
        put_word_hi(block, values[i]);
        bool pair = false;
        if (i >= 1)
            pair = pair_by_bit15 ? i + 1 >= 3 && ((addresses[i - 1] ^ addresses[i]) & 0x8000) == 0 : true;
        if (pair) {
            put_word_hi(block, addresses[i - 1]);
            put_word_hi(block, values[i - 1]);
            i -= 2;
        } else {
            i -= 1;
        }
        rs232_queue_write_addresses(e, block);
    }
}

// ---------------------------------------------------------------- receive handlers

namespace {
// The record's first byte, n; an empty record counts as 0.
int record_n(const QByteArray& r) { return r.isEmpty() ? 0 : static_cast<uint8_t>(r[0]); }
// Data byte k (1-based) of a record.
uint8_t data_byte(const QByteArray& r, int k) { return byte_at(r, 2 + k); }

QList<quint16> words(const uint16_t* p, int n) { return QList<quint16>(p, p + n); }
} // namespace

void LinkSession::rs232_rx_display_values(const QByteArray& record)
{
    // bytes = n - 4 must be 2..10. An n of 14 gives ten bytes, five words, taken from index 4 on,
    // right after data byte 1, which goes along separately; the word count bytes / 2 leaves out an
    // odd last byte.
    const int n = record_n(record);
    const int bytes = n - 4;
    if (bytes < 2 || bytes > 10)
        return;
    const QByteArray values = record.mid(4, bytes);
    open_design_.forward_display_values(bytes / 2, data_byte(record, 1), values);
}

void LinkSession::rs232_rx_address_values(const QByteArray& record)
{
    const int n = record_n(record);
    // An n of 8 carries one address-value pair and an n of 12 carries two; any other length is
    // dropped.
    if (n != 8 && n != 12)
        return;
    const int count = n == 8 ? 1 : 2;
    const uint8_t selector = data_byte(record, 1);
    uint16_t addresses[2] = {0, 0};
    uint16_t values[2] = {0, 0};
    for (int i = 0; i < count; ++i) {
        // Pair i occupies data bytes 2 + 4i to 5 + 4i: address high, address low, then value high,
        // value low.
        const int k = 2 + 4 * i;
        addresses[i] = uint16_t((data_byte(record, k) << 8) | data_byte(record, k + 1));
        values[i] = uint16_t((data_byte(record, k + 2) << 8) | data_byte(record, k + 3));
    }
    // The low nibble selects the space and the top two bits the unit: selector 0xC4 gives space 4,
    // unit 3.
    const int space = selector & 0x0F;
    const int unit = selector >> 6;
    // Only the first address decides where the whole record goes.
    const uint16_t a = addresses[0];

    if (space >= 4) {
        // System words answer the system block read; an MCU read that asked for one of
        // these addresses gets its reply instead.
        const bool asked = access_->reading() && access_->rs232_access_reads(a);
        // An asked address inside 0x0002..0x0023 skips this case and falls through to the checks
        // below.
        if (a >= 0x0002 && a <= 0x0023 && !asked) {
            emit system_words_received(words(addresses, count), words(values, count));
            return;
        }
        // While a background sequence runs, version addresses are not taken here and fall through
        // to the later cases.
        if (!busy(LinkBusy::Background) && a >= kVersionFirstAddress && a <= kVersionLastAddress) {
            emit version_words_received(words(addresses, count), words(values, count));
            return;
        }
        if (a == 0x101E) {
            // The reply completes the read that asked for it (a firmware window's kind request).
            if (access_->reading())
                access_->rs232_access_on_reply(addresses, count);
            // A requested kind read takes the low byte of the first value and clears the request;
            // otherwise the words go out as firmware words. Either way the record stops here,
            // before the retrieve check.
            if (sync_->hardware_kind_requested()) {
                sync_->set_hardware_kind(uint8_t(values[0] & 0xFF));
                sync_->set_hardware_kind_requested(false);
            } else {
                emit firmware_words_received(words(addresses, count), words(values, count));
            }
            return;
        }
        // While a retrieve runs, the remaining MCU replies end here, so a waiting MCU read is not
        // handed them.
        if (busy(LinkBusy::Retrieve))
            return;
        // The waiting read is told first; the values then go to the design's side whether or not a
        // read asked for them, and the result of rs232_access_on_reply is not used.
        if (access_->reading())
            access_->rs232_access_on_reply(addresses, count);
        open_design_.forward_mcu_values(unit, addresses, values, count);
        return;
    }
    // DSP reply (read space 2 or 3).
    if (busy(LinkBusy::Retrieve))
        return;
    // A space below 4 sends the words to the DSP read-back.
    access_->rs232_dsp_reply(addresses, values, count);
}

// These do nothing; records of these codes still reach subscribers in rs232_dispatch.
void LinkSession::rs232_rx_ignore_fc(const QByteArray&) {}
void LinkSession::rs232_rx_ignore_b0(const QByteArray&) {}

void LinkSession::rs232_rx_status(const QByteArray& record)
{
    // Records with n below 4 are dropped; the result byte is data byte 2 and is read only from n =
    // 5 on.
    const int n = record_n(record);
    if (n < 4)
        return;
    const uint8_t status = data_byte(record, 1);
    const uint8_t result = n >= 5 ? data_byte(record, 2) : 0;
    switch (status) {
    case 0x20:
    case 0x22:
    case 0x40:
        // These three statuses are passed on only with a result byte, first to the store that
        // matches, then as table_store_status.
        if (n >= 5) {
            if (status == kThirdPartyStatus)
                third_party_store_.on_status(result);
            else
                table_store_.on_status(status, result);
            emit table_store_status(status, result);
        }
        break;
    // The result of a DSP code update (0x42) and a preset report (0x62) go to the DSP code
    // update and the synchronisation, which subscribe to C2 records.
    default:
        break;
    }
}

// The record's content is not read; the synchronisation resends the display.
void LinkSession::rs232_rx_resend_display(const QByteArray&) { sync_->resend_display(); }

const std::array<rx_handler_s, 6> LinkSession::rx_handler_info = {{
    {kCodeDisplayValues, "rs232_rx_display_values", &LinkSession::rs232_rx_display_values},
    {kCodeAddressValues, "rs232_rx_address_values", &LinkSession::rs232_rx_address_values},
    {kCodeIgnoreFC, "rs232_rx_ignore_fc", &LinkSession::rs232_rx_ignore_fc},
    {kCodeIdentify, "rs232_rx_ignore_b0", &LinkSession::rs232_rx_ignore_b0},
    {kCodeStatus, "rs232_rx_status", &LinkSession::rs232_rx_status},
    {kCodeDisplayResend, "rs232_rx_resend_display", &LinkSession::rs232_rx_resend_display},
}};

const std::array<RxHandler, 256>& LinkSession::rx_handler_table()
{
    // Built once, on the first call. Codes without an entry stay null, and a code listed twice
    // keeps its later handler.
    static const std::array<RxHandler, 256> table = [] {
        std::array<RxHandler, 256> t{};
        for (const auto& h : rx_handler_info)
            t[h.code] = h.handler;
        return t;
    }();
    return table;
}

void LinkSession::rs232_dispatch(const QByteArray& record)
{
    // A record needs its n, sequence and code bytes to be dispatched at all.
    if (record.size() < 3)
        return;
    const uint8_t code = static_cast<uint8_t>(record[2]);
    // The link's own handler runs before any subscriber of the same code.
    if (RxHandler h = rx_handler_table()[code])
        (this->*h)(record);
    std::vector<record_subscriber_s>& subscribers = subscribers_[code];
    // A handler may subscribe (the list grows): by index, each handler called from a copy.
    for (size_t i = 0; i < subscribers.size(); ++i) {
        // A subscriber whose owner is gone is skipped now and removed after the loop; one added
        // during the loop is still called for this same record.
        if (!subscribers[i].owner)
            continue;
        // Copied because a subscribe made during the call can reallocate the vector and move the
        // element being run.
        const std::function<void(const QByteArray&)> handler = subscribers[i].handler;
        handler(record);
    }
    std::erase_if(subscribers, [](const record_subscriber_s& s) { return !s.owner; });
}

void LinkSession::subscribe(uint8_t code, QObject* owner, std::function<void(const QByteArray&)> handler)
{
    // Appends without looking for duplicates, so an owner subscribed twice to a code is called
    // twice per record.
    subscribers_[code].push_back({owner, std::move(handler)});
}
