// Byte layouts of the single sections and the checks their readers make.
#include "controls/control_registry.h"
#include "core/doc/doc_param_section.h"
#include "doc_test_support.h"

namespace {

// Runs a section reader over the bytes and records a test failure if the read succeeds. It returns
// the error the DocReader holds either way, so the caller can check its text and section.
template <typename ReadFn>
doc_error_s section_error(const QByteArray& bytes, ReadFn read)
{
    DocReader in(bytes);
    EXPECT_FALSE(read(in));
    return in.error();
}

} // namespace

TEST(ParameterSection, RowFieldsInTheirOrder)
{
    parameterlist r;
    // Each field gets a distinct value so its place in the written row can be seen. For example,
    // 0x00010002 is written little-endian as 02000100, and -1 as ffffffff.
    r.module_id = 0x00010002;
    r.ttl_in_flags = 3;
    r.ttl_in_channel = 5;
    r.ttl_out_flags = 1;
    r.control_kind = 1;
    r.value = 1.0f;
    r.max_value = 10.0f;
    r.min_value = -10.0f;
    r.dsp_address = 0x1234;
    r.dsp_bit = -1;
    r.output_target = 0;
    r.digits = 2;
    r.scale_mode = 1;
    r.conversion_copy = -1;
    r.conversion = -1;
    r.name = "Gain";
    // The spare text is not written: the display text field goes out as a zero length only and
    // reads back empty.
    r.spare_text = "never stored";
    r.colour = 0x00FF0000;
    r.level_link = 3;
    r.level_channel = -1;
    r.eq_band = -1;
    r.third_party_order = 7; // kept in the 3rd Party section, not with the row
    QByteArray out;
    // The table is a 4-byte row count followed by each row; the DSP index written here is 0.
    write_parameter_table(out, {r});
    EXPECT_EQ(out, hex("01000000"
                       "02000100 00000000"       // module id, DSP index
                       "03 05 01 00 00 00"       // TTL in flags, channel; TTL out; analog
                       "01000000"                // control kind
                       "0000803f 00002041 000020c1" // value, max, min
                       "00000000 34120000 ffffffff 00000000 00000000" // MCU, DSP address, bit, target, MCU bit
                       "00000000 02000000 01000000 ffffffff ffffffff" // reserved, digits, scale, conversions
                       "04000000 4761696e"       // name
                       "0000ff00 00000000"       // colour, reserved
                       "00000000"                // display text (empty: length only)
                       "03000000 ffffffff ffffffff 00000000")); // level link, channel, EQ band, reference
    // The row is kParamRowFixedBytes plus the 4 name bytes, and the table adds its 4-byte count.
    // Here only the name's text varies in length.
    EXPECT_EQ(out.size(), 4 + kParamRowFixedBytes + 4);

    std::vector<parameterlist> back;
    DocReader in(out);
    ASSERT_TRUE(read_parameter_table(in, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, QByteArray("Gain"));
    EXPECT_TRUE(back[0].spare_text.isEmpty());
    // The 3rd Party fields are not part of the row, so a read sets both to -1 until the 3rd Party
    // section fills them.
    EXPECT_EQ(back[0].third_party_order, -1);
    EXPECT_EQ(back[0].third_party_row, -1);
    {
        // A row read back names no control: the controls layer has none for it.
        DesignContext rows;
        // The registry is made over the context before the rows are loaded. With the read-back
        // rows in place, it still returns no control for row 0.
        ControlRegistry controls(rows);
        rows.reset_rows(back);
        EXPECT_EQ(controls.main_control(0), nullptr);
    }
    // The three zero bytes written after the TTL fields read back as analog flags 0, and the
    // negative minimum keeps its sign.
    EXPECT_EQ(back[0].analog_flags, 0);
    EXPECT_EQ(back[0].min_value, -10.0f);
}

TEST(ParameterSection, EmptyTableIsFourZeroBytes)
{
    QByteArray out;
    write_parameter_table(out, {});
    EXPECT_EQ(out, hex("00000000"));
}

TEST(ParameterSection, ConsecutiveRowsOfOneModuleShareOneLookup)
{
    // Rows 0 and 1 name the same module one after the other and share one lookup. Row 3 names that
    // module again after row 2, so it gets a fresh lookup. That gives the three expected calls.
    std::vector<parameterlist> rows = {make_row(0x10000, "a"), make_row(0x10000, "b"), make_row(0x20000, "c"),
                                       make_row(0x10000, "d")};
    rows[2].dsp_index = 0;
    std::vector<std::pair<int32_t, int32_t>> lookups;
    // The pointer is only a marker that the test compares with the rows' module fields.
    auto* const found = reinterpret_cast<dsp_node_s*>(0x1000);
    relink_parameter_rows(rows, [&](int32_t dsp, int32_t id) {
        lookups.emplace_back(dsp, id);
        // Only id 0x10000 is found. Row 2's lookup returns null, and a failed lookup leaves that
        // row's module null.
        return id == 0x10000 ? found : nullptr;
    });
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0x10000}, {0, 0x20000}, {0, 0x10000}};
    EXPECT_EQ(lookups, expected);
    EXPECT_EQ(rows[0].module, found);
    EXPECT_EQ(rows[1].module, found);
    EXPECT_EQ(rows[2].module, nullptr);
    EXPECT_EQ(rows[3].module, found);
}

TEST(ThirdPartySection, PairsForSelectableRowsOnly)
{
    std::vector<parameterlist> rows(4);
    rows[0].dsp_address = 0x100; // selectable (DSP)
    rows[0].output_target = 0;
    rows[0].third_party_order = 1;
    rows[1].dsp_address = 0x101; // both addresses: listed, not selectable
    rows[1].mcu_address = 0x20;
    rows[1].output_target = 0;
    rows[2].mcu_address = 0x20;  // selectable (MCU)
    rows[2].output_target = 1;
    rows[2].third_party_order = 0;
    rows[3].dsp_address = 0x102; // sent nowhere: listed, not selectable
    rows[3].output_target = -1;
    // After a compiled flag byte, the section holds the stored byte, the address count and a
    // two-byte check code (0xBEEF as efbe). Then comes one selected byte and one 4-byte order for
    // each selectable row, in row order: row 0's order 1, then row 2's order 0.
    third_party_state_s st;
    st.stored = 1;
    st.address_count = 2;
    st.check_code = 0xBEEF;
    st.selected = {1, 1};
    QByteArray out;
    write_third_party_section(out, true, st, rows);
    EXPECT_EQ(out, hex("01 01 02000000 efbe  01 01000000  01 00000000"));

    QByteArray not_compiled;
    // With the compiled flag false, only that flag byte is written and nothing of the state.
    write_third_party_section(not_compiled, false, st, rows);
    EXPECT_EQ(not_compiled, hex("00"));

    third_party_state_s back;
    DocReader in(out);
    // The orders are set to 5 first, so the read must set every row's order itself: selectable
    // rows get their stored order back and the others get -1.
    for (auto& r : rows) r.third_party_order = 5;
    ASSERT_TRUE(read_third_party_section(in, true, back, rows));
    EXPECT_EQ(back, st);
    // Row 0 reads back third_party_row 1 and row 2 reads back 3. The rows that are not selectable
    // get -1.
    EXPECT_EQ(rows[0].third_party_row, 1);
    EXPECT_EQ(rows[0].third_party_order, 1);
    EXPECT_EQ(rows[1].third_party_row, -1);
    EXPECT_EQ(rows[1].third_party_order, -1);
    EXPECT_EQ(rows[2].third_party_row, 3);
    EXPECT_EQ(rows[2].third_party_order, 0);
    EXPECT_EQ(rows[3].third_party_row, -1);
}

TEST(DspSection, EmptyDesignIsThirteenBytes)
{
    QByteArray out;
    write_dsp_section(out, dsp_section_s{});
    // An uncompiled section holds a module count, a wire count, the compiled byte 0 and the edit
    // mode, which is 1 by default.
    EXPECT_EQ(out, hex("00000000 00000000 00 01000000"));
}

TEST(DspSection, CompiledEmptyTables)
{
    // With the compiled flag set, the compiled tables are written between the flag and the edit
    // mode, and the edit mode still closes the section. An empty hash holds only its ffffffff end
    // mark.
    dsp_section_s s;
    s.compiled = 1;
    s.edit_mode = kEditModeWire;
    QByteArray out;
    write_dsp_section(out, s);
    QByteArray expected = hex("00000000 00000000 01"
                              "00000000 00000000 00000000 00000000" // usage DSP0, DSP1
                              "ffffffff"                            // DSP hash: end mark only
                              "ffffffff");                          // MCU hash: end mark only
    expected += QByteArray(16 * 4, '\0');                           // compiler items
    expected += hex("0000");                                        // TTL-input block
    expected += hex("00c50000 001d0000 0000 0101 001f0000 0000 0101 12000000 0000 0101");
    expected += hex("00450000 009d0000 0000 0101 009f0000 0000 0101 12800000 0000 0101");
    expected += hex("00000000 00 01  30000000 00 01  60000000 00 01  00080000 00 01");
    expected += hex("02000000");
    EXPECT_EQ(out, expected);
}

TEST(DspSection, RecordsReadBackWithTheirFlagsCleared)
{
    design_document_s d = sample_document();
    // The wire state, the queued-display flag and the spare field are written as set, but the
    // reader clears them. Setting them back on the read copy must make it equal the original,
    // which shows no other field is lost.
    d.dsp.wires[0].state = 1;
    d.dsp.tables.dsp_hash[5][0].display_queued = 1;
    d.dsp.tables.mcu_hash[34][0].spare = 1;
    QByteArray out;
    write_dsp_section(out, d.dsp);
    // The wire record is 56 bytes with the state byte at 48.
    const qsizetype wires_at = out.indexOf(hex("01000300 00000000 00000000 01000000"));
    ASSERT_GT(wires_at, 0);
    EXPECT_EQ(static_cast<uint8_t>(out[wires_at + 48]), 1);
    EXPECT_EQ(out.mid(wires_at + 52, 4), hex("01c50000"));

    dsp_section_s back;
    DocReader in(out);
    ASSERT_TRUE(read_dsp_section(in, back));
    // The reader must consume the whole section and leave no bytes behind.
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(back.wires[0].state, 0);
    EXPECT_EQ(back.tables.dsp_hash[5][0].display_queued, 0);
    EXPECT_EQ(back.tables.mcu_hash[34][0].spare, 0);
    back.wires[0].state = 1;
    back.tables.dsp_hash[5][0].display_queued = 1;
    back.tables.mcu_hash[34][0].spare = 1;
    EXPECT_EQ(back, d.dsp);
    // A pool filled to its end stores one unit more than its size.
    EXPECT_EQ(back.tables.dsp_pools[1][2].data.size(), 8193u);
}

TEST(DspSection, ReaderChecks)
{
    // Each case builds a section that the writer puts out but the reader must refuse, with a
    // message that contains the given fragment.
    const auto read = [](DocReader& in) {
        dsp_section_s s;
        return read_dsp_section(in, s);
    };
    dsp_section_s base;
    // A single module with id 0x10000 is the only module any wire may name.
    base.modules = {{0x10000, "Mixer", 4, 0, 0, {}}};
    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
        const char* text_part;
    };
    const Case cases[] = {
        {"wire_to_missing_module",
         [&] {
             dsp_section_s s = base;
             dsp_wire_record_s w;
             w.destination_id = 0x10000;
             // The source id names no module held in the section.
             w.source_id = 0x20000;
             s.wires = {w};
             QByteArray b;
             write_dsp_section(b, s);
             return b;
         },
         "does not hold"},
        {"wire_pin_64",
         [&] {
             dsp_section_s s = base;
             dsp_wire_record_s w;
             w.destination_id = w.source_id = 0x10000;
             // Input pin 64 is one past the highest allowed pin, 63.
             w.destination_input = 64;
             s.wires = {w};
             QByteArray b;
             write_dsp_section(b, s);
             return b;
         },
         "at most 63"},
        {"element_name_over_256",
         [&] {
             dsp_section_s s = base;
             // A 257-byte element name is one byte over the 256 limit.
             s.modules[0].elements = {{0, QByteArray(257, 'e')}};
             QByteArray b;
             write_dsp_section(b, s);
             return b;
         },
         "at most 256"},
        {"compiled_flag_2",
         [&] {
             QByteArray b;
             write_dsp_section(b, base);
             // An uncompiled section ends with the compiled byte and the 4-byte edit mode, so size
             // - 5 is the compiled byte. The reader refuses the value 2 there.
             b[b.size() - 5] = 2;
             return b;
         },
         "compiled flag 2"},
        {"hash_bucket_100",
         [&] {
             dsp_section_s s = base;
             s.compiled = 1;
             s.tables.dsp_hash[0] = {{100, 0, 0, 0, 1, 0, 0, 0}};
             QByteArray b;
             write_dsp_section(b, s);
             // The run found holds bucket 0's single entry. Its first byte is rewritten to 100,
             // which the reader reports as bucket number 100.
             const qsizetype at = b.indexOf(hex("00000000 01000000 6400"));
             b[at] = 100;
             return b;
         },
         "bucket number 100"},
        {"hash_entry_in_wrong_bucket",
         [&] {
             dsp_section_s s = base;
             s.compiled = 1;
             // The entry is stored in MCU bucket 3, and the reader refuses it as not belonging to
             // that bucket.
             s.tables.mcu_hash[3] = {{104, 0, 0, -1.0f}};
             QByteArray b;
             write_dsp_section(b, s);
             return b;
         },
         "does not belong to bucket 3"},
        {"pool_next_free_past_its_end",
         [&] {
             dsp_section_s s = base;
             s.compiled = 1;
             // The next free place of DSP 0's second pool is set 257 units past 0x1F00, which the
             // reader finds outside the pool.
             s.tables.dsp_pools[0][1].next_free = 0x1F00 + 257;
             QByteArray b;
             write_dsp_section(b, s);
             return b;
         },
         "lies outside the pool"},
        {"line_pool_below_base",
         [&] {
             dsp_section_s s = base;
             s.compiled = 1;
             // DSP 1's line-pool next free is set to 0x44FF, and the message tags the refusal with
             // <dsp1>.
             s.tables.line_next_free[1] = 0x44FF;
             QByteArray b;
             write_dsp_section(b, s);
             return b;
         },
         "<dsp1>line pool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc_error_s e = section_error(c.bytes(), read);
        EXPECT_TRUE(e.text.contains(QLatin1String(c.text_part))) << e.text.toStdString();
    }
}

TEST(PanelSections, PictureListHoldsTheExtraPaths)
{
    QByteArray out;
    // A picture list is a count followed by each path as a 4-byte length and its bytes, with no
    // terminator. No pictures gives the zero count only.
    write_picture_list(out, {});
    EXPECT_EQ(out, hex("00000000"));
    out.clear();
    write_picture_list(out, {"/p/a.bmp"});
    EXPECT_EQ(out, hex("01000000 08000000 2f702f612e626d70"));
}

TEST(PanelSections, ControlRecordsByKind)
{
    // Each control record starts with kind, top, left, row and module id as little-endian 32-bit
    // values, followed by bytes that depend on the kind. Check buttons and graph buttons add none.
    // Reading each record back must consume exactly that record and give an equal one.
    struct Case {
        int32_t kind;
        const char* data; // kind-specific bytes after the 20-byte head
    };
    const Case cases[] = {
        {kind_knob, "01000000 00002041 000020c1 01000000"},
        {kind_check_button, ""},
        {kind_fader, "0000c040 000070c2 02000000 02000000"},
        {kind_level_meter, "01000000"},
        {kind_lamp, "02000000"},
        {kind_eq_graph_button, "05000000"},
        {kind_combo_box, "03000000 03000000 4f6666 00000000 02000000 4f6e 0000803f 04000000 4175746f 00002040"},
        {kind_graph_button, ""},
        {kind_selector, "01000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const control_record_s rec = make_control(c.kind, 2);
        QByteArray out;
        write_control_record(out, rec);
        QByteArray head;
        for (int32_t v : {rec.kind, rec.top, rec.left, rec.row, rec.module_id}) platform::put_i32le(head, v);
        EXPECT_EQ(out, head + hex(c.data));
        control_record_s back;
        DocReader in(out);
        ASSERT_TRUE(read_control_record(in, back));
        EXPECT_TRUE(in.at_end());
        EXPECT_EQ(back, rec);
    }
}

TEST(PanelSections, EmptyMonitorIsFourZeroInts)
{
    QByteArray out;
    // The Monitor section opens with counts of controls, pictures, labels and levels, so an empty
    // one is four zero counts.
    write_monitor_section(out, {});
    EXPECT_EQ(out, QByteArray(16, '\0'));
}

TEST(PanelSections, LabelAndGroupButtonLayouts)
{
    // Each level is written as two blocks. The first lists its group buttons, each with its window
    // and that window's pictures and labels. The second repeats the button count and then gives
    // each button's members.
    monitor_section_s s;
    s.labels = {make_label("Hi")};
    group_button_record_s g;
    g.top = 1;
    g.left = 2;
    g.width = 57;
    g.height = kGroupButtonHeight;
    g.caption = "G";
    g.group_number = 1;
    g.member_number = 1;
    g.window_number = 9;
    g.colour = 0x123456;
    g.window_left = 5;
    g.window_top = 6;
    g.window_width = 70;
    g.window_height = 80;
    g.down = 1;
    g.members = {{0, 1, 1, 9, make_control(kind_check_button, 0)}};
    s.levels = {{g}};
    QByteArray out;
    write_monitor_section(out, s);
    EXPECT_EQ(out, hex("00000000 00000000"     // no controls, no pictures
                       "01000000"              // one label
                       "03000000 04000000 50000000 14000000 02000000 4869 05000000 417269616c"
                       "ffffff00 01000000 ffffff00 ff000000 02000000 03000000"
                       "04000000 03000000 54000000 17000000"
                       "01000000"              // one level
                       "01000000"              // first block: one group button
                       "01000000 02000000 39000000 1e000000 01000000 47"
                       "00000000 01000000 01000000 09000000"   // level, group, member, window
                       "ffffffff ffffffff ffffffff ffffffff"   // parent: on the Monitor window
                       "56341200 05000000 06000000 46000000 50000000 01000000"
                       "00000000 00000000"     // its window's pictures and labels
                       "01000000"              // second block: one group button
                       "01000000"              // one member
                       "00000000 01000000 01000000 09000000"
                       "02000000 14000000 07000000 00000000 02000100"));
    monitor_section_s back;
    DocReader in(out);
    // The number passed bounds the member rows (see the "row 4 of 4" case below), and the member's
    // row 0 fits under 1.
    ASSERT_TRUE(read_monitor_section(in, 1, back));
    EXPECT_EQ(back, s);
}

TEST(PanelSections, LabelEditsAreKeptAsLabelsAndUnknownKindsAreNotWritten)
{
    // The label a label edit stands for: its box, its text, the look of a new label.
    const auto label_of_edit = [](int32_t top, int32_t left, int32_t width, int32_t height, const char* text) {
        label_record_s l;
        l.top = top;
        l.left = left;
        l.width = width;
        l.height = height;
        l.text = text;
        l.brush_colour = 0xFFFFFF;
        l.pen_colour = 0;
        l.font_colour = 0;
        l.pen_width = 0;
        l.frame_style = 1;
        l.font_style = 1;
        l.rect_left = left;
        l.rect_top = top;
        l.rect_right = left + width;
        l.rect_bottom = top + height;
        return l;
    };

    // A label edit held as a member is written as a label of its group window, and only the
    // records written are counted.
    monitor_section_s s;
    // A label edit carries its width in row and its height in module id. When written, it becomes
    // a label appended after the group window's own labels, and no kind 9 record appears.
    control_record_s edit = make_control(kind_label_edit, 0);
    edit.top = 7;
    edit.left = 8;
    edit.row = 60;       // width
    edit.module_id = 18; // height
    edit.text = "note";
    group_button_record_s g = group_button_as_made(1);
    g.labels = {make_label("Own")};
    g.members = {{0, 0, 0, 1, edit}, {0, 0, 0, 1, make_control(kind_lamp, 0)}};
    s.levels = {{g}};
    // The kind 4 record is not written, so only the knob comes back as a Monitor control.
    s.controls = {make_control(4, 0), make_control(kind_knob, 0)};
    QByteArray out;
    write_monitor_section(out, s);
    EXPECT_EQ(out.indexOf(hex("09000000 07000000 08000000")), -1) << "no kind 9 record";
    monitor_section_s back;
    DocReader in(out);
    ASSERT_TRUE(read_monitor_section(in, 1, back));
    ASSERT_EQ(back.controls.size(), 1u);
    EXPECT_EQ(back.controls[0].kind, kind_knob);
    ASSERT_EQ(back.levels.at(0).at(0).members.size(), 1u); // the count matches what was written
    EXPECT_EQ(back.levels[0][0].members[0].control.kind, kind_lamp);
    EXPECT_EQ(back.levels[0][0].labels, (std::vector<label_record_s>{make_label("Own"), label_of_edit(7, 8, 60, 18, "note")}));

    // A label edit member written by someone else is read as the label of the group window it
    // names, and saved again as that label; a record of an unknown kind is skipped with nothing
    // after its head.
    group_button_record_s first = group_button_as_made(3);
    group_button_record_s second = group_button_as_made(4, 1, 2);
    monitor_section_s two;
    two.levels = {{first, second}};
    QByteArray b;
    write_monitor_section(b, two);
    // The two trailing zero member counts are replaced by a count of 2 for the first button, two
    // hand-made members and a zero count for the second button.
    b.chop(8); // the member counts 0 and 0
    b += hex("02000000");
    // A kind 9 member of window 4: top 1, left 2, 40 by 20, text "note".
    b += hex("00000000 00000000 00000000 04000000 09000000 01000000 02000000 28000000 14000000 04000000 6e6f7465");
    // A kind 7 member of window 3 that has only its head.
    b += hex("00000000 00000000 00000000 03000000 07000000 01000000 02000000 00000000 00000000");
    b += hex("00000000");
    monitor_section_s read_foreign;
    DocReader in2(b);
    ASSERT_TRUE(read_monitor_section(in2, 1, read_foreign)) << in2.error().message().toStdString();
    EXPECT_TRUE(in2.at_end());
    const auto& level = read_foreign.levels.at(0);
    EXPECT_TRUE(level.at(0).members.empty());
    EXPECT_TRUE(level.at(1).members.empty());
    EXPECT_TRUE(level.at(0).labels.empty());
    // The label goes to the second button, the window the member names, even though the first
    // button listed the member.
    EXPECT_EQ(level.at(1).labels, std::vector<label_record_s>{label_of_edit(1, 2, 40, 20, "note")});
    QByteArray again;
    // Saving and reading again must give the same section, so the label edit stays a label on
    // later saves.
    write_monitor_section(again, read_foreign);
    monitor_section_s read_again;
    DocReader in3(again);
    ASSERT_TRUE(read_monitor_section(in3, 1, read_again));
    EXPECT_EQ(read_again, read_foreign);

    // On the Monitor window a label edit is a label of the Monitor window.
    QByteArray m = hex("01000000 09000000 05000000 06000000 1e000000 0a000000 02000000 4869"
                       "00000000 00000000 00000000");
    monitor_section_s monitor;
    DocReader in4(m);
    ASSERT_TRUE(read_monitor_section(in4, 1, monitor)) << in4.error().message().toStdString();
    EXPECT_TRUE(monitor.controls.empty());
    EXPECT_EQ(monitor.labels, std::vector<label_record_s>{label_of_edit(5, 6, 30, 10, "Hi")});
}

TEST(PanelSections, GroupWindowChecks)
{
    const auto read = [](DocReader& in) {
        monitor_section_s s;
        // Reading with 4 rows means a member row of 4 is refused.
        return read_monitor_section(in, 4, s);
    };
    struct Case {
        const char* name;
        std::function<void(monitor_section_s&)> damage;
        const char* text_part;
    };
    const Case cases[] = {
        {"member_of_missing_window", [](monitor_section_s& s) { s.levels[0][0].members[0].window_number = 77; },
         "group window 77 of level 0"},
        {"member_on_other_level", [](monitor_section_s& s) { s.levels[1][0].members[0].level = 0; },
         "which does not exist"},
        {"parent_window_missing", [](monitor_section_s& s) { s.levels[1][0].parent_window_number = 5; },
         "parent window 5"},
        {"button_on_wrong_level", [](monitor_section_s& s) { s.levels[1][0].level = 3; }, "says level 3"},
        {"member_row_out_of_range", [](monitor_section_s& s) { s.levels[0][1].members[0].control.row = 4; },
         "row 4 of 4"},
    };
    // Each case damages one field of the sample's Monitor window and writes it normally. The
    // reader must then refuse it in the group windows section.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor_section_s s = sample_document().monitor;
        c.damage(s);
        QByteArray b;
        write_monitor_section(b, s);
        const doc_error_s e = section_error(b, read);
        EXPECT_EQ(e.section, QStringLiteral("group windows"));
        EXPECT_TRUE(e.text.contains(QLatin1String(c.text_part))) << e.text.toStdString();
    }
    // The second block repeats the first block's count.
    monitor_section_s s = sample_document().monitor;
    QByteArray b;
    write_monitor_section(b, s);
    // Level 0's second block: two buttons, the first with two members of window 1.
    const QByteArray second_count = hex("02000000 02000000 00000000 01000000 01000000 01000000");
    const qsizetype at = b.indexOf(second_count);
    ASSERT_GT(at, 0);
    // The second block's count is raised from 2 to 3, while the first block listed 2.
    b[at] = 3;
    const doc_error_s e = section_error(b, read);
    EXPECT_TRUE(e.text.contains(QStringLiteral("counts 2 group buttons, then 3"))) << e.text.toStdString();
}

TEST(PanelSections, AtMostSoManyGroupButtons)
{
    const auto read = [](DocReader& in) {
        monitor_section_s s;
        return read_monitor_section(in, 0, s);
    };
    monitor_section_s s;
    s.levels.resize(1);
    // This puts one more than kMaxGroupButtons on a single level. The second and third arguments
    // are 1 + i / kMaxRowButtons and 1 + i % kMaxRowButtons, so the buttons are spread out as they
    // would be when made.
    for (int32_t i = 0; i < kMaxGroupButtons + 1; ++i)
        s.levels[0].push_back(group_button_as_made(i + 1, 1 + i / kMaxRowButtons, 1 + i % kMaxRowButtons));
    QByteArray bytes;
    write_monitor_section(bytes, s);
    const doc_error_s e = section_error(bytes, read);
    EXPECT_EQ(e.section, QStringLiteral("group windows"));
    EXPECT_TRUE(e.text.contains(QStringLiteral("more than 4096 group buttons"))) << e.text.toStdString();
    // Dropping the last button leaves exactly the limit, and the whole level must then be read
    // back.
    s.levels[0].pop_back();
    bytes.clear();
    write_monitor_section(bytes, s);
    DocReader in(bytes);
    monitor_section_s back;
    EXPECT_TRUE(read_monitor_section(in, 0, back)) << in.error().message().toStdString();
    EXPECT_EQ(back.levels[0].size(), size_t(kMaxGroupButtons));
}
