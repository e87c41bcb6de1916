// Device images: the DSP, MCU and display images built from the pools, their compare with
// what the processor holds, and the checks of tables read back (bounds included).
#include "dsp/device_images.h"

#include "compiler_fixture.h"
#include "image_words.h"
#include "platform/binio.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace device_image;

// The DSP0 param pool's first address. Entry addresses in the tables use this numbering, and the
// expected bytes and messages below assume its value as it stands: 0x12 for the base itself, and
// <0011> for one below it.
constexpr uint32_t kParamBase = pool_layout::dsp0_param;
// Word indexes in a DSP image. Four header words plus a 30-byte name make 19 words. Then come a
// real-time list of 512 words (256 function/entry pairs) and the non-real-time list of 256 words
// (128 pairs), which ends at kParamStart, word 787.
constexpr int kRtStart = 19, kNrtStart = 19 + 512;

// Known function numbers for the checks.
const std::vector<int32_t> kRtNumbers = {0x21, 0x22, 0x40};
// These are the numbers check_dsp_table is told to accept. A number from one list placed in the
// other list's area is refused. 0x40 and 0x82 appear only in the full-list tests.
const std::vector<int32_t> kNrtNumbers = {0x81, 0x82};

// Pools of a compiled design: `used` param words, real-time pairs {0x21, base}, {0x22, base + 6},
// one non-real-time pair {0x81, base + 12}, some fixed and some processor-held bits.
design_pools_s compiled_pools(uint32_t used = 100)
{
    design_pools_s p;
    table_segment_s& rt = *p.dsp[0].cmd_rt.first();
    table_segment_s& nrt = *p.dsp[0].cmd_nrt.first();
    table_segment_s& param = *p.dsp[0].param.first();
    const uint32_t entries[][2] = {{0x21, kParamBase}, {0x22, kParamBase + 6}};
    for (uint32_t i = 0; i < 2; ++i) {
        // set_table takes a bit offset, so the word index is multiplied by 16, with a width of 16
        // bits. The last argument marks the word as fixed (1) or processor-held (0), which decides
        // whether a compare looks at it. Each pair is the function number followed by its entry
        // address.
        set_table(rt, (rt.base + 2 * i) * 16, 16, entries[i][0], 1);
        set_table(rt, (rt.base + 2 * i + 1) * 16, 16, entries[i][1], 1);
    }
    set_table(nrt, nrt.base * 16, 16, 0x81, 1);
    set_table(nrt, (nrt.base + 1) * 16, 16, kParamBase + 12, 1);
    // next_free decides how many param words the image carries. For example, 100 here gives 1574 +
    // 2 * 100 = 1774 bytes.
    param.next_free = param.base + used;
    for (uint32_t i = 0; i < used; ++i)
        set_table(param, (param.base + i) * 16, 16, 0x1000 + i, i % 2 == 0 ? 1 : 0); // odd words held by the processor
    return p;
}

// Only the name after the last '\' or '/' reaches the images ("studio.orv", "live.orv" below),
// padded with zero bytes to 30.
image_header_s header(uint16_t slot = 1, uint16_t rate = 0, QByteArray name = "C:\\designs\\studio.orv")
{
    return {slot, rate, name};
}

} // namespace

// ---- building ---------------------------------------------------------------------------------

TEST(DeviceImages, DspImageOfHundredParamWordsHasItsHeaderAndPools)
{
    const design_pools_s p = compiled_pools(100);
    const QByteArray image = get_dsp_image(p, 0, header(2, 1));
    // 1574 bytes of header and both lists, plus 2 bytes for each of the 100 used param words.
    ASSERT_EQ(image.size(), 1774);
    EXPECT_EQ(dsp_image_length(p, 0), 1774);
    // The words are little-endian: the slot, then the length 885 = (1774 - 4) / 2 (the words after
    // the first two), then the function set 13 and the header's rate code.
    EXPECT_EQ(image.left(8), QByteArray::fromHex("0200" "7503" "0D00" "0100")) << "slot 2, word 1 = 885, set 13, 96k";
    EXPECT_EQ(word_at(image, 1), 885);
    EXPECT_EQ(image.mid(8, 30), QByteArray("studio.orv") + QByteArray(20, '\0'));
    // The pairs are copied as set: 0x21 with entry 0x12 and 0x22 with 0x18. The entry addresses
    // keep the pool numbering rather than becoming image word indexes.
    EXPECT_EQ(image.mid(38, 8), QByteArray::fromHex("2100" "1200" "2200" "1800"));
    // Byte 38 + 1024 is word 531, the start of the non-real-time list.
    EXPECT_EQ(image.mid(38 + 1024, 4), QByteArray::fromHex("8100" "1E00"));
    EXPECT_EQ(word_at(image, kParamStart), 0x1000);
    // Param word i holds 0x1000 + i, so the last of 100 words is 0x1063.
    EXPECT_EQ(word_at(image, kParamStart + 99), 0x1063);
    EXPECT_EQ(get_dsp_image(p, 1, header()).size(), 1574) << "DSP1's param pool is empty";
}

TEST(DeviceImages, McuImageIsTheThreePoolsWithHeaderAndEndCopy)
{
    design_pools_s p;
    // set_mcu_word takes a byte address times 8. The MCU pools share one byte space: bytes 0-31
    // are the slot word and name, sysinfo follows, the command list is at 48, param at 96 and
    // display from 2048.
    set_mcu_word(*p.mcu_sysinfo.first(), 34 * 8, 0x1234, 1);
    set_mcu_word(*p.mcu_sysinfo.first(), 40 * 8, 0xBEEF, 1);
    set_mcu_word(*p.mcu_cmd_list.first(), 48 * 8, 11, 1);
    set_mcu_word(*p.mcu_param.first(), 96 * 8, 0x0A0B, 1);
    set_mcu_word(*p.mcu_param.first(), 2046 * 8, 0x7777, 1); // overwritten by the end copy
    const QByteArray image = get_mcu_image(p, header(2, 1, "/x/live.orv"));
    ASSERT_EQ(image.size(), 2048);
    EXPECT_EQ(image.left(2), QByteArray::fromHex("0200"));
    EXPECT_EQ(image.mid(2, 30), QByteArray("live.orv") + QByteArray(22, '\0'));
    EXPECT_EQ(image.mid(32, 10), QByteArray::fromHex("0000" "3412" "0000" "0000" "EFBE"));
    EXPECT_EQ(image.mid(48, 2), QByteArray::fromHex("0B00"));
    EXPECT_EQ(image.mid(96, 2), QByteArray::fromHex("0B0A"));
    // The last word is a copy of the sysinfo word at byte 34, and it replaces the 0x7777 written
    // at byte 2046.
    EXPECT_EQ(image.right(2), QByteArray::fromHex("3412"));
}

TEST(DeviceImages, DisplayImageIsTheDisplayPoolWhole)
{
    design_pools_s p;
    // Bytes 2048 through 2559 become the display image, so its first word comes from byte 2048 and
    // its last from byte 2558.
    set_mcu_word(*p.mcu_display.first(), 2048 * 8, 0x0123, 1);
    set_mcu_word(*p.mcu_display.first(), (2048 + 510) * 8, 0xC0DE, 1);
    const device_images_s all = build_device_images(p, header());
    ASSERT_EQ(all.display.size(), 512);
    EXPECT_EQ(all.display.left(2), QByteArray::fromHex("2301"));
    EXPECT_EQ(all.display.right(2), QByteArray::fromHex("DEC0"));
    // build_device_images gives DSP0's image, and each of its parts equals what the single builder
    // makes.
    EXPECT_EQ(all.dsp, get_dsp_image(p, 0, header()));
    EXPECT_EQ(all.mcu, get_mcu_image(p, header()));
}

TEST(DeviceImages, MaskedEqualComparesOnlyMaskedBits)
{
    const std::vector<uint8_t> a = {0xF0, 0x01, 0xAA};
    // masked_equal ANDs each of the first count bytes of both arrays with its mask byte before
    // comparing. A second array shorter than count fails rather than being read past.
    struct Case {
        std::vector<uint8_t> b, mask;
        std::size_t count;
        bool equal;
    };
    const Case cases[] = {
        {{0xF0, 0x01, 0xAA}, {0xFF, 0xFF, 0xFF}, 3, true},
        {{0x00, 0x01, 0xAA}, {0x0F, 0xFF, 0xFF}, 3, true},
        {{0xF1, 0x01, 0xAA}, {0x01, 0xFF, 0xFF}, 3, false},
        {{0xF0, 0xFF, 0xAA}, {0xFF, 0x01, 0xFF}, 3, true}, // an untouched mask byte: bit 0 only
        {{0xF0, 0x00, 0xAA}, {0xFF, 0x01, 0xFF}, 3, false},
        {{0xF0, 0x01, 0x00}, {0xFF, 0xFF, 0xFF}, 2, true},
        {{0xF0, 0x01}, {0xFF, 0xFF, 0xFF}, 3, false}, // shorter than the count
    };
    for (const Case& c : cases)
        EXPECT_EQ(masked_equal(a, c.b, c.mask, c.count), c.equal);
}

// ---- compare ------------------------------------------------------------------------------------

TEST(DeviceImages, DspCompareMatchesUnderTheMasksAndGivesTheSampleRate)
{
    const design_pools_s p = compiled_pools(100);
    // Slot 0 and rate code 1. A matching compare hands back the rate code from the table.
    const QByteArray own = get_dsp_image(p, 0, header(0, 1));

    table_compare_result_s r = compare_dsp_table(p, 0, true, own, own.size());
    EXPECT_TRUE(r.match);
    EXPECT_EQ(r.sample_rate_code, uint16_t(1));

    QByteArray other_header = own;
    // Word k covers bytes 2k and 2k+1, little-endian.
    put_word(other_header, 0, 2);                                 // preset slot
    put_word(other_header, 1, 0x1234);                            // length word is not compared
    other_header.replace(8, 30, QByteArray(30, 'z'));             // file name
    // Param word 1 is odd, so compiled_pools gave it mask 0.
    put_word(other_header, kParamStart + 1, 0xFFFF);              // processor-held word
    EXPECT_TRUE(compare_dsp_table(p, 0, true, other_header, other_header.size()).match)
        << "slot, file name and processor-held values never make a compare fail";

    struct Case {
        const char* what;
        QByteArray table;
        qsizetype length;
        bool compiled;
    };
    QByteArray wrong_set = own;
    // Word 2 is the function set; 12 here fails, unlike 13.
    put_word(wrong_set, 2, 12);
    QByteArray fixed_bit = own;
    // Param word 2 is even and therefore fixed, so flipping bit 8 alone is enough to fail.
    put_word(fixed_bit, kParamStart + 2, word_at(own, kParamStart + 2) ^ 0x0100);
    QByteArray rt_differs = own;
    put_word(rt_differs, kRtStart, 0x22);
    // The length must equal the image the pools would build and also agree with the bytes passed.
    // An extra word fails, and so does a length off by one word either way.
    QByteArray longer = own + QByteArray(2, '\0');
    const Case cases[] = {
        {"not compiled, identical data", own, own.size(), false},
        {"function set 12", wrong_set, own.size(), true},
        {"a fixed bit differs", fixed_bit, own.size(), true},
        {"a real-time function differs", rt_differs, own.size(), true},
        {"one word longer", longer, longer.size(), true},
        {"length one word short", own, own.size() - 2, true},
        {"length past the bytes passed", own, own.size() + 2, true},
        {"negative length", own, -1, true},
        {"header only", own.left(8), 8, true},
        {"three bytes", own.left(3), 3, true},
        {"empty", QByteArray(), 0, true},
    };
    // A failed compare never carries a sample rate code.
    for (const Case& c : cases) {
        const table_compare_result_s res = compare_dsp_table(p, 0, c.compiled, c.table, c.length);
        EXPECT_FALSE(res.match) << c.what;
        EXPECT_FALSE(res.sample_rate_code.has_value()) << c.what;
    }
}

TEST(DeviceImages, McuCompareSkipsSlotAndFileNameAndCoversTheUsedParamPart)
{
    design_pools_s p;
    set_mcu_word(*p.mcu_sysinfo.first(), 34 * 8, 0x1234, 1);
    set_mcu_word(*p.mcu_cmd_list.first(), 48 * 8, 11, 1);
    set_mcu_word(*p.mcu_cmd_list.first(), 50 * 8, 96, 1);
    table_segment_s& param = *p.mcu_param.first();
    // next_free is a byte address: 40 bytes are used after byte 96, so the read-back table is
    // bytes 0-135.
    param.next_free = 96 + 40;
    set_mcu_word(param, 96 * 8, 0x5555, 1);
    // The mask is 0, so byte 98 is not compared.
    set_mcu_word(param, 98 * 8, 0x00FF, 0); // held by the processor
    const QByteArray table = get_mcu_image(p, header(0, 0, "a.orv")).left(96 + 40);

    EXPECT_TRUE(compare_mcu_table(p, true, table, table.size()).match);
    // The MCU compare gives no sample rate, even on a match.
    EXPECT_FALSE(compare_mcu_table(p, true, table, table.size()).sample_rate_code.has_value());

    QByteArray other = table;
    // The first 32 bytes, the slot word and the name, are not compared.
    other.replace(0, 32, QByteArray(32, '\x5A'));
    other[98] = '\x12';
    EXPECT_TRUE(compare_mcu_table(p, true, other, other.size()).match);

    QByteArray fixed = table;
    fixed[96] = '\x54';
    QByteArray sysinfo = table;
    // Byte 34 is the sysinfo word that the MCU image copies to its end, and changing it fails the
    // compare.
    sysinfo[34] = '\x35';
    // The full 2048 bytes fail, because the length has to be 96 plus the used param bytes.
    const QByteArray whole = get_mcu_image(p, header());
    struct Case {
        const char* what;
        QByteArray t;
        qsizetype length;
        bool compiled;
    } cases[] = {
        {"not compiled", table, table.size(), false},
        {"fixed param bit", fixed, fixed.size(), true},
        {"sysinfo end word", sysinfo, sysinfo.size(), true},
        {"whole 2048 bytes", whole, whole.size(), true},
        {"one byte short", table, table.size() - 1, true},
        {"length past the bytes", table, table.size() + 1, true},
        {"empty", QByteArray(), 0, true},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(compare_mcu_table(p, c.compiled, c.t, c.length).match) << c.what;
}

// ---- checks of tables read back --------------------------------------------------------------

namespace {

struct DspCheck : ::testing::Test {
    design_pools_s pools;
    // The image comes from a separate 100-word pool set, while `pools` stays default. The checks
    // still accept it, so passing does not need the table to match pool contents.
    QByteArray image = get_dsp_image(compiled_pools(100), 0, header(0, 1));

    // This overload passes the array's own size as the length.
    dsp_check_result_s check(const QByteArray& t) const { return check(t, t.size()); }
    dsp_check_result_s check(const QByteArray& t, qsizetype length) const
    {
        return check_dsp_table(pools, 0, kRtNumbers, kNrtNumbers, t, length);
    }
    // Fills the real-time area with 256 valid pairs.
    QByteArray full_rt_list() const
    {
        // 256 pairs of 0x40/kParamBase fill words 19 to 530, leaving no zero end word inside the
        // real-time area.
        QByteArray t = image;
        for (int i = 0; i < 256; ++i) {
            put_word(t, kRtStart + 2 * i, 0x40);
            put_word(t, kRtStart + 2 * i + 1, kParamBase);
        }
        return t;
    }
};

// A heap copy of exactly `n` bytes, so a read past it is caught by the address sanitizer.
struct ExactBuffer {
    std::unique_ptr<char[]> bytes;
    qsizetype n;
    // At least one byte is allocated, so an empty array still gets a buffer, while n stays 0.
    explicit ExactBuffer(const QByteArray& b) : bytes(new char[size_t(std::max<qsizetype>(b.size(), 1))]), n(b.size())
    {
        std::memcpy(bytes.get(), b.constData(), size_t(n));
    }
    // The view spans exactly n bytes, without the terminator a QByteArray keeps after its data.
    QByteArrayView view() const { return {bytes.get(), n}; }
};

} // namespace

TEST_F(DspCheck, ImageBuiltHereIsAcceptedWithItsWordIndexes)
{
    const dsp_check_result_s r = check(image);
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_TRUE(r.caption.isEmpty());
    // Start indexes are in words. A block index is param_start + entry - kParamBase, so the base
    // gives 787 and base + 12 gives 799.
    EXPECT_EQ(r.rt_start, 19);
    EXPECT_EQ(r.nrt_start, 531);
    EXPECT_EQ(r.param_start, 787);
    EXPECT_EQ(r.rt_block, 787);       // first entry at the param base
    EXPECT_EQ(r.nrt_block, 787 + 12); // first non-real-time entry at base + 12
    EXPECT_EQ(r.sample_rate_code, 1);
}

TEST_F(DspCheck, RefusalsCarryTheirMessages)
{
    // For this image with 100 param words, entries from kParamBase through kParamBase + 102 pass.
    // kParamBase + 103 and kParamBase - 1 are refused.
    const uint16_t limit = kParamBase + 100 + 2;
    struct Case {
        const char* what;
        QByteArray t;
        const char* text;
    };
    // Copies the good image and overwrites the given word indexes with the given values.
    auto with = [&](std::initializer_list<std::pair<int, uint16_t>> words) {
        QByteArray t = image;
        for (auto [k, v] : words)
            put_word(t, k, v);
        return t;
    };
    QByteArray huge = image + QByteArray(2 * 8192, '\0');
    // Word 1 agrees with the grown size, so the refusal comes from the maximum length, not from a
    // header mismatch.
    put_word(huge, 1, uint16_t((huge.size() - 4) / 2));
    // kRtStart + 2 and + 3 are the second pair's function and entry. Messages print the refused
    // value as four uppercase hex digits in angle brackets.
    const Case cases[] = {
        {"set 12", with({{2, 12}}), "DSP functions are not compatible"},
        {"word 1 one more", with({{1, 886}}), "Table total length not correct"},
        {"word 1 one less", with({{1, 884}}), "Table total length not correct"},
        {"past the pools", huge, "Table total length exceed max value"},
        {"rt function", with({{kRtStart + 2, 0x63}}), "RT function number <0063> is not a valid number"},
        {"rt nrt number", with({{kRtStart, 0x81}}), "RT function number <0081> is not a valid number"},
        {"rt entry past the limit", with({{kRtStart + 3, uint16_t(limit + 1)}}),
         "RT entry address <0079> is not a valid number"},
        {"rt entry below the area", with({{kRtStart + 1, kParamBase - 1}}),
         "RT entry address <0011> is not a valid number"},
        {"nrt function", with({{kNrtStart, 0x21}}), "NRT function number <0021> is not a valid number"},
        {"nrt entry", with({{kNrtStart + 1, 0xFFFF}}), "NRT entry address <FFFF> is not a valid number"},
    };
    for (const Case& c : cases) {
        const dsp_check_result_s r = check(c.t);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.caption, QStringLiteral("Error")) << c.what;
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.what;
    }
    EXPECT_TRUE(check(with({{kRtStart + 3, limit}})).ok) << "the limit itself is an entry address";
}

TEST_F(DspCheck, RealTimeListOfTwoHundredFiftySixPairsNeedsAZeroAfterIt)
{
    QByteArray t = full_rt_list();
    // With 256 real-time pairs, the end symbol is read from the next word, the first non-real-time
    // word. A 0 there ends the real-time list and also makes the non-real-time list empty.
    put_word(t, kNrtStart, 0); // the non-real-time list is empty
    EXPECT_TRUE(check(t).ok);

    // A nonzero function number there means the real-time list has no end, so the table is
    // refused.
    put_word(t, kNrtStart, 0x81);
    const dsp_check_result_s r = check(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, QStringLiteral("No real-time command end symbol"));
}

TEST_F(DspCheck, FullNonRealTimeListWithoutParamAreaIsNotReadPast)
{
    // No param words: the image ends with the non-real-time area, and a full list there has
    // its end symbol beyond the image.
    QByteArray t = get_dsp_image(compiled_pools(0), 0, header());
    // This is the header and both lists with no param words.
    ASSERT_EQ(t.size(), 1574);
    put_word(t, kRtStart, 0); // an empty real-time list
    // 128 pairs fill the non-real-time area to the image end. Its end word would be word 787,
    // exactly where ExactBuffer's allocation ends.
    for (int i = 0; i < 128; ++i) {
        put_word(t, kNrtStart + 2 * i, 0x82);
        put_word(t, kNrtStart + 2 * i + 1, kParamBase);
    }
    const ExactBuffer exact(t);
    const dsp_check_result_s r = check_dsp_table(pools, 0, kRtNumbers, kNrtNumbers, exact.view(), exact.n);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, QStringLiteral("No non real-time command end symbol"));
}

TEST_F(DspCheck, TruncatedImagesAreRefusedWithoutReadingPastThem)
{
    // Fills the array with 0x01. When the header fits, it sets word 1 to (bytes - 4) / 2 and the
    // set to 13, so only the size is left to refuse.
    auto consistent = [](qsizetype bytes) { // a header that agrees with a short length
        QByteArray t(bytes, '\x01');
        if (bytes >= 8) {
            put_word(t, 1, uint16_t((bytes - 4) / 2));
            put_word(t, 2, 13);
        }
        return t;
    };
    struct Case {
        const char* what;
        QByteArray t;
        qsizetype length;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"three bytes", consistent(3), 3},
        {"header words only", consistent(8), 8},
        {"header and name", consistent(38), 38},
        {"half the real-time list", consistent(38 + 512), 38 + 512},
        {"one word short of both lists", consistent(1572), 1572},
        {"shorter than its header says", image.left(1000), 1000},
        {"length past the bytes passed", image.left(1000), 1774},
        {"negative length", image, -4},
    };
    // Every too-short or mismatched length gets this one message, including a negative length and
    // a length past the bytes passed.
    for (const Case& c : cases) {
        const ExactBuffer exact(c.t);
        const dsp_check_result_s r = check_dsp_table(pools, 0, kRtNumbers, kNrtNumbers, exact.view(), c.length);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.text, QStringLiteral("Table total length not correct")) << c.what;
    }
}

TEST(McuCheck, CommandListGivesTheThreeBlocksOrItsMessage)
{
    // Writes the pairs from byte 48, four bytes each (function word, entry word), into 2048 zero
    // bytes, then cuts the array to size. The zero after the last pair ends the list.
    auto table = [](std::vector<std::pair<uint16_t, uint16_t>> pairs, qsizetype size = 2048) {
        QByteArray t(2048, '\0');
        qsizetype at = 48;
        for (auto [fn, entry] : pairs) {
            put_word(t, at / 2, fn);
            put_word(t, at / 2 + 1, entry);
            at += 4;
        }
        return t.left(size);
    };
    // Functions 1, 6, 11, 12 and 13 are accepted. The entries of 11, 12 and 13 become the TTL
    // input, TTL output and analog input blocks.
    const QByteArray good = table({{1, 96}, {6, 142}, {11, 170}, {12, 204}, {13, 240}});
    const mcu_check_result_s r = check_mcu_cmd_list(good, good.size());
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(r.ttl_input_block, 170);
    EXPECT_EQ(r.ttl_output_block, 204);
    EXPECT_EQ(r.analog_input_block, 240);

    // Twelve pairs fill bytes 48 to 95, the whole list area, leaving no zero end and no function
    // 13.
    std::vector<std::pair<uint16_t, uint16_t>> twelve(12, {1, 96});
    struct Case {
        const char* what;
        QByteArray t;
        const char* text;
    };
    // An entry must be at least 96 and at most the table length. So 2049 in 2048 bytes and 96 in
    // 56 bytes are refused, while 2048 in 2048 bytes passes.
    const Case cases[] = {
        {"no function 13", table({{1, 96}, {11, 170}, {12, 204}}), "Not sufficient function infomations"},
        {"function 7", table({{1, 96}, {7, 170}}), "Invalid mcu function no"},
        {"entry below 96", table({{11, 95}}), "Invalid mcu function entry address"},
        {"entry past the table", table({{11, 2049}}), "Invalid mcu function entry address"},
        {"no end in the list area", table(twelve), "Not sufficient function infomations"},
        {"table ends inside a pair", table({{1, 96}}, 50), "Not sufficient function infomations"},
        {"short table, entries past it", table({{11, 96}, {12, 96}}, 56), "Invalid mcu function entry address"},
        {"table shorter than the list", QByteArray(20, '\0'), "Not sufficient function infomations"},
        {"empty", QByteArray(), "Not sufficient function infomations"},
    };
    for (const Case& c : cases) {
        const ExactBuffer exact(c.t);
        const mcu_check_result_s res = check_mcu_cmd_list(exact.view(), exact.n);
        EXPECT_FALSE(res.ok) << c.what;
        EXPECT_EQ(res.caption, QStringLiteral("Error")) << c.what;
        EXPECT_EQ(res.text, QString::fromLatin1(c.text)) << c.what;
    }
    EXPECT_TRUE(check_mcu_cmd_list(table({{11, 2048}, {12, 96}, {13, 96}}), 2048).ok) << "an entry at the table's end";
    EXPECT_FALSE(check_mcu_cmd_list(good, good.size() + 1).ok) << "length past the bytes passed";
}

TEST(DeviceImages, GarbageTablesAreCheckedAndComparedWithinTheirBytes)
{
    std::mt19937 rng(1234);
    const design_pools_s p = compiled_pools(100);
    for (int round = 0; round < 400; ++round) {
        // Sizes of 0 to 2099 bytes reach past both the 2048-byte MCU table and the 1774-byte DSP
        // image.
        const qsizetype n = qsizetype(rng() % 2100);
        QByteArray t(n, '\0');
        for (char& c : t)
            c = char(rng() & 0xFF);
        // On even rounds the header agrees with the size, so the DSP walks run past the length
        // check. Odd rounds exercise the header refusals.
        if (n >= 8 && round % 2 == 0) { // a header that agrees, so the walks run
            put_word(t, 1, uint16_t((n - 4) / 2));
            put_word(t, 2, 13);
        }
        const ExactBuffer exact(t);
        const dsp_check_result_s d = check_dsp_table(p, 0, kRtNumbers, kNrtNumbers, exact.view(), n);
        // Whatever bytes pass, the reported blocks must lie inside the table's words and not
        // before the param area.
        if (d.ok) {
            EXPECT_GE(d.rt_block, d.param_start);
            EXPECT_LE(d.rt_block, n / 2);
            EXPECT_LE(d.nrt_block, n / 2);
        }
        const mcu_check_result_s m = check_mcu_cmd_list(exact.view(), n);
        if (m.ok) {
            EXPECT_GE(m.ttl_input_block, 96);
        }
        // The results are ignored; these calls only have to stay inside the exact buffer.
        compare_dsp_table(p, 0, true, exact.view(), n);
        compare_mcu_table(p, true, exact.view(), n);
    }
}

// ---- a compiled design ----------------------------------------------------------------------------

namespace {
class CompiledImages : public compiler_test::CompilerTest {};
} // namespace

TEST_F(CompiledImages, ImagesOfACompiledDesignCompareAndCheckAgainstItsPools)
{
    chain({compiler_test::kDelay});
    QString error;
    // compile returns 0 on success and fills error otherwise.
    ASSERT_EQ(compile(&error), 0) << error.toStdString();
    const design_pools_s& p = design->tables.pools;

    const QByteArray dsp = get_dsp_image(p, 0, header(0, 0, "/tmp/compiled.orv"));
    // This is the number of param words the compile took.
    const uint32_t used = p.dsp[0].param.first()->next_free - p.dsp[0].param.first()->base;
    ASSERT_GT(used, 0u);
    EXPECT_EQ(dsp.size(), qsizetype(1574 + 2 * used));
    EXPECT_TRUE(compare_dsp_table(p, 0, true, dsp, dsp.size()).match);
    // Passing false for the compiled flag fails even an identical image.
    EXPECT_FALSE(compare_dsp_table(p, 0, false, dsp, dsp.size()).match);

    // The function numbers the compile wrote are the ones the check must accept.
    std::vector<int32_t> rt, nrt;
    // Collects the function numbers up to a zero end word or the area end. They become the
    // accepted lists, so the check sees exactly what the compile wrote.
    for (int k = kRtStart; word_at(dsp, k) != 0 && k < kNrtStart; k += 2)
        rt.push_back(word_at(dsp, k));
    for (int k = kNrtStart; word_at(dsp, k) != 0 && k < kParamStart; k += 2)
        nrt.push_back(word_at(dsp, k));
    ASSERT_FALSE(rt.empty());
    const dsp_check_result_s r = check_dsp_table(p, 0, rt, nrt, dsp, dsp.size());
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    // The same block formula as above: param_start plus the first entry minus the base.
    EXPECT_EQ(r.rt_block, kParamStart + int(word_at(dsp, kRtStart + 1)) - int(kParamBase));
    EXPECT_GT(r.rt_block, kParamStart) << "the module headers stand before the first block";

    const QByteArray mcu = get_mcu_image(p, header(1, 0, "compiled.orv"));
    ASSERT_EQ(mcu.size(), 2048);
    // The end copy of byte 34's word holds 0x1234 in the compiled design too.
    EXPECT_EQ(mcu.right(2), QByteArray::fromHex("3412"));
    // The MCU param pool's next_free is a byte address, and the pool starts at byte 96.
    const uint32_t mcu_used = p.mcu_param.first()->next_free - 96;
    const QByteArray read_back = mcu.left(96 + mcu_used);
    EXPECT_TRUE(compare_mcu_table(p, true, read_back, read_back.size()).match);
    const mcu_check_result_s m = check_mcu_cmd_list(read_back, read_back.size());
    ASSERT_TRUE(m.ok) << m.text.toStdString();
    // The TTL input block read from the command list equals the address the compile recorded for
    // it.
    EXPECT_EQ(m.ttl_input_block, design->tables.ttl_input_block_address);
}
