#pragma once
// Common set-up of the compiler tests: a fresh program, the program folder is the build's (the
// installed Data tables), the catalogue is loaded and the module library registered, the
// status window exists and the document flags start as for a new single-processor design. Modules are
// placed with their parameter rows, as a drop from the catalogue places them.
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/orv.h"
#include "dsp/compile_driver.h"
#include "dsp/convert_functions.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "dsp/fundef_table.h"
#include "support/debug_log_recorder.h"
#include "support/module_type_ids.h"
#include "support/msgbox_recorder.h"
#include "support/design_shell_fixture.h"
#include "support/test_design_services.h"

#include <QFile>
#include "support/attached_test_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace compiler_test {

// Type ids of the starter module types.
using module_types::kInput;
using module_types::kOutput;
using module_types::kInvert;
using module_types::kDelay;
using module_types::kBigMixer;
using module_types::kEq4;
using module_types::kCompressor;
using module_types::kHighLowPass;
using module_types::kSelector5;

// Catalogue rows of the starter types (used when the installed catalogue lacks one).
struct starter_row {
    int32_t type;
    const char* row;
};
inline const starter_row kStarterRows[] = {
    {kDelay, "Delay_1output,2,,El_Delay_1output,Fn_Delay_1output,Delay,70,20,1,1,,3,0,0E,0E,4"},
    {kBigMixer, "BigMixer_1,2,,El_BigMixer_1,Fn_BigMixer_1,Mixer 4*4,70,50,4,4,,3,0,0000E,0000E,32"},
    {kEq4, "Eq_4_Band,2,,El_Eq_4_Band,Fn_Eq_4_Band,EQ 4 Band,70,20,1,1,,3,0,0E,0E,66"},
    {kCompressor, "Compressor,2,,El_Compressor,Fn_Compressor,Compressor,70,20,1,1,,3,0,0E,0E,45"},
    {kHighLowPass, "Filter_High_Low_Pass,2,,El_Filter_High_Low_Pass,Fn_Filter_High_Low_Pass,High-Low Pass,70,20,1,1,,3,0,0E,0E,72"},
    {kSelector5, "Selector_5,2,,El_Selector_5,Fn_Selector_5,Selector 5*1,70,60,5,1,,3,0,00000E,0E,196"},
};

// Collects the lines of the debug log while it lives.
class DebugCapture {
public:
    int count(const QString& line) const { return first_log.count(line); }
    DebugLogRecorder first_log{platform::DebugChannel::DebugView};
    DebugLogRecorder second_log{platform::DebugChannel::DebugView1};
    QStringList& lines = first_log.lines;
    QStringList& second = second_log.lines;
};

class CompilerTest : public DesignShellFixture {
public:
    void SetUp() override
    {
        clear_fundef_cache();
        library.load_catalogue();
        add_missing_starter_rows();
        library.init_dsp_function_lib();
        open_design();
    }

    void TearDown() override { close_design(); }

    // The function-definition tables of the library, by their old names.
    void clear_fundef_cache() { library.fundef_tables.clear(); }
    fundef_error_s install_fundef_table(const QByteArray& name, const QByteArray& content)
    {
        return library.fundef_tables.install(name, content);
    }

    // Places a module with its parameter rows.
    dsp_node_s* place(int32_t type, int32_t x = 0, int32_t y = 0)
    {
        dsp_node_s* m = design->add_module(type, QByteArray(), false, 0, x, y);
        if (m)
            design->create_component_form(m, QByteArray());
        return m;
    }

    // Loop check, active paths and estimate, as after an edit.
    void changed() { design->design_changed(0); }

    // Input -> the given module types in a chain (output 0 to input 0) -> Output.
    std::vector<dsp_node_s*> chain(std::initializer_list<int32_t> types)
    {
        std::vector<dsp_node_s*> mods;
        dsp_node_s* in = place(kInput, 0, 0);
        mods.push_back(in);
        dsp_node_s* prev = in;
        int x = 100;
        for (int32_t t : types) {
            dsp_node_s* m = place(t, x, 0);
            EXPECT_NE(m, nullptr) << "type " << t;
            wire(prev, 0, m, 0);
            mods.push_back(m);
            prev = m;
            x += 100;
        }
        dsp_node_s* out = place(kOutput, x, 0);
        wire(prev, 0, out, 0);
        mods.push_back(out);
        changed();
        return mods;
    }

    int compile(QString* error = nullptr, CompileProgress* progress = nullptr)
    {
        return compile_design(*design, 1, progress, error);
    }

    // A DSP word of the design's pools at a word address (0 outside them).
    uint16_t dsp_word(int dsp, uint32_t address) const
    {
        const auto& set = design->tables.pools.dsp[static_cast<size_t>(dsp)];
        for (const memory_pool_s* p : {&set.cmd_rt, &set.cmd_nrt, &set.param}) {
            const table_segment_s* s = p->first();
            if (address >= s->base && address < s->base + s->size)
                return s->data_word(address - s->base);
        }
        return 0;
    }
    uint16_t dsp_mask(int dsp, uint32_t address) const
    {
        const auto& set = design->tables.pools.dsp[static_cast<size_t>(dsp)];
        for (const memory_pool_s* p : {&set.cmd_rt, &set.cmd_nrt, &set.param}) {
            const table_segment_s* s = p->first();
            if (address >= s->base && address < s->base + s->size)
                return s->mask_word(address - s->base);
        }
        return 0;
    }
    // Words [from, to) of a DSP pool.
    std::vector<uint16_t> words(int dsp, uint32_t from, uint32_t to) const
    {
        std::vector<uint16_t> v;
        for (uint32_t a = from; a < to; ++a)
            v.push_back(dsp_word(dsp, a));
        return v;
    }
    // The 2048-byte MCU table (sysinfo, command list, parameters).
    QByteArray mcu_table() const
    {
        QByteArray t;
        for (const memory_pool_s* p : {&design->tables.pools.mcu_sysinfo, &design->tables.pools.mcu_cmd_list, &design->tables.pools.mcu_param})
            t.append(reinterpret_cast<const char*>(p->first()->data.data()), static_cast<qsizetype>(p->first()->data.size()));
        return t;
    }
    int32_t row_of(const dsp_node_s* m, const char* text, int32_t link = -2, int32_t channel = -2, int32_t band = -2) const
    {
        for (size_t r = 0; r < parameter_table.size(); ++r) {
            const parameterlist& p = parameter_table[r];
            if (p.module_id != static_cast<int32_t>(m->id) || p.display_text != text)
                continue;
            if ((link != -2 && p.level_link != link) || (channel != -2 && p.level_channel != channel)
                || (band != -2 && p.eq_band != band))
                continue;
            return static_cast<int32_t>(r);
        }
        return -1;
    }

    IntrusiveRing<ttl_binding_s>& ttl_in_bindings = ctx.ttl_in_bindings;
    IntrusiveRing<ttl_binding_s>& ttl_out_bindings = ctx.ttl_out_bindings;
    IntrusiveRing<ttl_binding_s>& analog_bindings = ctx.analog_bindings;

private:
    void add_missing_starter_rows()
    {
        TOrv* module_catalogue = library.module_catalogue.get();
        ASSERT_NE(module_catalogue, nullptr);
        QByteArray extra;
        for (const starter_row& s : kStarterRows) {
            bool found = false;
            for (module_catalogue->first(); !module_catalogue->end_record(); module_catalogue->next())
                if (module_catalogue->get_int(TOrv::kCatalogue, 16) == s.type)
                    found = true;
            if (!found)
                extra += QByteArray(s.row) + '\n';
        }
        if (extra.isEmpty())
            return;
        QFile f(module_catalogue->file_path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray all = f.readAll();
        if (!all.endsWith('\n'))
            all += '\n';
        module_catalogue->load_bytes(all + extra, QString::fromLatin1(kFunObjTable));
        module_catalogue->kind = TOrv::kCatalogue;
    }
};

} // namespace compiler_test
