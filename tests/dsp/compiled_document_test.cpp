// A compiled design through the DSP section of the document: the compiled tables come back
// byte for byte, and compiling the loaded design again gives the same tables.
#include "compiler_fixture.h"

#include "core/document_reader.h"
#include "core/doc/doc_param_section.h"
#include "dsp/dsp_section.h"

using namespace compiler_test;

TEST_F(CompilerTest, CompiledDesignRoundTripsThroughTheDocument)
{
    const auto mods = chain({kEq4, kBigMixer, kSelector5, kInvert});
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    const QByteArray mcu = mcu_table();

    const dsp_section_s saved = capture_dsp_section(*design, true);
    ASSERT_EQ(saved.compiled, 1);
    QByteArray bytes;
    write_dsp_section(bytes, saved);

    DocReader in(bytes);
    dsp_section_s read;
    ASSERT_TRUE(read_dsp_section(in, read)) << in.error().text.toStdString();
    EXPECT_TRUE(in.at_end());
    EXPECT_TRUE(read == saved);

    DspDesign loaded(env());
    QString reason;
    ASSERT_TRUE(apply_dsp_section(loaded, read, &reason)) << reason.toStdString();
    EXPECT_EQ(loaded.module_count(), static_cast<int>(mods.size()));
    EXPECT_TRUE(capture_dsp_section(loaded, true).tables == saved.tables);
    EXPECT_EQ(hash_table_dump(loaded.tables.hash), hash_table_dump(design->tables.hash));
    EXPECT_EQ(dsp_table_dump(loaded.tables.pools), dsp_table_dump(design->tables.pools));

    // The loaded design compiles to the same tables.
    ASSERT_EQ(compile_design(loaded, 1, nullptr, &error), kCompiled) << error.toStdString();
    EXPECT_TRUE(capture_dsp_section(loaded, true).tables == saved.tables);
    QByteArray loaded_mcu;
    for (const memory_pool_s* p : {&loaded.tables.pools.mcu_sysinfo, &loaded.tables.pools.mcu_cmd_list, &loaded.tables.pools.mcu_param})
        loaded_mcu.append(reinterpret_cast<const char*>(p->first()->data.data()), static_cast<qsizetype>(p->first()->data.size()));
    EXPECT_EQ(loaded_mcu, mcu);
}

// The rows the program makes for every registered module type, bound to the channels their
// menus offer, before and after a compile, are what the parameter table's reader accepts.
TEST_F(CompilerTest, RowsOfEveryModuleTypeAsTheProgramMakesThemPassTheParameterTableReader)
{
    const auto read_back = [&](const char* when, const QByteArray& type) {
        QByteArray bytes;
        write_parameter_table(bytes, parameter_table);
        DocReader in(bytes);
        std::vector<parameterlist> back;
        EXPECT_TRUE(read_parameter_table(in, back)) << type.toStdString() << " " << when << ": "
                                                    << in.error().message().toStdString();
    };
    int types = 0;
    for (uint16_t i = 0; i < kRegisteredTypes; ++i) {
        const fn_descriptor_s* t = library.find_module_by_index(i);
        if (!t || !t->has_catalogue_row || t->element_table_name.isEmpty() || t->type_id == kInput
            || t->type_id == kOutput)
            continue;
        close_design();
        ctx.clear_ttl_lists();
        open_design();
        ASSERT_EQ(ctx.row_count(), 0);
        chain({t->type_id});
        ++types;
        for (int r = 0; r < ctx.row_count(); ++r) {
            const parameterlist& row = parameter_table[size_t(r)];
            if (row.ttl_in_flags & 1)
                ctx.set_ttl_in_channel(r, 8);
            if (row.ttl_out_flags & 1)
                ctx.set_ttl_out_channel(r, 8);
            if (row.analog_flags & 1)
                ctx.set_ttl_analog_channel(r, 8);
        }
        read_back("placed", t->name);
        compile();
        read_back("compiled", t->name);
    }
    EXPECT_GT(types, 90);
}
