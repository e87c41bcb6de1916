// Rebuild of a design from the processor's tables: compiled designs of the starter modules go
// through their device images and back (same modules, positions, wires and channel bindings,
// the same images again), malformed tables are refused with a message naming what was wrong,
// and the open design is never touched before the rebuilt one is installed.
#include "dsp/design_rebuild.h"

#include "compiler_fixture.h"
#include "image_words.h"
#include "dsp/device_images.h"
#include "dsp/mcu_table.h"
#include "platform/binio.h"

#include <algorithm>
#include <string>
#include <functional>
#include <random>
#include <tuple>

using namespace compiler_test;

namespace {

QString hex4(uint32_t v)
{
    // Formats a value as four uppercase hex digits with leading zeros; for example, 42 becomes
    // "002A".
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

uint16_t u16_at(const QByteArray& b, qsizetype at)
{
    // Reads a little-endian 16-bit value at a byte offset, not a word index.
    return platform::get_u16le(reinterpret_cast<const uint8_t*>(b.constData()) + at);
}

void put_u16(QByteArray& b, qsizetype at, uint16_t v)
{
    platform::set_u16le(reinterpret_cast<uint8_t*>(b.data()) + at, v);
}

// The block address of an MCU function in a table's command list (0 when absent).
uint16_t mcu_block_of(const QByteArray& mcu, uint16_t function)
{
    // The command list occupies bytes 48 to 95 as twelve 4-byte entries. Each entry holds a
    // function code followed by that function's block address.
    for (qsizetype at = 48; at + 4 <= 96; at += 4)
        if (u16_at(mcu, at) == function)
            return u16_at(mcu, at + 2);
    return 0;
}

struct module_view_s {
    uint32_t id;
    int32_t x, y;
    uint16_t inputs, outputs; // used-pin masks
    // The defaulted comparison lets the views be sorted, so designs can be compared regardless of
    // the order they keep modules in.
    auto operator<=>(const module_view_s&) const = default;
};

struct wire_view_s {
    // Wires are identified by module ids and pin numbers rather than pointers, so wires from two
    // separate designs compare equal.
    uint32_t source;
    uint32_t output;
    uint32_t destination;
    uint32_t input;
    auto operator<=>(const wire_view_s&) const = default;
};

struct binding_view_s {
    int kind;
    int32_t module_id;
    // A binding is described by its row's content (module, text, link, channel, band) rather than
    // by row number, because a rebuilt design numbers its rows differently.
    std::string text;
    int32_t link, channel, band;
    int32_t bound_to;
    auto operator<=>(const binding_view_s&) const = default;
};

std::vector<module_view_s> modules_of(const DspDesign& d)
{
    std::vector<module_view_s> v;
    for (const dsp_node_s* m : d.modules())
        v.push_back({m->id, m->x, m->y, m->used_input_mask, m->used_output_mask});
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<wire_view_s> wires_of(const DspDesign& d)
{
    std::vector<wire_view_s> v;
    for (const dsp_wire_s* w : d.wires())
        v.push_back({w->source->id, w->source_output, w->destination->id, w->destination_input});
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<binding_view_s> bindings_of(const std::vector<parameterlist>& rows,
                                        const std::function<const IntrusiveRing<ttl_binding_s>&(int)>& ring)
{
    std::vector<binding_view_s> v;
    // The loop relies on the binding kinds lying in order from channel_ttl_in to channel_analog.
    for (int kind = channel_ttl_in; kind <= channel_analog; ++kind)
        for (const ttl_binding_s& n : ring(kind)) {
            // at() throws when a binding names a row outside the table.
            const parameterlist& r = rows.at(static_cast<size_t>(n.row));
            v.push_back({kind, r.module_id, r.display_text.toStdString(), r.level_link, r.level_channel, r.eq_band, n.channel});
        }
    std::sort(v.begin(), v.end());
    return v;
}

// What a rebuild must leave as it was in the context of the open design.
struct open_state_s {
    std::vector<QByteArray> texts;
    std::vector<int32_t> module_ids;
    size_t ttl_in = 0, ttl_out = 0, analog = 0;
    uint8_t compiled = 0, modified = 0, rate = 0;
    document_kind kind = document_kind::no_design;
    bool operator==(const open_state_s&) const = default;
};

open_state_s open_state(const DesignContext& ctx)
{
    open_state_s s;
    for (const parameterlist& r : ctx.parameter_table) {
        s.texts.push_back(r.display_text);
        s.module_ids.push_back(r.module_id);
    }
    s.ttl_in = ctx.ttl_in_bindings.size();
    s.ttl_out = ctx.ttl_out_bindings.size();
    s.analog = ctx.analog_bindings.size();
    s.compiled = ctx.design_compiled();
    s.modified = ctx.design_modified();
    s.rate = ctx.sample_rate_code();
    s.kind = ctx.editor_kind;
    return s;
}

class RebuildTest : public CompilerTest {
public:
    // Binds the row of a module to a channel of a kind.
    void bind(int kind, const dsp_node_s* m, const char* text, int32_t link, int32_t channel, int32_t band, int ch)
    {
        // row_of must find the row. A failing ASSERT here returns only from this helper, so the
        // calling test continues after it.
        const int32_t r = row_of(m, text, link, channel, band);
        ASSERT_GE(r, 0) << text;
        switch (kind) {
        case channel_ttl_in: ASSERT_TRUE(ctx.set_ttl_in_channel(r, ch)); break;
        case channel_ttl_out: ASSERT_TRUE(ctx.set_ttl_out_channel(r, ch)); break;
        // The default branch handles channel_analog and any other kind.
        default: ASSERT_TRUE(ctx.set_ttl_analog_channel(r, ch)); break;
        }
    }

    // Compiles the open design and makes its images.
    device_images_s compile_images()
    {
        QString error;
        // The compile must report kCompiled. Otherwise its error text is printed with the failure.
        EXPECT_EQ(compile(&error), kCompiled) << error.toStdString();
        // The header values used here are used again wherever images are rebuilt, so the byte
        // comparisons hold.
        return build_device_images(design->tables.pools, image_header_s{1, static_cast<uint16_t>(ctx.sample_rate_code()), "/designs/studio.orv"});
    }

    // The word index of a module's header in a DSP image.
    qsizetype header_of(const QByteArray& dsp, const dsp_node_s* m) const
    {
        // Headers are 6 words each from kParamStart, in sort_node_list order. For example, the
        // third module's header is at kParamStart + 12.
        int k = 0;
        for (const dsp_node_s* o : sort_node_list(*design)) {
            if (o == m)
                return kParamStart + 6 * k;
            ++k;
        }
        ADD_FAILURE() << "no header";
        (void)dsp;
        return kParamStart;
    }

    // The word index of a module's line word for a pin (input or output side) in a DSP image.
    qsizetype line_word(const QByteArray& dsp, const dsp_node_s* m, bool input_side, int pin)
    {
        // The compile context supplies the module's function table and pins. realtime_line_words
        // lists each line word's bit offset inside the module's real-time block.
        CompileContext c(*design, nullptr);
        const fundef_table_s* t = c.table_of(m);
        EXPECT_NE(t, nullptr);
        std::vector<fundef_line_word_s> words;
        QString error;
        EXPECT_TRUE(realtime_line_words(*t, c.pins_of(m), words, &error));
        // Header word 5 holds the block's offset from kParamStart.
        const qsizetype block = kParamStart + word_at(dsp, header_of(dsp, m) + 5);
        for (const fundef_line_word_s& w : words)
            if (w.input_side == input_side && w.pin == pin)
                return block + w.bit / 16;
        ADD_FAILURE() << "no line word";
        return block;
    }

    std::unique_ptr<RebuiltDesign> rebuild(const device_images_s& images, rebuild_failure_s& f)
    {
        // The DSP table is read first and the MCU table is read into its result. If the MCU step
        // fails, the rebuilt design is dropped, and f holds the reason in either case.
        auto r = reverse_dsp_table(env(), images.dsp, images.dsp.size(), &f);
        if (r && !reverse_mcu_table(*r, images.mcu, images.mcu.size(), &f))
            r.reset();
        return r;
    }
};

// ---- designs of the round trips -------------------------------------------------------------------

struct trip_case {
    const char* what;
    // The sample-rate code is set in the context before the design is built.
    uint8_t rate;
    std::function<void(RebuildTest&)> build;
};

const trip_case kTrips[] = {
    {"Input straight to Output", 0,
     [](RebuildTest& t) {
         dsp_node_s* in = t.place(kInput, 20, 40);
         dsp_node_s* out = t.place(kOutput, 400, 60);
         t.wire(in, 0, out, 0);
         t.changed();
     }},
    {"chain of every starter type with TTL and analogue bindings, 96 kHz", 1,
     [](RebuildTest& t) {
         const auto mods = t.chain({kEq4, kCompressor, kHighLowPass, kDelay, kInvert, kSelector5});
         int x = 30;
         // Each module returned by chain, starting with the Input module, is spread out. x steps
         // by 110 from 30, and y is 10 + x / 3 with integer division, so 30 gives 20 and 140 gives
         // 56.
         for (dsp_node_s* m : mods) {
             m->x = x;
             m->y = 10 + x / 3;
             x += 110;
         }
         t.bind(channel_analog, mods[1], "CenterFreq@1", -2, -2, 0, 1);
         t.bind(channel_analog, mods[1], "Level@2", -2, -2, 2, 1);
         t.bind(channel_ttl_in, mods[4], "Bypass", -2, -2, -2, 3);
         t.bind(channel_ttl_in, mods[5], "Invert", -2, -2, -2, 3);
         t.bind(channel_ttl_in, mods[4], "Mute", -2, -2, -2, 5);
         t.bind(channel_ttl_out, mods[2], "Bypass", -2, -2, -2, 2);
         t.bind(channel_analog, mods[3], "Frequency", -2, -2, -2, 8);
     }},
    {"mixer and selector: several pins, a fan-out, output channels apart", 0,
     [](RebuildTest& t) {
         dsp_node_s* in = t.place(kInput, 0, 0);
         dsp_node_s* mix = t.place(kBigMixer, 150, 20);
         dsp_node_s* sel = t.place(kSelector5, 150, 200);
         dsp_node_s* delay = t.place(kDelay, 300, 80);
         dsp_node_s* inv = t.place(kInvert, 300, 260);
         dsp_node_s* out = t.place(kOutput, 500, 0);
         for (int k = 0; k < 4; ++k)
             t.wire(in, k, mix, k);
         t.wire(in, 4, sel, 0);
         t.wire(in, 6, sel, 2);
         t.wire(in, 0, sel, 4); // fan-out of Input output 1
         t.wire(mix, 0, out, 0);
         t.wire(mix, 1, out, 1);
         t.wire(mix, 3, delay, 0);
         t.wire(delay, 0, out, 5);
         t.wire(sel, 0, inv, 0);
         t.wire(inv, 0, out, 7);
         t.changed();
         t.bind(channel_ttl_in, mix, "Mute", -1, 1, -2, 1);
         t.bind(channel_ttl_in, sel, "Select", 2, -1, -2, 1);
         t.bind(channel_ttl_out, sel, "Mute", -2, -2, -2, 4);
         t.bind(channel_analog, mix, "Gain", 0, 0, -2, 2);
         t.bind(channel_analog, out, "Gain", 5, -1, -2, 6);
     }},
};

} // namespace

TEST_F(RebuildTest, CompiledDesignsComeBackFromTheirImages)
{
    for (const trip_case& c : kTrips) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh design with no bindings, at its own rate.
        design = std::make_unique<DspDesign>(env());
        ctx.clear_ttl_lists();
        ctx.set_sample_rate_code(c.rate);
        c.build(*this);
        const device_images_s images = compile_images();
        const auto modules = modules_of(*design);
        const auto wires = wires_of(*design);
        const auto bindings = bindings_of(ctx.parameter_table, [this](int k) -> const IntrusiveRing<ttl_binding_s>& {
            return ctx.binding_ring(k);
        });
        // Modified is cleared so that install's raising it is visible, and so the snapshot below
        // starts from 0.
        ctx.set_design_modified(0);
        const open_state_s before = open_state(ctx);

        rebuild_failure_s f;
        std::unique_ptr<RebuiltDesign> r = rebuild(images, f);
        ASSERT_NE(r, nullptr) << f.text.toStdString() << " / " << f.detail.toStdString();
        EXPECT_EQ(open_state(ctx), before) << "the open design is not touched";
        // Images rebuilt from the open design still match, so the rebuild left its pools as they
        // were.
        EXPECT_EQ(build_device_images(design->tables.pools, image_header_s{1, c.rate, "/designs/studio.orv"}).dsp,
                  images.dsp);
        EXPECT_TRUE(r->dsp_matches);
        EXPECT_TRUE(r->mcu_matches);
        EXPECT_EQ(r->sample_rate_code(), c.rate);
        EXPECT_EQ(modules_of(*r->design()), modules);
        EXPECT_EQ(wires_of(*r->design()), wires);
        EXPECT_EQ(bindings_of(r->rows(), [&r](int k) -> const IntrusiveRing<ttl_binding_s>& { return r->bindings(k); }),
                  bindings);
        // The rebuilt design's own pools produce byte-identical DSP and MCU images.
        const device_images_s again =
            build_device_images(r->design()->tables.pools, image_header_s{1, c.rate, "/designs/studio.orv"});
        EXPECT_EQ(again.dsp, images.dsp);
        EXPECT_EQ(again.mcu, images.mcu);

        // Installed in place of the open design, it compiles to the same images again.
        design.reset();
        ctx.clear_ttl_lists();
        int refreshed = 0;
        // The hook counts design_compiled calls during install, which must happen exactly once.
        services.on_design_compiled = [&refreshed](DspDesign&) { ++refreshed; };
        design = r->install();
        services.on_design_compiled = nullptr;
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(refreshed, 1) << "what follows a compile is refreshed for the installed design";
        EXPECT_EQ(ctx.design_compiled(), 1);
        EXPECT_EQ(ctx.design_modified(), 1);
        EXPECT_EQ(ctx.sample_rate_code(), c.rate);
        EXPECT_EQ(bindings_of(ctx.parameter_table, [this](int k) -> const IntrusiveRing<ttl_binding_s>& {
                      return ctx.binding_ring(k);
                  }),
                  bindings);
        // Each compile_images call recompiles the installed design from scratch.
        EXPECT_EQ(compile_images().dsp, images.dsp);
        EXPECT_EQ(compile_images().mcu, images.mcu);
    }
}

// The rows of a rebuilt design take the values the image's fields were compiled from: scaled
// words (non-negative and negative), whole words of a few bits, one-bit switches; and it
// compiles to the same image again.
TEST_F(RebuildTest, RowsTakeTheValuesTheImageHolds)
{
    const auto mods = chain({kHighLowPass, kDelay, kEq4}); // after the Input module
    struct set_s {
        const dsp_node_s* module;
        const char* text;
        float value;
    };
    const set_s values[] = {
        {mods[1], "Kind", 2.0f},   {mods[1], "Slope", 32.0f},   {mods[1], "Bypass", 1.0f},
        {mods[1], "Level", -3.5f}, {mods[1], "Frequency", 1234.0f}, {mods[2], "Bypass", 1.0f},
        {mods[2], "Delay", 2.5f},  {mods[3], "Level@2", 6.0f},
    };
    for (const set_s& v : values) {
        const int32_t r = row_of(v.module, v.text);
        ASSERT_GE(r, 0) << v.text;
        // Values go straight into the open table's rows before compiling, so the image fields are
        // compiled from them.
        parameter_table[size_t(r)].value = v.value;
    }
    const device_images_s images = compile_images();
    rebuild_failure_s f;
    std::unique_ptr<RebuiltDesign> r = rebuild(images, f);
    ASSERT_NE(r, nullptr) << f.text.toStdString();
    ASSERT_TRUE(r->dsp_matches);
    const std::vector<dsp_node_s*>& rebuilt = r->design()->modules();
    for (const set_s& v : values) {
        // The rebuilt module is found by type and position, and its row by module id and text.
        const auto m = std::find_if(rebuilt.begin(), rebuilt.end(), [&](const dsp_node_s* n) {
            return n->type == v.module->type && n->x == v.module->x && n->y == v.module->y;
        });
        ASSERT_NE(m, rebuilt.end());
        bool found = false;
        for (const parameterlist& p : r->rows())
            if (p.module_id == int32_t((*m)->id) && p.display_text == v.text) {
                EXPECT_FLOAT_EQ(p.value, v.value) << v.text;
                found = true;
                break;
            }
        EXPECT_TRUE(found) << v.text;
    }
    EXPECT_EQ(build_device_images(r->design()->tables.pools, image_header_s{1, static_cast<uint16_t>(ctx.sample_rate_code()), "/designs/studio.orv"}).dsp,
              images.dsp);
}

TEST_F(RebuildTest, InputAndOutputHeadersRebuildTheEndModulesAtTheirPositions)
{
    dsp_node_s* in = place(kInput, 20, 40);
    dsp_node_s* out = place(kOutput, 400, 60);
    wire(in, 0, out, 0);
    changed();
    const device_images_s images = compile_images();
    // The first two headers hold the registration indexes of Input and Output.
    EXPECT_EQ(word_at(images.dsp, kParamStart), library.find_module_by_id(kInput)->registration_index);
    EXPECT_EQ(word_at(images.dsp, kParamStart + 6), library.find_module_by_id(kOutput)->registration_index);
    EXPECT_EQ(library.find_module_by_id(kInput)->registration_index, 66);
    EXPECT_EQ(library.find_module_by_id(kOutput)->registration_index, 67);

    rebuild_failure_s f;
    auto r = rebuild(images, f);
    ASSERT_NE(r, nullptr) << f.text.toStdString();
    DspDesign& d = *r->design();
    ASSERT_EQ(d.module_count(), 2);
    const dsp_node_s* rin = d.end_module(end_input);
    const dsp_node_s* rout = d.end_module(end_output);
    ASSERT_TRUE(rin && rout);
    EXPECT_EQ(std::tie(rin->x, rin->y), std::make_tuple(20, 40));
    EXPECT_EQ(std::tie(rout->x, rout->y), std::make_tuple(400, 60));
    EXPECT_EQ(rin->instance(), 0);
    EXPECT_EQ(rout->instance(), 0);
    ASSERT_EQ(d.wire_count(), 1);
    const dsp_wire_s* w = d.wires().front();
    // A rebuilt wire gets the same geometry as a placed one: source right edge, pin row × 10 + 5.
    EXPECT_EQ(std::tie(w->start_x, w->start_y), std::make_tuple(rin->x + rin->width, 40 + rin->outputs[0].row * 10 + 5));
    EXPECT_EQ(std::tie(w->end_x, w->end_y), std::make_tuple(400, 60 + rout->inputs[0].row * 10 + 5));
    // Every rebuilt module has its parameter rows.
    EXPECT_EQ(r->rows().size(), parameter_table.size());
}

TEST_F(RebuildTest, MalformedDspImagesAreRefusedAndTheOpenDesignStays)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* mix = place(kBigMixer, 100, 0);
    dsp_node_s* inv = place(kInvert, 200, 0);
    dsp_node_s* out = place(kOutput, 300, 0);
    wire(in, 0, mix, 0);
    wire(in, 1, mix, 1);
    wire(mix, 0, out, 0);
    wire(mix, 1, inv, 0);
    wire(inv, 0, out, 1);
    changed();
    const device_images_s images = compile_images();
    const QByteArray& dsp = images.dsp;
    // Header positions and line words are taken from the unmutated image, so each case patches
    // known places in its copy.
    const qsizetype in_header = header_of(dsp, in), out_header = header_of(dsp, out), inv_header = header_of(dsp, inv);
    const uint16_t input_index = word_at(dsp, in_header);
    const uint16_t inv_out_line = word_at(dsp, line_word(dsp, inv, false, 0));
    const qsizetype mix_in1 = line_word(dsp, mix, true, 1);
    const qsizetype in_out1 = line_word(dsp, in, false, 1);

    struct refusal {
        const char* what;
        std::function<void(QByteArray&)> mutate;
        QString text;    // the whole text, or
        QString starts;  // its beginning
    };
    const refusal cases[] = {
        {"registration index 200", [&](QByteArray& b) { put_word(b, out_header, 200); }, "Invalid dsp id <200>", {}},
        {"a second Input module", [&](QByteArray& b) { put_word(b, out_header, input_index); }, rebuild_text::cant_create, {}},
        {"a block beyond the table", [&](QByteArray& b) { put_word(b, inv_header + 5, 0x7000); }, {},
         "Invert<1>: its real-time block at word offset 28672 runs beyond the table"},
        {"a header that names pins its wires do not use", [&](QByteArray& b) { put_word(b, inv_header + 3, 0); }, {},
         "Invert<1>: its wires use inputs 0001 and outputs 0001, its header names inputs 0000 and outputs 0001"},
        {"wires closing a loop", [&](QByteArray& b) {
             // Mixer input 1 is made to read the line the Invert drives. The Invert reads mixer
             // output 1, so the wires close a loop through both.
             put_word(b, mix_in1, inv_out_line);
             put_word(b, in_out1, 0xFFFF);
         }, design_text::loop, {}},
        {"headers that do not end at the first block", [&](QByteArray& b) { put_word(b, 20, word_at(b, 20) + 1); }, {},
         "The module headers do not end where the first parameter block begins"},
        {"another function set", [&](QByteArray& b) { put_word(b, 2, 12); }, "DSP functions are not compatible", {}},
        {"an unknown real-time function", [&](QByteArray& b) { put_word(b, 19, 0x0777); }, "RT function number <0777> is not a valid number", {}},
    };
    const open_state_s before = open_state(ctx);
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case mutates a fresh copy of the good image.
        QByteArray b = dsp;
        c.mutate(b);
        rebuild_failure_s f;
        EXPECT_EQ(reverse_dsp_table(env(), b, b.size(), &f), nullptr);
        EXPECT_EQ(f.caption, QStringLiteral("Error"));
        if (!c.text.isEmpty())
            EXPECT_EQ(f.text, c.text) << f.detail.toStdString();
        else
            EXPECT_TRUE(f.text.startsWith(c.starts)) << f.text.toStdString();
        EXPECT_EQ(open_state(ctx), before);
        EXPECT_EQ(design->module_count(), 4);
        // A refused table produces no box. The failure goes only into f.
        EXPECT_TRUE(boxes.calls.empty()) << "the model shows nothing: " << boxes.describe();
    }
    // The fixed texts come with a detail naming what was wrong.
    QByteArray b = dsp;
    rebuild_failure_s f;
    // Writing the Input's index into the Output header gives a second Input. detail names the
    // Input already present.
    put_word(b, out_header, input_index);
    reverse_dsp_table(env(), b, b.size(), &f);
    EXPECT_EQ(f.detail, QStringLiteral("a second Input module beside Input module<1>"));
}

// Design services that look at the open design's context each time a rebuild step calls them.
class WatchingServices : public DspDesignHost {
public:
    // Each call is forwarded to the wrapped host. Before forwarding, the open context's state is
    // recorded and the call is counted if its signals are blocked. show_module_window and
    // title_text_width forward without looking.
    WatchingServices(DspDesignHost& inner, const DesignContext& ctx) : inner_(inner), ctx_(ctx) {}
    void message(const QString& caption, const QString& text, design_box_icon icon) override
    {
        look();
        inner_.message(caption, text, icon);
    }
    void show_dsp_usage(const dsp_usage_s& dsp0, const dsp_usage_s& dsp1) override
    {
        look();
        inner_.show_dsp_usage(dsp0, dsp1);
    }
    void set_compiled(int flag) override
    {
        look();
        inner_.set_compiled(flag);
    }
    void set_modified(int flag) override
    {
        look();
        inner_.set_modified(flag);
    }
    bool check_offline(bool warn) override
    {
        look();
        return inner_.check_offline(warn);
    }
    void create_module_window(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded) override
    {
        look();
        inner_.create_module_window(design, module, name, loaded);
    }
    void show_module_window(dsp_node_s* module) override { inner_.show_module_window(module); }
    void compile_started() override
    {
        look();
        inner_.compile_started();
    }
    void design_compiled(DspDesign& design) override
    {
        look();
        inner_.design_compiled(design);
    }
    int title_text_width(const QByteArray& text) const override { return inner_.title_text_width(text); }

    std::vector<open_state_s> seen;
    // blocked counts the forwarded calls that found the context's signals blocked.
    int blocked = 0; // calls that found the context's signals held back

private:
    void look()
    {
        seen.push_back(open_state(ctx_));
        if (ctx_.signalsBlocked())
            ++blocked;
    }
    DspDesignHost& inner_;
    const DesignContext& ctx_;
};

// While a rebuild runs, the open design's rows, bindings, rate and flags stay in its context and
// the context keeps announcing (the rebuilt design has rows of its own); dropping a rebuilt
// design announces nothing to the open one.
TEST_F(RebuildTest, TheOpenDesignKeepsItsRowsWhileARebuildRuns)
{
    const auto mods = chain({kCompressor, kDelay});
    bind(channel_ttl_in, mods[2], "Mute", -2, -2, -2, 2);
    ctx.set_sample_rate_code(1);
    const device_images_s images = compile_images();
    // The open design differs from the one in the images.
    place(kInvert, 500, 300);
    ctx.set_sample_rate_code(0);
    ctx.set_design_modified(0);
    const open_state_s before = open_state(ctx);

    WatchingServices watching(services, ctx);
    // The rebuild gets an environment whose host is the watcher. Every service call made during
    // the rebuild is therefore checked against the open state.
    const design_env_s watched{ctx, library, watching};
    rebuild_failure_s f;
    std::unique_ptr<RebuiltDesign> r = reverse_dsp_table(watched, images.dsp, images.dsp.size(), &f);
    ASSERT_NE(r, nullptr) << f.text.toStdString();
    ASSERT_TRUE(reverse_mcu_table(*r, images.mcu, images.mcu.size(), &f)) << f.text.toStdString();
    EXPECT_TRUE(r->dsp_matches);
    EXPECT_TRUE(r->mcu_matches);
    ASSERT_FALSE(watching.seen.empty());
    for (const open_state_s& s : watching.seen)
        EXPECT_EQ(s, before);
    EXPECT_EQ(watching.blocked, 0);
    EXPECT_EQ(open_state(ctx), before);

    int announced = 0;
    // Any of these three signals from the open context would mean dropping the rebuilt design
    // reached it.
    QObject::connect(&ctx, &DesignContext::rows_reset, [&announced] { ++announced; });
    QObject::connect(&ctx, &DesignContext::rows_removing, [&announced] { ++announced; });
    QObject::connect(&ctx, &DesignContext::module_released, [&announced] { ++announced; });
    r.reset();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(open_state(ctx), before);
    // The chain's modules and the extra Invert are all still in the open design.
    EXPECT_EQ(design->module_count(), 5);
}

// What the processor's tables hold but a design cannot: a line without a driver or reader ends
// the wiring there with "Internal datastruct error: invalid line_entry table", a line with
// several drivers keeps its first, and a sample-rate code other than 0 or 1 is left to the
// selector's own message. The design comes back all the same.
TEST_F(RebuildTest, LeftOutLinesAndUnknownRatesAreRebuiltWithAMessage)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* mix = place(kBigMixer, 100, 0);
    dsp_node_s* inv = place(kInvert, 200, 0);
    dsp_node_s* out = place(kOutput, 300, 0);
    wire(in, 0, mix, 0);
    wire(in, 1, mix, 1);
    wire(mix, 0, out, 0);
    wire(mix, 1, inv, 0);
    wire(inv, 0, out, 1);
    changed();
    ctx.set_sample_rate_code(1);
    const device_images_s images = compile_images();
    const QByteArray& dsp = images.dsp;
    const uint16_t in_out0_line = word_at(dsp, line_word(dsp, in, false, 0));
    const uint16_t inv_out_line = word_at(dsp, line_word(dsp, inv, false, 0));
    const uint16_t mix_out1_line = word_at(dsp, line_word(dsp, mix, false, 1));
    const qsizetype inv_out = line_word(dsp, inv, false, 0);
    const qsizetype inv_in = line_word(dsp, inv, true, 0);
    const uint32_t id_in = in->id, id_mix = mix->id, id_inv = inv->id, id_out = out->id;
    // The modules' blocks stand in the order of their ids (mixer, Input, Output, Invert), so the
    // lines are met in this order: the mixer's two inputs and two outputs, then the Output's
    // second input, which the Invert drives.
    const std::vector<wire_view_s> first_three = {{id_in, 0, id_mix, 0}, {id_in, 1, id_mix, 1}, {id_mix, 0, id_out, 0}};
    std::vector<wire_view_s> first_four = first_three;
    first_four.push_back({id_mix, 1, id_inv, 0});
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> mutate;
        QString notice_detail;             // empty: no notice
        std::vector<wire_view_s> wires;    // empty: all of the design's
        uint16_t retrieved_rate;
    };
    const Case cases[] = {
        {"the Invert drives the Input's line too: kept first driver, its own line has none",
         [&](QByteArray& b) { put_word(b, inv_out, in_out0_line); },
         "line 0x" + hex4(inv_out_line) + " has no driving output", first_four, 1},
        {"the Invert reads another line: the mixer's second output has no reader",
         [&](QByteArray& b) { put_word(b, inv_in, 0xC5EE); },
         "line 0x" + hex4(mix_out1_line) + " has no reading input", first_three, 1},
        {"sample-rate code 2", [&](QByteArray& b) { put_word(b, 3, 2); }, {}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_images_s mutated = images;
        c.mutate(mutated.dsp);
        // The rate code in the context is what the selector shows. The rebuilt design reports it,
        // while retrieved_sample_rate_code keeps the code in the table.
        ctx.set_sample_rate_code(1); // what the selector shows
        const open_state_s before = open_state(ctx);
        rebuild_failure_s f;
        std::unique_ptr<RebuiltDesign> r = rebuild(mutated, f);
        ASSERT_NE(r, nullptr) << f.text.toStdString() << " / " << f.detail.toStdString();
        EXPECT_EQ(open_state(ctx), before);
        if (c.notice_detail.isEmpty()) {
            // A plain rate change yields no notice.
            EXPECT_TRUE(r->notices.empty());
        } else {
            ASSERT_EQ(r->notices.size(), 1u);
            EXPECT_EQ(r->notices[0].caption, QStringLiteral("Error"));
            // A line without a driver or reader yields one Error notice whose detail names the
            // line in hex.
            EXPECT_EQ(r->notices[0].text, QStringLiteral("Internal datastruct error: invalid line_entry table"));
            EXPECT_EQ(r->notices[0].detail, c.notice_detail);
        }
        // An empty wire list in a case means every wire of the open design is expected.
        std::vector<wire_view_s> want = c.wires.empty() ? wires_of(*design) : c.wires;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(wires_of(*r->design()), want);
        EXPECT_EQ(r->design()->module_count(), 4);
        EXPECT_EQ(r->retrieved_sample_rate_code, c.retrieved_rate);
        EXPECT_EQ(r->sample_rate_code(), 1) << "the rate the selector shows";
        EXPECT_TRUE(r->mcu_rebuilt);
        EXPECT_TRUE(boxes.calls.empty()) << "the model shows nothing: " << boxes.describe();
    }
}

TEST_F(RebuildTest, MalformedMcuTablesAreRefused)
{
    const auto mods = chain({kDelay, kEq4});
    bind(channel_ttl_in, mods[1], "Bypass", -2, -2, -2, 4);
    bind(channel_ttl_in, mods[1], "Mute", -2, -2, -2, 4);
    bind(channel_ttl_out, mods[1], "Mute", -2, -2, -2, 2);
    bind(channel_analog, mods[2], "Level@2", -2, -2, 1, 1);
    const device_images_s images = compile_images();
    const QByteArray& mcu = images.mcu;
    const uint16_t a11 = mcu_block_of(mcu, mcu_function::ttl_input);
    const uint16_t a12 = mcu_block_of(mcu, mcu_function::ttl_output);
    const uint16_t a13 = mcu_block_of(mcu, mcu_function::analog_input);
    // Channels are bound counting from 1, but the table counts them from 0. Each TTL input
    // channel's item count sits at a11 + 2 + 4 × channel, so channel 4 is at index 3.
    ASSERT_EQ(u16_at(mcu, a11 + 2 + 4 * 3), 2) << "two items on TTL input channel 4 (3 counted from 0)";
    ASSERT_EQ(u16_at(mcu, a13 + 16), 1) << "one item on analogue channel 0";

    struct refusal {
        const char* what;
        std::function<void(QByteArray&)> mutate;
        // A length of -1 passes the whole table; any other value truncates what the reader may
        // use.
        qsizetype length; // -1 whole table
        QString text;
    };
    // The TTL input items start at a11 + 34, and the analogue channel 0 list at a13 + 48. The
    // expected texts name these addresses in hex.
    const QString list0 = hex4(a11 + 34 + 4);
    const QString list13 = hex4(a13 + 48);
    const refusal cases[] = {
        {"17 items on TTL input channel 3", [&](QByteArray& b) { put_u16(b, a11 + 2 + 4 * 3, 17); }, -1,
         "TTL_in: Invalid ttl_in no=17 of channel 3"},
        {"a TTL input list out of place", [&](QByteArray& b) { put_u16(b, a11 + 4, a11 + 34 + 4); }, -1,
         "TTL_in: Invalid entry address=" + list0 + " of channel 0"},
        {"17 items on analogue channel 0", [&](QByteArray& b) { put_u16(b, a13 + 16, 17); }, -1,
         "Analog_in: Invalid analog_in no=17 of channel 0"},
        {"an analogue list beyond the table", [](QByteArray&) {}, a13 + 48 + 6,
         "Analog_in: Invalid entry address=" + list13 + " of channel 0"},
        {"a TTL input item naming no parameter", [&](QByteArray& b) { put_u16(b, a11 + 34, 0x0777); }, -1,
         "TTL_in: No parameter at addr=0777 mask=0001 of channel 3"},
        {"a TTL output bit beyond the word", [&](QByteArray& b) { put_u16(b, a12 + 4 + 4, 16); }, -1,
         "TTL_out: Invalid bit number=16 at addr=" + hex4(u16_at(mcu, a12 + 2 + 4)) + " of channel 1"},
        {"a command list without analogue inputs", [](QByteArray& b) {
             // Zeroing every analogue-input code in the command list leaves the table without one
             // of the functions it needs.
             for (qsizetype at = 48; at < 96; at += 4)
                 if (u16_at(b, at) == mcu_function::analog_input)
                     put_u16(b, at, 0);
         }, -1, "Not sufficient function infomations"},
    };
    const open_state_s before = open_state(ctx);
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild_failure_s f;
        auto r = reverse_dsp_table(env(), images.dsp, images.dsp.size(), &f);
        ASSERT_NE(r, nullptr) << f.text.toStdString();
        QByteArray b = mcu;
        c.mutate(b);
        // The DSP table is rebuilt afresh for each case, so each MCU refusal starts from a design
        // without MCU data.
        EXPECT_FALSE(reverse_mcu_table(*r, b, c.length < 0 ? b.size() : c.length, &f));
        EXPECT_EQ(f.text, c.text);
        EXPECT_FALSE(r->mcu_rebuilt);
        r.reset();
        EXPECT_EQ(open_state(ctx), before);
    }

    // A TTL output channel whose DSP address is 0 binds nothing.
    QByteArray b = mcu;
    // Channel 1's DSP address is zeroed, so that channel binds nothing. The rebuilt TTL output
    // block then differs from the one retrieved.
    put_u16(b, a12 + 2 + 4, 0);
    rebuild_failure_s f;
    auto r = reverse_dsp_table(env(), images.dsp, images.dsp.size(), &f);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(reverse_mcu_table(*r, b, b.size(), &f)) << f.text.toStdString();
    EXPECT_TRUE(r->bindings(channel_ttl_out).empty());
    EXPECT_EQ(r->bindings(channel_ttl_in).size(), 2u);
    EXPECT_FALSE(r->mcu_matches) << "the TTL output block differs from the retrieved one";
}

TEST_F(RebuildTest, RebindingWritesItsLinesToTheDebugLog)
{
    const auto mods = chain({kDelay});
    bind(channel_ttl_in, mods[1], "Mute", -2, -2, -2, 2);
    const device_images_s images = compile_images();
    const uint16_t address = static_cast<uint16_t>(parameter_table[static_cast<size_t>(row_of(mods[1], "Mute"))].dsp_address);
    // DebugCapture collects the debug lines written while it lives, including those from the
    // rebuild.
    DebugCapture log;
    rebuild_failure_s f;
    auto r = rebuild(images, f);
    ASSERT_NE(r, nullptr) << f.text.toStdString();
    // The row is the rebuilt design's (its rows follow the headers' order).
    int32_t row = -1;
    for (size_t k = 0; k < r->rows().size(); ++k)
        if (r->rows()[k].module_id == static_cast<int32_t>(mods[1]->id) && r->rows()[k].display_text == "Mute")
            row = static_cast<int32_t>(k);
    ASSERT_GE(row, 0);
    // The logged index must be the rebuilt design's row, which differs from the open design's row.
    EXPECT_NE(row, row_of(mods[1], "Mute")) << "the rebuilt rows are numbered apart from the open design's";
    EXPECT_EQ(log.count("TTL_in: addr=" + hex4(address) + " element_index=" + QString::number(row)), 1)
        << log.lines.join('\n').toStdString();
}

// Mutated tables (fixed seed, bounded count): every outcome is a rebuild or a refusal that
// names what was wrong, and the open design never changes.
TEST_F(RebuildTest, MutatedTablesAreRebuiltOrRefusedWithAReason)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* mix = place(kBigMixer, 100, 0);
    dsp_node_s* sel = place(kSelector5, 100, 200);
    dsp_node_s* eq = place(kEq4, 200, 0);
    dsp_node_s* out = place(kOutput, 300, 0);
    for (int k = 0; k < 4; ++k)
        wire(in, k, mix, k);
    wire(in, 4, sel, 0);
    wire(in, 5, sel, 3);
    wire(mix, 0, eq, 0);
    wire(eq, 0, out, 0);
    wire(mix, 2, out, 2);
    wire(sel, 0, out, 3);
    changed();
    bind(channel_ttl_in, sel, "Mute", -2, -2, -2, 1);
    bind(channel_ttl_out, sel, "Select", 0, -1, -2, 2);
    bind(channel_analog, eq, "Level@2", -2, -2, 0, 3);
    const device_images_s images = compile_images();
    const open_state_s before = open_state(ctx);
    const qsizetype words = images.dsp.size() / 2;
    const qsizetype used_from = kParamStart;

    // The fixed seed keeps the 400 runs the same on every execution.
    std::mt19937 rng(20240615u);
    // Both bounds are inclusive.
    auto pick = [&rng](qsizetype lo, qsizetype hi) { return std::uniform_int_distribution<qsizetype>(lo, hi)(rng); };
    int rebuilt = 0, refused = 0;
    for (int run = 0; run < 400; ++run) {
        QByteArray dsp = images.dsp, mcu = images.mcu;
        qsizetype dsp_length = dsp.size(), mcu_length = mcu.size();
        const int mutations = int(pick(1, 3));
        for (int k = 0; k < mutations; ++k) {
            // The cases are, in order: a random word anywhere; a random word after kParamStart; a
            // small value in the first 30 words from kParamStart; a single bit flip; a truncated
            // DSP length; a command-list word at an even offset in 48–95; a random MCU byte at
            // 96–700; a truncated MCU length. The byte offsets assume an MCU image of at least 701
            // bytes.
            switch (pick(0, 7)) {
            case 0: put_word(dsp, pick(0, words - 1), uint16_t(pick(0, 0xFFFF))); break;
            case 1: put_word(dsp, pick(used_from, words - 1), uint16_t(pick(0, 0xFFFF))); break;
            case 2: put_word(dsp, pick(used_from, used_from + 29), uint16_t(pick(0, 300))); break;
            case 3: { const qsizetype w = pick(used_from, words - 1); put_word(dsp, w, word_at(dsp, w) ^ uint16_t(1u << pick(0, 15))); break; }
            case 4: dsp_length = pick(0, dsp.size()); break;
            case 5: put_u16(mcu, pick(48, 95) & ~1, uint16_t(pick(0, 0x900))); break;
            case 6: mcu[pick(96, 700)] = char(pick(0, 255)); break;
            default: mcu_length = pick(0, mcu.size()); break;
            }
        }
        rebuild_failure_s f;
        auto r = reverse_dsp_table(env(), dsp, dsp_length, &f);
        if (r && reverse_mcu_table(*r, mcu, mcu_length, &f)) {
            ++rebuilt;
        } else {
            ++refused;
            EXPECT_FALSE(f.text.isEmpty()) << "run " << run;
            // These two fixed texts carry their specifics only in detail, so detail must not be
            // empty.
            if (f.text == rebuild_text::cant_create || f.text == rebuild_text::invalid_lines) {
                EXPECT_FALSE(f.detail.isEmpty()) << "run " << run;
            }
        }
        r.reset();
        // ASSERT stops at the first run that alters the open design, naming that run.
        ASSERT_EQ(open_state(ctx), before) << "run " << run;
    }
    std::printf("mutated tables: %d rebuilt, %d refused\n", rebuilt, refused);
    EXPECT_GT(rebuilt, 0);
    // At least one rebuild and more than 100 refusals out of 400 runs show that both outcomes were
    // exercised.
    EXPECT_GT(refused, 100);
}

// A branch that reaches no output has no place in the tables (its modules are on no DSP): the
// rebuild has the modules and wires of the paths from Input to Output, which compile to the
// same tables.
TEST_F(RebuildTest, BranchesThatReachNoOutputAreNotInTheTables)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* inv = place(kInvert, 100, 0);
    dsp_node_s* dead = place(kInvert, 100, 100);
    dsp_node_s* dead2 = place(kDelay, 200, 100);
    dsp_node_s* out = place(kOutput, 300, 0);
    wire(in, 0, dead, 0);
    wire(dead, 0, dead2, 0);
    wire(in, 1, inv, 0);
    wire(inv, 0, out, 0);
    changed();
    const device_images_s images = compile_images();
    rebuild_failure_s f;
    auto r = rebuild(images, f);
    ASSERT_NE(r, nullptr) << f.text.toStdString();
    EXPECT_TRUE(r->dsp_matches);
    EXPECT_TRUE(r->mcu_matches);
    const std::vector<module_view_s> on_paths = {
        {in->id, 0, 0, 0, 0x2}, {inv->id, 100, 0, 1, 1}, {out->id, 300, 0, 1, 0}};
    std::vector<module_view_s> want = on_paths;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(modules_of(*r->design()), want);
    std::vector<wire_view_s> wires = {{in->id, 1, inv->id, 0}, {inv->id, 0, out->id, 0}};
    std::sort(wires.begin(), wires.end());
    EXPECT_EQ(wires_of(*r->design()), wires);
}
