/*
 * Turns the design's memory pools into the byte images sent to the processor, and checks tables
 * read back from it. A DSP image is four header words (preset slot, word count, function set id,
 * sample rate code) and a padded file name, then the real-time and non-real-time command pools
 * whole and the used part of the parameter pool. The MCU image joins its system-info, command-list
 * and parameter pools and then patches its slot, file name and last word. The compare functions
 * rebuild the same byte order with usage masks and match only on set mask bits. The check
 * functions validate a received table's header, lengths and command lists, returning a refusal
 * caption and text.
 */
#include "dsp/device_images.h"

#include "core/value_word.h"
#include "platform/binio.h"

#include <algorithm>
#include <vector>

namespace {

using namespace device_image;

const QString kErrorCaption = QStringLiteral("Error");

const design_pools_s::dsp_set_s& dsp_pools(const design_pools_s& pools, int dsp)
{
    return pools.dsp[dsp == 1 ? 1 : 0];
}

// Units of a segment that belong in an image: all of them, or the used part (next free
// clamped into the segment, so a damaged next-free never reaches past the arrays).
uint32_t unit_count(const table_segment_s& seg, bool used_only)
{
    if (!used_only)
        return seg.size;
    // Example: base 0x100, next free 0x140 and size 0x30 give 0x40 units, clamped to 0x30; a next
    // free at or below the base gives none.
    if (seg.next_free <= seg.base)
        return 0;
    return std::min(seg.next_free - seg.base, seg.size);
}

uint32_t total_units(const memory_pool_s& pool, bool used_only)
{
    uint32_t n = 0;
    for (const table_segment_s& seg : pool.segments)
        n += unit_count(seg, used_only);
    return n;
}

// Appends the data (and usage mask) of every segment of a pool, whole or its used part.
// Bytes a segment lacks (no arrays) read as a reset pool's: data 0, mask 0x01.
void append_pool(const memory_pool_s& pool, bool used_only, std::vector<uint8_t>& data,
                 std::vector<uint8_t>* mask)
{
    for (const table_segment_s& seg : pool.segments) {
        // The byte count comes from the unit count, not from the arrays, so the image keeps its
        // full layout even when a segment's arrays are shorter.
        const std::size_t bytes = std::size_t(unit_count(seg, used_only)) * seg.unit_bytes();
        for (std::size_t i = 0; i < bytes; ++i) {
            data.push_back(i < seg.data.size() ? seg.data[i] : 0);
            if (mask)
                mask->push_back(i < seg.mask.size() ? seg.mask[i] : 0x01);
        }
    }
}

// What the images carry of DSP n's pools: cmd_rt whole, cmd_nrt whole, the used param part.
void dsp_pool_bytes(const design_pools_s& pools, int dsp, std::vector<uint8_t>& data,
                    std::vector<uint8_t>* mask)
{
    const design_pools_s::dsp_set_s& set = dsp_pools(pools, dsp);
    // This order must match the offsets check_dsp_table derives: the nrt list begins rt_words
    // after the list start, and the param area nrt_words after that.
    append_pool(set.cmd_rt, false, data, mask);
    append_pool(set.cmd_nrt, false, data, mask);
    append_pool(set.param, true, data, mask);
}

uint32_t first_base(const memory_pool_s& pool)
{
    const table_segment_s* seg = pool.first();
    return seg ? seg->base : 0;
}

std::span<const uint8_t> bytes_of(QByteArrayView v)
{
    return {reinterpret_cast<const uint8_t*>(v.data()), static_cast<std::size_t>(v.size())};
}

QString hex4(uint32_t v)
{
    // Only the low 16 bits are shown, as four upper-case hex digits: 0x2a gives 002A.
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// Word k of a received table, when it lies inside its first `length` bytes.
struct word_reader_s {
    const uint8_t* p;
    qsizetype length;
    // Both bytes of word k must lie inside: with length 7, word 2 (bytes 4 and 5) is present, but
    // word 3 (bytes 6 and 7) is not.
    bool has(qsizetype k) const { return k >= 0 && 2 * k + 1 < length; }
    uint16_t at(qsizetype k) const { return platform::get_u16le(p + 2 * k); }
};

// `length` of a received table is usable: inside the bytes passed.
bool length_usable(QByteArrayView table, qsizetype length)
{
    return length >= 0 && length <= table.size();
}

bool holds(std::span<const int32_t> numbers, uint16_t n)
{
    return std::find(numbers.begin(), numbers.end(), int32_t(n)) != numbers.end();
}

dsp_check_result_s refuse_dsp(const QString& text)
{
    dsp_check_result_s r;
    r.caption = kErrorCaption;
    r.text = text;
    return r;
}

mcu_check_result_s refuse_mcu(const QString& text)
{
    mcu_check_result_s r;
    r.caption = kErrorCaption;
    r.text = text;
    return r;
}

// One command list of a DSP image: pairs from `start` while the function number is not 0.
// Returns the refusal text, or empty with *first_entry set to the first pair's entry address.
QString walk_command_list(const word_reader_s& w, qsizetype start, qsizetype last_word,
                          std::span<const int32_t> numbers, uint32_t param_base, uint16_t limit,
                          const QString& prefix, const QString& no_end, uint16_t* first_entry)
{
    *first_entry = w.has(start + 1) ? w.at(start + 1) : 0;
    // The first pair's entry is taken before any check; the caller uses it only when both walks
    // succeed. Each pair is a function number and then an entry address, two words.
    for (qsizetype k = start;; k += 2) {
        if (!w.has(k))
            return no_end; // the list runs off the image
        const uint16_t fn = w.at(k);
        // A zero function number ends the list with no refusal. A pair past the list's last word,
        // or one missing its entry word, counts as no end symbol.
        if (fn == 0)
            return {};
        if (k > last_word || !w.has(k + 1))
            return no_end;
        if (!holds(numbers, fn))
            return QStringLiteral("%1 function number <%2> is not a valid number").arg(prefix, hex4(fn));
        const uint16_t entry = w.at(k + 1);
        // An entry lies inside the parameter area: below its base it could name no block.
        if (entry > limit || entry < param_base)
            return QStringLiteral("%1 entry address <%2> is not a valid number").arg(prefix, hex4(entry));
    }
}

} // namespace

qsizetype dsp_image_length(const design_pools_s& pools, int dsp)
{
    const design_pools_s::dsp_set_s& set = dsp_pools(pools, dsp);
    // Units are taken as two-byte words here, and only the used part of the parameter pool counts,
    // as get_dsp_image writes it.
    const qsizetype words = qsizetype(total_units(set.cmd_rt, false)) + total_units(set.cmd_nrt, false)
                            + total_units(set.param, true);
    return kDspHeaderBytes + 2 * words;
}

QByteArray get_dsp_image(const design_pools_s& pools, int dsp, const image_header_s& header)
{
    std::vector<uint8_t> body;
    dsp_pool_bytes(pools, dsp, body, nullptr);
    QByteArray image;
    image.reserve(kDspHeaderBytes + qsizetype(body.size()));
    const qsizetype length = kDspHeaderBytes + qsizetype(body.size());
    platform::put_u16le(image, header.preset_slot);
    // Word 1 counts the words after the first two: a 40-byte image stores 18, and check_dsp_table
    // requires length == word1 * 2 + 4.
    platform::put_u16le(image, static_cast<uint16_t>((length - 4) / 2));
    platform::put_u16le(image, dsp_function_set_id);
    platform::put_u16le(image, header.sample_rate_code);
    image.append(copy_file_name_padded(header.file_name));
    image.append(reinterpret_cast<const char*>(body.data()), qsizetype(body.size()));
    return image;
}

QByteArray get_mcu_image(const design_pools_s& pools, const image_header_s& header)
{
    std::vector<uint8_t> bytes;
    append_pool(pools.mcu_sysinfo, false, bytes, nullptr);
    append_pool(pools.mcu_cmd_list, false, bytes, nullptr);
    append_pool(pools.mcu_param, false, bytes, nullptr);
    QByteArray image(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // Pools too short to hold the file name field and a final word are replaced by a zero-filled
    // image of kMcuImageBytes before the patches below.
    if (image.size() < kMcuFileNameOffset + kFileNameField + 4)
        image.resize(kMcuImageBytes, '\0'); // pools without the table's layout: keep the form
    const qsizetype n = image.size();
    // The last two bytes repeat the word at kMcuEndWordSource.
    image[n - 2] = image[kMcuEndWordSource];
    image[n - 1] = image[kMcuEndWordSource + 1];
    image.replace(kMcuFileNameOffset, kFileNameField, copy_file_name_padded(header.file_name));
    // The preset slot overwrites the first two bytes, little-endian.
    image[0] = char(header.preset_slot & 0xFF);
    image[1] = char(header.preset_slot >> 8);
    return image;
}

QByteArray get_display_image(const design_pools_s& pools)
{
    std::vector<uint8_t> bytes;
    append_pool(pools.mcu_display, false, bytes, nullptr);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

device_images_s build_device_images(const design_pools_s& pools, const image_header_s& header)
{
    return {get_dsp_image(pools, 0, header), get_mcu_image(pools, header), get_display_image(pools)};
}

bool masked_equal(std::span<const uint8_t> a, std::span<const uint8_t> b,
                  std::span<const uint8_t> mask, std::size_t count)
{
    // A span shorter than count fails the match instead of being read past its end.
    if (a.size() < count || b.size() < count || mask.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if ((a[i] & mask[i]) != (b[i] & mask[i]))
            return false;
    return true;
}

table_compare_result_s compare_dsp_table(const design_pools_s& pools, int dsp, bool compiled,
                                       QByteArrayView table, qsizetype length)
{
    table_compare_result_s r;
    // An uncompiled design, or a length beyond the bytes passed, never matches.
    if (!compiled || !length_usable(table, length))
        return r;
    const word_reader_s w{reinterpret_cast<const uint8_t*>(table.data()), length};
    if (!w.has(3) || w.at(2) != dsp_function_set_id)
        return r;
    // The received length must equal the recompiled image length exactly, so a table whose used
    // parameter part differs in size never matches.
    if (length != dsp_image_length(pools, dsp))
        return r;
    std::vector<uint8_t> data, mask;
    dsp_pool_bytes(pools, dsp, data, &mask);
    const std::span<const uint8_t> received = bytes_of(table.first(length)).subspan(kDspHeaderBytes);
    if (!masked_equal(data, received, mask, data.size()))
        return r;
    r.match = true;
    // The sample rate code is reported only for a matching table.
    r.sample_rate_code = w.at(3);
    return r;
}

qsizetype mcu_table_compared_length(const design_pools_s& pools)
{
    // MCU pools hold bytes.
    return qsizetype(total_units(pools.mcu_sysinfo, false)) + total_units(pools.mcu_cmd_list, false)
           + total_units(pools.mcu_param, true);
}

table_compare_result_s compare_mcu_table(const design_pools_s& pools, bool compiled,
                                       QByteArrayView table, qsizetype length)
{
    table_compare_result_s r;
    if (!compiled || !length_usable(table, length))
        return r;
    std::vector<uint8_t> data, mask;
    append_pool(pools.mcu_sysinfo, false, data, &mask);
    append_pool(pools.mcu_cmd_list, false, data, &mask);
    append_pool(pools.mcu_param, true, data, &mask);
    // The length must equal the recompiled byte count and reach kMcuComparedFrom; bytes before
    // that offset are never compared, so they may differ.
    if (length != qsizetype(data.size()) || length < kMcuComparedFrom)
        return r;
    const std::size_t from = kMcuComparedFrom;
    const std::span<const uint8_t> received = bytes_of(table.first(length));
    r.match = masked_equal(std::span<const uint8_t>(data).subspan(from), received.subspan(from),
                           std::span<const uint8_t>(mask).subspan(from), data.size() - from);
    return r;
}

dsp_check_result_s check_dsp_table(const design_pools_s& pools, int dsp,
                                 std::span<const int32_t> rt_function_numbers,
                                 std::span<const int32_t> nrt_function_numbers,
                                 QByteArrayView table, qsizetype length)
{
    const QString bad_length = QStringLiteral("Table total length not correct");
    if (!length_usable(table, length))
        return refuse_dsp(bad_length);
    const word_reader_s w{reinterpret_cast<const uint8_t*>(table.data()), length};
    if (!w.has(3))
        return refuse_dsp(bad_length);
    if (w.at(2) != dsp_function_set_id)
        return refuse_dsp(QStringLiteral("DSP functions are not compatible"));

    const design_pools_s::dsp_set_s& set = dsp_pools(pools, dsp);
    const qsizetype rt_words = total_units(set.cmd_rt, false);
    const qsizetype nrt_words = total_units(set.cmd_nrt, false);
    const qsizetype param_words = total_units(set.param, false);
    // This capacity bound counts the whole parameter pool, not just its used part, so a table may
    // carry more parameter words than this design uses.
    if ((length - kDspHeaderBytes) / 2 > rt_words + nrt_words + param_words)
        return refuse_dsp(QStringLiteral("Table total length exceed max value"));
    const uint16_t word1 = w.at(1);
    // Word 1 must agree with the length as get_dsp_image writes it: 18 goes with 40 bytes.
    if (length != qsizetype(word1) * 2 + 4)
        return refuse_dsp(bad_length);
    // Both command lists must lie inside the image before they are walked.
    if (length < kDspHeaderBytes + 2 * (rt_words + nrt_words))
        return refuse_dsp(bad_length);

    const uint32_t param_base = first_base(set.param);
    // With word1 1000, 200 rt words, 100 nrt words and a base of 1024, the upper bound for entries
    // is 1000 - 15 - 300 + 1024 = 1709.
    const uint16_t limit = static_cast<uint16_t>(word1 - 15 - rt_words - nrt_words + param_base);
    const qsizetype rt_start = kDspListStartWord;
    const qsizetype nrt_start = rt_start + rt_words;
    const qsizetype param_start = nrt_start + nrt_words;

    uint16_t rt_entry = 0, nrt_entry = 0;
    // The real-time list may use words up to the one before the non-real-time list, and that list
    // up to the one before the parameter area.
    QString text = walk_command_list(w, rt_start, nrt_start - 1, rt_function_numbers, param_base,
                                     limit, QStringLiteral("RT"),
                                     QStringLiteral("No real-time command end symbol"), &rt_entry);
    if (!text.isEmpty())
        return refuse_dsp(text);
    text = walk_command_list(w, nrt_start, param_start - 1, nrt_function_numbers, param_base, limit,
                             QStringLiteral("NRT"),
                             QStringLiteral("No non real-time command end symbol"), &nrt_entry);
    if (!text.isEmpty())
        return refuse_dsp(text);

    // Block indexes from the first pair of each list, kept inside the parameter area of the
    // image (an empty list's first pair names no block).
    const qsizetype words = length / 2;
    auto block = [&](uint16_t entry) {
        // An entry maps to an image word by its offset from the parameter base: with param_start
        // 315, base 0x400 and entry 0x410 the block is word 331, while entry 0 clamps to
        // param_start.
        const qsizetype b = param_start + qsizetype(entry) - qsizetype(param_base);
        return int(std::clamp(b, param_start, words));
    };
    dsp_check_result_s r;
    r.ok = true;
    r.rt_start = int(rt_start);
    r.nrt_start = int(nrt_start);
    r.param_start = int(param_start);
    r.rt_block = block(rt_entry);
    r.nrt_block = block(nrt_entry);
    r.sample_rate_code = w.at(3);
    return r;
}

mcu_check_result_s check_mcu_cmd_list(QByteArrayView table, qsizetype length)
{
    const QString not_sufficient = QStringLiteral("Not sufficient function infomations");
    if (!length_usable(table, length))
        return refuse_mcu(not_sufficient);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(table.data());
    // The list must end inside both the received bytes and its own area, which stops at
    // kMcuCmdListEnd.
    const qsizetype end = std::min(length, kMcuCmdListEnd);
    std::optional<uint16_t> ttl_in, ttl_out, analog_in;
    for (qsizetype at = kMcuCmdListOffset;; at += 4) {
        if (at + 4 > end)
            return refuse_mcu(not_sufficient); // no end of list inside its area
        const uint16_t fn = platform::get_u16le(p + at);
        if (fn == 0)
            break;
        const uint16_t entry = platform::get_u16le(p + at + 2);
        std::optional<uint16_t>* slot = nullptr;
        switch (fn) {
        case 1:
        // Function numbers 1 and 6 are accepted, and their entries are checked, but nothing is
        // recorded for them.
        case 6:
            break;
        case 11:
            slot = &ttl_in;
            break;
        case 12:
            slot = &ttl_out;
            break;
        case 13:
            slot = &analog_in;
            break;
        default:
            return refuse_mcu(QStringLiteral("Invalid mcu function no"));
        }
        // Entries must lie from kMcuParamOffset up to the table length; this check also runs for
        // the unrecorded numbers.
        if (entry < kMcuParamOffset || entry > length)
            return refuse_mcu(QStringLiteral("Invalid mcu function entry address"));
        if (slot)
            *slot = entry;
    }
    // All three channel blocks are required; a list missing any of them is refused as
    // insufficient.
    if (!ttl_in || !ttl_out || !analog_in)
        return refuse_mcu(not_sufficient);
    mcu_check_result_s r;
    r.ok = true;
    r.ttl_input_block = *ttl_in;
    r.ttl_output_block = *ttl_out;
    r.analog_input_block = *analog_in;
    return r;
}
