// A compiled design through the DSP section of the document: the compiled tables come back
// byte for byte, and compiling the loaded design again gives the same tables.
#include "compiler_fixture.h"

#include "core/document_reader.h"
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
