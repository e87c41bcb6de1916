/*
 * Simulates the MCU loader's end of its own frame protocol. feed() cuts the byte stream into
 * frames that begin with 0xAA, checks each one's length and checksum, and hands good ones to
 * handle(). handle() writes data frames into the flash image at the pointer set by the last
 * address frame and answers each frame through answer() and put(). A read frame starts a
 * read-back, which send_read_data() continues one 16-byte chunk per acknowledgement. The last
 * frame run and the last answer sent are kept, so a repeated frame is answered again rather than
 * run again.
 */
#include "tools/procsim/procsim_loader.h"

#include "comm/frame.h"

namespace {
constexpr uint8_t kLoaderStart = 0xAA;
constexpr uint8_t kAccepted = 0x06;
constexpr int kReadChunk = 16;
constexpr uint8_t kAddressCode = 0x80;
constexpr uint8_t kEndOfEntryCode = 0x84;
constexpr uint8_t kReadCode = 0x86;
constexpr uint8_t kEndCode = 0x8A;
constexpr uint8_t kDataCode = 0x8C;
constexpr uint8_t kReadDataCode = 0x8D;
constexpr uint8_t kAckCode = 0x9B;

// Reads a big-endian 32-bit value from the four bytes at `at`; for example, 00 01 20 00 gives
// 0x00012000.
uint32_t be32(const QByteArray& f, int at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | frame::byte_at(f, at + i);
    return v;
}
} // namespace

ProcSimLoader::ProcSimLoader() : flash_(kFlashBytes, 0xFF) {}

// Checks a fault counter. At 0 the fault is spent and this returns false. A positive count is used
// up one call at a time. A negative one fires on every call without changing.
bool ProcSimLoader::take(int& counter)
{
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}

// Starts with no partial input, answer sequence 0 and no remembered frame, so nothing from an
// earlier entry counts as a repeat; the flash image and the write pointer are kept.
void ProcSimLoader::enter(bool advanced)
{
    active_ = true;
    advanced_start = advanced;
    in_.clear();
    sequence_ = 0;
    reading_ = false;
    last_frame_.clear();
    last_answer_.clear();
}

QByteArray ProcSimLoader::flash(uint32_t address, int count) const
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const uint32_t a = address + uint32_t(i);
        out.append(a < kFlashBytes ? char(flash_[a]) : char(0xFF));
    }
    return out;
}

void ProcSimLoader::feed(const QByteArray& bytes)
{
    bytes_fed += quint64(bytes.size());
    in_.append(bytes);
    for (;;) {
        // Everything before the next start byte is dropped; when there is none, the whole buffer
        // goes.
        const qsizetype start = in_.indexOf(char(kLoaderStart));
        if (start < 0) {
            in_.clear();
            return;
        }
        in_.remove(0, start);
        if (in_.size() < 2)
            return;
        // The length byte counts the bytes after it, checksum included, so a frame is l + 2 bytes
        // long. Outside 3..0x40 the start byte is taken as noise, and the search resumes one byte
        // further on.
        const int l = uint8_t(in_[1]);
        if (l < 3 || l > 0x40) {
            in_.remove(0, 1);
            continue;
        }
        if (in_.size() < l + 2)
            return;
        const QByteArray f = in_.left(l + 2);
        // The checksum covers the length byte, sequence, code and payload. On a mismatch only the
        // start byte is dropped, so a real frame that begins inside the damaged one is still
        // found.
        const uint8_t sum = frame::checksum(reinterpret_cast<const uint8_t*>(f.constData()) + 1, l);
        if (sum != uint8_t(f[l + 1])) {
            in_.remove(0, 1);
            continue;
        }
        in_.remove(0, l + 2);
        received.push_back(f);
        bytes_in += quint64(f.size());
        if (faults.silent)
            continue;
        // A frame sent again after its answer was lost is answered again, not run again.
        if (f == last_frame_ && !last_answer_.isEmpty()) {
            put(last_answer_);
            continue;
        }
        // A refused frame is not remembered, so a repeat of it is run again rather than given the
        // refusal back.
        if (handle(f))
            last_frame_ = f;
        // After the end frame the loader is inactive, and bytes that came with that frame are not
        // taken as loader frames.
        if (!active_) {
            in_.clear();
            return;
        }
    }
}

void ProcSimLoader::answer(uint8_t code, const QByteArray& payload)
{
    QByteArray f;
    f.append(char(kLoaderStart));
    f.append(char(payload.size() + 3));
    f.append(char(sequence_++));
    f.append(char(code));
    f.append(payload);
    f.append(char(frame::checksum(reinterpret_cast<const uint8_t*>(f.constData()) + 1, int(f.size()) - 1)));
    // The answer is kept before put() can damage it, so a repeat resends the good frame; that copy
    // can be damaged again while the fault lasts.
    last_answer_ = f;
    put(f);
}

void ProcSimLoader::put(QByteArray f)
{
    if (take(faults.bad_checksum))
        f[f.size() - 1] = char(uint8_t(f.back()) ^ 0x5A);
    bytes_out += quint64(f.size());
    if (output)
        output(f);
}

void ProcSimLoader::send_read_data()
{
    if (read_left_ <= 0) {
        reading_ = false;
        answer(kEndCode, {});
        return;
    }
    QByteArray data;
    // Each answer carries a full 16 bytes, even when fewer are left. A count of 40 gets three
    // chunks, the last holding 8 bytes beyond the request. read_left_ then reaches -8, and the
    // next acknowledgement gets the end frame. The inversion fault only touches bytes within the
    // requested count.
    for (int i = 0; i < kReadChunk; ++i) {
        const uint32_t a = read_address_ + uint32_t(i);
        uint8_t b = a < kFlashBytes ? flash_[a] : 0xFF;
        if (i < read_left_ && int64_t(a) == faults.corrupt_address && take(faults.corrupt_reads))
            b = uint8_t(~b);
        data.append(char(b));
    }
    read_address_ += kReadChunk;
    read_left_ -= kReadChunk;
    answer(kReadDataCode, data);
}

bool ProcSimLoader::handle(const QByteArray& f)
{
    // Byte 3 holds the code, after the start, length and sequence bytes. Address and read frames
    // carry the address at bytes 6 to 9; a read frame carries its count at bytes 10 and 11.
    const uint8_t code = uint8_t(f[3]);
    switch (code) {
    case kAddressCode:
        pointer_ = be32(f, 6);
        address_frames.push_back(pointer_);
        answer(kAddressCode, QByteArray::fromHex("0131") + char(kAccepted));
        break;
    case kDataCode: {
        const uint8_t status = take(faults.refuse) ? kRefusedStatus : kAccepted;
        if (status != kAccepted) {
            answer(kAckCode, QByteArray(1, char(status)));
            return false;
        }
        // Only a frame long enough for 16 data bytes from byte 4, plus its checksum, writes flash.
        // The pointer moves on even past the image, where the bytes are dropped. A shorter frame
        // is still acknowledged.
        if (f.size() >= 21) {
            ++data_frames;
            for (int i = 0; i < 16; ++i, ++pointer_)
                if (pointer_ < kFlashBytes)
                    flash_[pointer_] = uint8_t(f[4 + i]);
        }
        answer(kAckCode, QByteArray(1, char(status)));
        break;
    }
    case kEndOfEntryCode:
        answer(kAckCode, QByteArray(1, char(kAccepted)));
        break;
    case kReadCode:
        reading_ = true;
        read_address_ = be32(f, 6);
        read_left_ = (frame::byte_at(f, 10) << 8) | frame::byte_at(f, 11);
        send_read_data();
        break;
    case kAckCode:
        // An acknowledgement that comes outside a read-back gets no answer.
        if (reading_)
            send_read_data();
        break;
    case kEndCode:
        answer(kAckCode, QByteArray(1, char(kAccepted)));
        ++updates_completed;
        active_ = false; // the new firmware runs
        break;
    // Unknown codes get no answer, but they are still remembered as the last frame.
    default:
        break;
    }
    return true;
}
