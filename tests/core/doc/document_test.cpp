// The document container and its sections: exact bytes, round trips of every record kind,
// and the refusal of damaged files.
#include "core/doc/doc_param_section.h"
#include "doc_test_support.h"

#include <functional>

namespace {

QByteArray write_read_write(const QByteArray& first, design_document_s* read_back = nullptr)
{
    design_document_s doc;
    doc_error_s error;
    EXPECT_TRUE(read_design_document(first, doc, error)) << error.message().toStdString();
    if (read_back) *read_back = doc;
    return write_design_document(doc);
}

doc_error_s read_error(const QByteArray& bytes)
{
    design_document_s doc;
    doc_error_s error;
    EXPECT_FALSE(read_design_document(bytes, doc, error));
    return error;
}

// Offset of each section in the sample document.
struct section_offsets {
    qsizetype dsp, params, third_party, monitor, box, end;
};
section_offsets offsets_of(const design_document_s& d)
{
    QByteArray b;
    section_offsets o{};
    b.resize(kDocumentHeaderBytes);
    write_picture_list(b, d.pictures);
    o.dsp = b.size();
    write_dsp_section(b, d.dsp);
    o.params = b.size();
    write_parameter_table(b, d.params);
    o.third_party = b.size();
    write_third_party_section(b, d.dsp.compiled, d.third_party, d.params);
    o.monitor = b.size();
    monitor_section_s no_levels = d.monitor;
    no_levels.levels.clear();
    QByteArray m;
    write_monitor_section(m, no_levels);
    o.box = o.monitor + m.size() - 4;
    write_monitor_section(b, d.monitor);
    o.end = b.size();
    return o;
}

void put_i32_at(QByteArray& b, qsizetype at, int32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

} // namespace

TEST(DesignDocument, EmptyDesignIsHeaderAndEmptySections)
{
    design_document_s empty;
    EXPECT_EQ(write_design_document(empty), empty_document_bytes());
    design_document_s back;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(empty_document_bytes(), back, error));
    EXPECT_TRUE(back.params.empty());
    EXPECT_TRUE(back.dsp.modules.empty());
    EXPECT_EQ(back.dsp.compiled, 0);
    EXPECT_EQ(back.dsp.edit_mode, kEditModeEdit);
    EXPECT_EQ(back.monitor, monitor_section_s{});
}

TEST(DesignDocument, HeaderCarriesTheSampleRate)
{
    design_document_s d;
    d.sample_rate_code = kSampleRate96k;
    EXPECT_EQ(write_design_document(d).left(kDocumentHeaderBytes), hex("12000000 0100 78563412"));
}

TEST(DesignDocument, EveryRecordKindSurvivesWriteReadWrite)
{
    const design_document_s sample = sample_document();
    const QByteArray first = write_design_document(sample);
    design_document_s back;
    const QByteArray second = write_read_write(first, &back);
    EXPECT_EQ(first, second);
    EXPECT_EQ(back.dsp, sample.dsp);
    EXPECT_EQ(back.monitor, sample.monitor);
    EXPECT_EQ(back.third_party, sample.third_party);
    EXPECT_EQ(back.pictures, sample.pictures);
    ASSERT_EQ(back.params.size(), sample.params.size());
    EXPECT_EQ(back.params[3].display_text, QByteArray(300, 'x'));
    // The refill before the section: selectable rows get their grid row and their order.
    EXPECT_EQ(back.params[0].third_party_row, 1);
    EXPECT_EQ(back.params[0].third_party_order, 1);
    EXPECT_EQ(back.params[1].third_party_row, -1);
    EXPECT_EQ(back.params[2].third_party_row, 3);
    EXPECT_EQ(back.params[2].third_party_order, 0);
    EXPECT_EQ(back.params[3].third_party_row, -1);
}

TEST(DesignDocument, TrailingBytesAreIgnored)
{
    QByteArray bytes = write_design_document(sample_document());
    const QByteArray clean = bytes;
    bytes.append("stale tail of a longer earlier content");
    EXPECT_EQ(write_read_write(bytes), clean);
}

TEST(DesignDocument, HeaderRefusalsUseTheFormatTexts)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        doc_error_kind kind;
        QString message;
    };
    QByteArray v17 = empty_document_bytes();
    v17[0] = 17;
    QByteArray bad_magic = empty_document_bytes();
    bad_magic[6] = 0x79;
    QByteArray bad_rate = empty_document_bytes();
    bad_rate[4] = 2;
    const Case cases[] = {
        {"version_17", v17, doc_error_kind::version, QStringLiteral("File version:17 is not match.")},
        {"negative_version", hex("ffffffff 0000 78563412"), doc_error_kind::version,
         QStringLiteral("File version:-1 is not match.")},
        {"bad_magic", bad_magic, doc_error_kind::magic, QStringLiteral("Not Supported format.")},
        {"bad_sample_rate", bad_rate, doc_error_kind::sample_rate, QStringLiteral("Error sample rate value.")},
        {"empty_file", QByteArray(), doc_error_kind::damaged, {}},
        {"truncated_header", hex("12000000 0000 7856"), doc_error_kind::damaged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc_error_s e = read_error(c.bytes);
        EXPECT_EQ(e.kind, c.kind);
        if (!c.message.isEmpty()) { EXPECT_EQ(e.message(), c.message); }
    }
}

TEST(DesignDocument, EveryTruncationIsRefused)
{
    const QByteArray full = write_design_document(sample_document());
    for (qsizetype n = 0; n < full.size(); n += (n < 400 ? 1 : 97)) {
        design_document_s doc;
        doc_error_s error;
        ASSERT_FALSE(read_design_document(full.left(n), doc, error)) << "length " << n;
        EXPECT_EQ(error.kind, doc_error_kind::damaged);
        EXPECT_LE(error.offset, n);
        EXPECT_FALSE(error.section.isEmpty());
    }
}

TEST(DesignDocument, DamagedSectionsNameTheProblem)
{
    const design_document_s sample = sample_document();
    const QByteArray good = write_design_document(sample);
    const section_offsets o = offsets_of(sample);
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        const char* section;
        const char* text_part;
    };
    const Case cases[] = {
        {"negative_picture_count", [](QByteArray& b) { put_i32_at(b, 10, -1); }, "picture list", "negative"},
        {"picture_count_beyond_file", [](QByteArray& b) { put_i32_at(b, 10, 0x10000000); }, "picture list",
         "more than the file holds"},
        {"picture_path_beyond_file", [](QByteArray& b) { put_i32_at(b, 14, 0x7FFFFFF0); }, "picture list", "cut off"},
        {"module_count_beyond_file", [&](QByteArray& b) { put_i32_at(b, o.dsp, 0x01000000); }, "DSP design",
         "module count"},
        {"module_name_over_128", [&](QByteArray& b) { put_i32_at(b, o.dsp + 8, 129); }, "DSP design", "128"},
        {"duplicate_module_id", [&](QByteArray& b) { put_i32_at(b, o.dsp + 4 + 36, 0); }, "DSP design",
         "used twice"},
        {"negative_row_count", [&](QByteArray& b) { put_i32_at(b, o.params, -3); }, "parameter table", "negative"},
        {"row_count_beyond_file", [&](QByteArray& b) { put_i32_at(b, o.params, 1000000); }, "parameter table",
         "more than the file holds"},
        {"row_name_beyond_file", [&](QByteArray& b) { put_i32_at(b, o.params + 4 + 70, 0x00FFFFFF); },
         "parameter table", "name"},
        {"address_count_237", [&](QByteArray& b) { put_i32_at(b, o.third_party + 2, 237); }, "3rd Party Control",
         "address count"},
        {"order_out_of_range", [&](QByteArray& b) { put_i32_at(b, o.third_party + 9, 236); }, "3rd Party Control",
         "order"},
        {"control_count_beyond_file", [&](QByteArray& b) { put_i32_at(b, o.monitor, 0x00FFFFFF); },
         "Monitor window", "control count"},
        {"control_row_out_of_range", [&](QByteArray& b) { put_i32_at(b, o.monitor + 4 + 12, 4); },
         "Monitor window", "row 4 of 4"},
        {"level_count_21", [&](QByteArray& b) { put_i32_at(b, o.box, 21); }, "group windows",
         "level count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.damage(bytes);
        const doc_error_s e = read_error(bytes);
        EXPECT_EQ(e.kind, doc_error_kind::damaged);
        EXPECT_EQ(e.section, QLatin1String(c.section)) << e.message().toStdString();
        EXPECT_TRUE(e.text.contains(QLatin1String(c.text_part))) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The design file is damaged (")));
    }
}

TEST(DesignDocument, RowsNamedByTheDesignMustExist)
{
    struct Case {
        const char* name;
        std::function<void(design_document_s&)> damage;
        const char* text_part;
    };
    const Case cases[] = {
        {"element_first_row_beyond_table", [](design_document_s& d) { d.dsp.modules[1].elements[1].first_row = 4; },
         "starts at row 4 of 4"},
        {"dsp_hash_row_beyond_table", [](design_document_s& d) { d.dsp.tables.dsp_hash[5][1].row = 9; },
         "names row 9"},
        {"mcu_hash_negative_row", [](design_document_s& d) { d.dsp.tables.mcu_hash[34][0].row = -1; },
         "names row -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design_document_s d = sample_document();
        c.damage(d);
        const doc_error_s e = read_error(write_design_document(d));
        EXPECT_EQ(e.section, QStringLiteral("DSP design"));
        EXPECT_TRUE(e.text.contains(QLatin1String(c.text_part))) << e.text.toStdString();
    }
    // A constant DSP entry carries row 0 whatever the table holds.
    design_document_s d = sample_document();
    d.params.resize(1);
    d.dsp.modules[1].elements.clear();
    d.dsp.tables.dsp_hash[5].resize(1);
    d.dsp.tables.dsp_hash[99].clear();
    d.dsp.tables.mcu_hash[34].clear();
    d.third_party.selected = {1};
    d.monitor = {};
    design_document_s back;
    doc_error_s error;
    EXPECT_TRUE(read_design_document(write_design_document(d), back, error)) << error.message().toStdString();
}

TEST(DesignDocument, CatalogueCheckRefusesUnknownTypes)
{
    const QByteArray bytes = write_design_document(sample_document());
    document_read_options options;
    options.known_module_type = [](uint32_t type_id) { return type_id == 1; };
    design_document_s doc;
    doc_error_s error;
    ASSERT_FALSE(read_design_document(bytes, doc, error, options));
    EXPECT_TRUE(error.text.contains(QStringLiteral("(\"Parametric EQ\"): type id 7 is not in the module catalogue")))
        << error.text.toStdString();
    options.known_module_type = [](uint32_t type_id) { return type_id == 1 || type_id == 7; };
    EXPECT_TRUE(read_design_document(bytes, doc, error, options));
}
