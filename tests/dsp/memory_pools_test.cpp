// Memory pools, bit fields, hash tables and their dumps.
#include "dsp/memory_pools.h"

#include "support/debug_log_recorder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Collects the debug lines written while it lives.
using LogCapture = DebugLogRecorder;

} // namespace

// A freshly built design_pools_s must give every pool a single segment whose next_free is at its
// base. Pools with arrays start with zero data and every mask byte at 0x01.
TEST(MemoryPools, EveryPoolHasItsBaseSizeAndArrays)
{
    design_pools_s p;
    struct { const memory_pool_s* pool; const char* name; uint32_t base, size; bool arrays; } cases[] = {
        {&p.dsp[0].line, "<dsp0>line", 0xC500, 512, false},
        {&p.dsp[0].cmd_rt, "<dsp0>cmd_rt", 0x1D00, 512, true},
        {&p.dsp[0].cmd_nrt, "<dsp0>cmd_nrt", 0x1F00, 256, true},
        {&p.dsp[0].param, "<dsp0>param", 0x0012, 8192, true},
        {&p.dsp[1].line, "<dsp1>line", 0x4500, 512, false},
        {&p.dsp[1].cmd_rt, "<dsp1>cmd_rt", 0x9D00, 512, true},
        {&p.dsp[1].cmd_nrt, "<dsp1>cmd_nrt", 0x9F00, 256, true},
        {&p.dsp[1].param, "<dsp1>param", 0x8012, 8192, true},
        {&p.cline, "cline", 0x0100, 512, false},
        {&p.exterior, "exterior", 0x0000, 4096, false},
        {&p.mcu_sysinfo, "<mcu> sysinfo", 0, 48, true},
        {&p.mcu_cmd_list, "<mcu> cmd_list", 48, 48, true},
        {&p.mcu_param, "<mcu> param", 96, 1952, true},
        {&p.mcu_display, "<mcu> display", 2048, 512, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.pool->segments.size(), 1u);
        const table_segment_s& s = c.pool->segments[0];
        EXPECT_EQ(c.pool->name, c.name);
        EXPECT_EQ(s.base, c.base);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.next_free, c.base);
        EXPECT_EQ(s.has_arrays(), c.arrays);
        if (c.arrays) {
            // Word pools take two bytes per unit, so cmd_rt's 512 words need 1024 bytes.
            const uint32_t bytes = c.size * (s.unit == pool_unit::word ? 2 : 1);
            EXPECT_EQ(s.data, std::vector<uint8_t>(bytes, 0));
            EXPECT_EQ(s.mask, std::vector<uint8_t>(bytes, 0x01));
        }
    }
}

TEST(MemoryPools, WordFieldsStayInsideTheirWord)
{
    struct field_case {
        const char* what;
        uint32_t bit_address, width, value, usage;
        uint16_t start_data, start_mask;
        uint16_t data, mask, next_data, next_mask;
    };
    // Bit addresses are word addresses times 16, so w is bit 0 of word 0x1D00.
    const uint32_t w = 0x1D00 * 16; // first word of cmd_rt
    // Each case seeds word 0 and then writes one field. Usage 0 clears the field's mask bits:
    // 0xFFFF becomes 0x7FFF. A field that runs past bit 15 is cut, so 0xF at bit 14 keeps only
    // bits 14-15 (0xC000). Extra value bits are dropped: 0x1F in 4 bits at bit 4 gives 0x00F0,
    // with mask 0x0101 | 0x00F0 = 0x01F1. Word 1 is never touched.
    const field_case cases[] = {
        {"16 bits at bit 0 replace the word", w, 16, 0xBEEF, 1, 0x1234, 0x0000, 0xBEEF, 0xFFFF, 0, 0x0101},
        {"1 bit at bit 15", w + 15, 1, 1, 1, 0x0000, 0x0101, 0x8000, 0x8101, 0, 0x0101},
        {"1 bit at bit 15 cleared, usage 0", w + 15, 1, 0, 0, 0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF, 0, 0x0101},
        {"4 bits at bit 14 are cut at bit 15", w + 14, 4, 0xF, 1, 0x0000, 0x0000, 0xC000, 0xC000, 0, 0x0101},
        {"value wider than the field", w + 4, 4, 0x1F, 1, 0x0000, 0x0101, 0x00F0, 0x01F1, 0, 0x0101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pool per case keeps one case's write from leaking into the next.
        memory_pool_s pool = make_pool("<dsp0>cmd_rt", pool_unit::word, 0x1D00, 512, true);
        table_segment_s& s = pool.segments[0];
        s.set_data_word(0, c.start_data);
        s.set_mask_word(0, c.start_mask);
        set_table(s, c.bit_address, c.width, c.value, c.usage);
        EXPECT_EQ(s.data_word(0), c.data);
        EXPECT_EQ(s.mask_word(0), c.mask);
        EXPECT_EQ(s.data_word(1), c.next_data);
        EXPECT_EQ(s.mask_word(1), c.next_mask);
    }
}

TEST(MemoryPools, ReadAndWriteOutsideTheSegmentChangeNothing)
{
    LogCapture log;
    memory_pool_s pool = make_pool("<dsp0>cmd_nrt", pool_unit::word, 0x1F00, 256, true);
    table_segment_s& s = pool.segments[0];
    set_table(s, 0x1F00 * 16 + 3, 4, 0xA, 1);
    EXPECT_EQ(get_table(s, 0x1F00 * 16 + 3, 4), 0xA);
    // Two bits from bit 4 are bits 1 and 2 of the field 0xA (binary 1010), which give 01.
    EXPECT_EQ(get_table(s, 0x1F00 * 16 + 4, 2), 0x1); // 0xA >> 1 & 3
    const std::vector<uint8_t> data = s.data, mask = s.mask;
    // 0x2000 is 0x1F00 + 256, the first word past the segment.
    set_table(s, 0x2000 * 16, 16, 0xFFFF, 1);  // one past the end
    set_table(s, 0x1EFF * 16, 16, 0xFFFF, 1);  // below the base
    EXPECT_EQ(get_table(s, 0x2000 * 16, 16), 0);
    EXPECT_EQ(s.data, data);
    EXPECT_EQ(s.mask, mask);
    // The out-of-range read logs the same line as the two writes, which makes three lines.
    EXPECT_EQ(log.lines, QStringList(3, QStringLiteral("set_table address exceed ")));

    // In a byte pool, bit addresses are byte times 8, so 48 * 8 is one past the last of 48 bytes.
    // The MCU writer's log line ends with "!".
    memory_pool_s mcu = make_pool("<mcu> sysinfo", pool_unit::byte, 0, 48, true);
    set_mcu_table(mcu.segments[0], 48 * 8, 8, 0xFF, 1);
    EXPECT_EQ(log.lines.last(), QStringLiteral("set_table address exceed !"));
    EXPECT_EQ(mcu.segments[0].data, std::vector<uint8_t>(48, 0));
}

TEST(MemoryPools, McuWordIsLittleEndianWithFullMasks)
{
    design_pools_s p;
    table_segment_s& s = p.mcu_sysinfo.segments[0];
    // Byte 34 gets the low byte and byte 35 the high byte, both with a full 0xFF mask. The
    // neighbouring mask bytes keep their reset value 0x01.
    set_mcu_word(s, 34 * 8, 0x1234, 1);
    EXPECT_EQ(s.data[34], 0x34);
    EXPECT_EQ(s.data[35], 0x12);
    EXPECT_EQ(s.mask[34], 0xFF);
    EXPECT_EQ(s.mask[35], 0xFF);
    EXPECT_EQ(s.mask[33], 0x01);
    EXPECT_EQ(s.mask[36], 0x01);
    // The value 7 in 3 bits at bit 5 sets bits 5-7, which gives 0xE0. With usage 0 those mask bits
    // are cleared, and the 0x01 in bit 0 stays.
    set_mcu_table(s, 40 * 8 + 5, 3, 0x7, 0);
    EXPECT_EQ(s.data[40], 0xE0);
    EXPECT_EQ(s.mask[40], 0x01);
}

TEST(MemoryPools, AllocatorsHandOutUntilThePoolIsExhausted)
{
    LogCapture log;
    design_pools_s p;
    memory_pool_s& line = p.dsp[0].line;
    // Lines are handed out one at a time from 0xC500 upward. Running out returns kNoAddress
    // without logging.
    for (uint32_t i = 0; i < 512; ++i)
        ASSERT_EQ(alloc_line(line), 0xC500 + i);
    EXPECT_EQ(alloc_line(line), kNoAddress); // the 513th
    EXPECT_TRUE(log.lines.isEmpty());

    memory_pool_s& rt = p.dsp[1].cmd_rt;
    table_segment_s* seg = nullptr;
    // The out-pointer receives the segment the block came from.
    EXPECT_EQ(alloc_table(rt, 12, &seg), 0x9D00u);
    EXPECT_EQ(seg, &rt.segments[0]);
    // 12 + 500 = 512 fills the pool exactly; the next request of 1 fails and logs once.
    EXPECT_EQ(alloc_table(rt, 500), 0x9D0Cu); // exactly the rest
    EXPECT_EQ(rt.segments[0].next_free, 0x9D00u + 512);
    EXPECT_EQ(alloc_table(rt, 1), kNoAddress);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("dsp table address run out ")});
    EXPECT_EQ(alloc_table(p.dsp[0].cmd_nrt, 257), kNoAddress); // larger than the pool

    // cmd_list's 48 bytes start at 48, so one request of 48 fills it.
    EXPECT_EQ(alloc_mcu_table(p.mcu_cmd_list, 48), 48u);
    EXPECT_EQ(alloc_mcu_table(p.mcu_cmd_list, 1), kNoAddress);
    EXPECT_EQ(log.lines.last(), QStringLiteral("dsp table address run out !"));

    // Resetting rewinds next_free to the base, so allocation starts over at 0x9D00.
    reset_pool(rt);
    EXPECT_EQ(rt.segments[0].next_free, 0x9D00u);
    EXPECT_EQ(alloc_table(rt, 1), 0x9D00u);
}

TEST(MemoryPools, ResetClearsDataAndSetsEveryMaskByteToOne)
{
    design_pools_s p;
    table_segment_s& s = p.dsp[0].param.segments[0];
    // Three words are allocated and the first one is filled. Resetting must rewind to base 0x12,
    // zero the data and put the mask back to 0x0101.
    alloc_table(p.dsp[0].param, 3);
    set_table(s, 0x12 * 16, 16, 0xFFFF, 1);
    reset_pool(p.dsp[0].param);
    EXPECT_EQ(s.next_free, 0x12u);
    EXPECT_EQ(s.data_word(0), 0);
    EXPECT_EQ(s.mask_word(0), 0x0101); // an untouched mask word compares only bit 0 of each byte
}

TEST(MemoryPools, PoolDumpShowsHandedOutUnits)
{
    design_pools_s p;
    // An empty pool dumps a separator and one line: name, segment, base to base + size - 1 (0x1D00
    // + 512 - 1 = 0x1EFF), and next_free after the @.
    EXPECT_EQ(pool_dump(p.dsp[0].cmd_rt),
              (QStringList{"--------------------------------", "<dsp0>cmd_rt 0 : 1D00-1EFF @1D00"}));
    EXPECT_EQ(pool_dump(p.cline), (QStringList{"--------------------------------", "cline 0 : 0100-02FF @0100"}));

    alloc_table(p.dsp[0].cmd_rt, 2);
    // 0xAB in 8 bits at bit 4 of word 0x1D01 gives 0x0AB0; the mask becomes 0x0101 | 0x0FF0 =
    // 0x0FF1.
    set_table(p.dsp[0].cmd_rt.segments[0], 0x1D01 * 16 + 4, 8, 0xAB, 1);
    EXPECT_EQ(pool_dump(p.dsp[0].cmd_rt), (QStringList{
                                              "--------------------------------",
                                              "<dsp0>cmd_rt 0 : 1D00-1EFF @1D02",
                                              "<dsp0>cmd_rt 0 : 1D00=0000 #0101",
                                              "<dsp0>cmd_rt 0 : 1D01=0AB0 #0FF1",
                                          }));

    // The byte-unit MCU pool is dumped as byte pairs. Usage 0 at byte 98 clears that byte's mask
    // to 0x00 while byte 99 keeps 0x01, which reads as #0100. The range is 96 to 96 + 1952 - 1,
    // shown as 0060-07FF.
    alloc_mcu_table(p.mcu_param, 3);
    set_mcu_word(p.mcu_param.segments[0], 96 * 8, 0xBEEF, 1);
    set_mcu_table(p.mcu_param.segments[0], 98 * 8, 8, 0x5A, 0);
    EXPECT_EQ(pool_dump(p.mcu_param), (QStringList{
                                          "--------------------------------",
                                          "<mcu> param 0 : 0060-07FF @0063",
                                          "<mcu> param 0 : 0060=BEEF #FFFF",
                                          "<mcu> param 0 : 0062=005A #0100",
                                      }));
    // The DSP dump starts with its header line, and cline's dump follows at index 2, after a
    // separator line.
    const QStringList dsp = dsp_table_dump(p);
    EXPECT_EQ(dsp.first(), QStringLiteral("======= show dsp table ========="));
    EXPECT_EQ(dsp[2], QStringLiteral("cline 0 : 0100-02FF @0100"));
    EXPECT_EQ(dsp.count(QStringLiteral("--------------------------------")), 9);
    const QStringList mcu = mcu_table_dump(p);
    EXPECT_EQ(mcu.first(), QStringLiteral("======= show mcu table ========="));
    EXPECT_EQ(mcu[2], QStringLiteral("<mcu> sysinfo 0 : 0000-002F @0000"));
    EXPECT_EQ(mcu.last(), QStringLiteral("<mcu> display 0 : 0800-09FF @0800"));
}

TEST(MemoryPools, HashTablesKeepAddressOrderAndCreationOrder)
{
    address_hash_tables_s h;
    // Word 305 is added before word 205 yet is listed after it. 305 and 205 share bucket 5, and
    // 134 and 34 share bucket 34, so a bucket holds entries whose word addresses are equal modulo
    // the bucket count.
    h.add_dsp_entry(305 * 16 + 0, 16, 7, 1, 0);
    // The value 0x1F is cut to the field's 4 bits (0xF) and shifted by 4, which gives value bits
    // 0x00F0 and mask 0x00F0.
    h.add_dsp_entry(205 * 16 + 4, 4, 0, 0, 0x1F);  // constant: value cut to its field
    h.add_dsp_entry(205 * 16 + 0, 1, 9, 1, 0);     // same word: after the first entry of 205
    h.add_mcu_entry(134, 12, -1.0f);
    h.add_mcu_entry(34, 3, 0.5f);
    // Within a DSP bucket, entries run in word-address order, and entries of the same word run in
    // creation order.
    const auto& b5 = h.dsp[5];
    ASSERT_EQ(b5.size(), 3u);
    auto it = b5.begin();
    EXPECT_EQ(it->address, 205u);
    EXPECT_EQ(it->shift, 4);
    EXPECT_EQ(it->mask, 0x00F0);
    EXPECT_EQ(it->value_bits, 0x00F0);
    EXPECT_EQ((++it)->row, 9);
    EXPECT_EQ((++it)->address, 305u);
    EXPECT_EQ(h.dsp_entry_count(), 3);
    EXPECT_EQ(h.mcu[34].size(), 2u);
    EXPECT_EQ(h.mcu[34].front().row, 12); // appended in creation order

    // Addresses are dumped as hex word numbers: 205 is 00CD, 305 is 0131, 134 is 0086 and 34 is
    // 0022.
    EXPECT_EQ(hash_table_dump(h), (QStringList{
                                      "====== DSP HASH TABLE ======",
                                      "dsp_hash_table[5]",
                                      "    addr=00CD  index=0:0:00F0:04:00F0",
                                      "    addr=00CD  index=9:-1:0001:00:0000",
                                      "    addr=0131  index=7:-1:FFFF:00:0000",
                                      "====== MCU HASH TABLE ======",
                                      "mcu_hash_table[34]",
                                      "    addr=0086  index=12",
                                      "    addr=0022  index=3",
                                  }));
    // Clearing empties both the DSP and the MCU tables.
    h.clear();
    EXPECT_EQ(h.dsp_entry_count() + h.mcu_entry_count(), 0);
}
