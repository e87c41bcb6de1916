// Every control of every module type, end to end, through the started program and the processor
// simulator. The registered module types stand in a table of designs (all of them at once would
// not fit one DSP), every pin of a type wired: its inputs from the Input module, its outputs
// gathered by 8*1 selectors into the Output module. For each design: "Store preset"; every bound
// control of every module window and second-level window changed as a user changes it (press,
// drag, step, pick), through a Monitor mirror for one control of each kind; the simulator's
// memory word of each holds the new field and keeps every other bit; "Retrieve preset" into a
// design the program never saw shows every control as set. Then the same after "Data
// synchronize".
#include "processor_words_fixture.h"

#include "controls/control_registry.h"
#include "dsp/fn_library.h"

#include <set>

using namespace words;

namespace {

constexpr int32_t kCollectorType = 197; // 8*1 selector: gathers eight outputs into one line
constexpr int kCollectorInputs = 8;
constexpr int kOutputInputs = 8;

struct design_s {
    std::vector<int32_t> types; // the modules under test
    bool endpoints = false;     // the Input and Output modules' controls too
    bool mirrors = false;       // a Monitor mirror of each control kind
};

struct part_s {
    const char* name;
    std::vector<design_s> designs;
};

// The registered types in designs that fit DSP0 (loads from the cost formulas, every pin in
// use: each design stays below 96 %) and exterior memory (5 ms delay lines take 240 words).
const std::vector<part_s>& parts()
{
    static const std::vector<part_s> p = {
        {"MixersAndDynamics",
         {{{34, 32, 36}, true, true}, // 16x16 and 4x4 mixers, 4-channel automixer
          {{33, 37, 38, 40, 41, 42, 43}}}},
        {"RoutingAndCompressors",
         {{{193, 196, 197, 198, 199}},             // 8*8 page matrix, selectors, page switches
          {{192, 201, 105, 45, 46, 47, 103, 80}}, // 8*4 matrix, ducker, ambience, dynamics, invert
          {{191, 190}}}},                          // 4*8 and 4*4 page matrices
        {"EqualisersFiltersCrossovers", {{{65, 66, 67, 68, 69, 70, 72, 73, 74}}, {{75, 77, 78, 79, 83}}}},
        {"FeedbackKill", {{{84, 85, 86}}, {{88, 89, 90}}, {{91, 93, 94}}, {{95, 96, 98}}, {{99, 100, 101}}}},
        {"ShortDelays",
         {{{11, 10, 163}}, {{9, 8, 7}}, {{6, 5, 4, 164, 165, 166, 167}}, {{168, 169, 170, 13, 14}}}},
        {"LongDelays50", {{{20, 19, 172}}, {{18, 17, 16}}, {{15, 22, 23, 24, 173, 174}}, {{175, 176, 177, 178, 179}}}},
        {"LongDelays500", {{{29, 28, 181}}, {{27, 26, 25}}, {{182, 183, 184, 185, 186}}, {{187, 188}}}},
    };
    return p;
}

// A module under test, as it is found again after a retrieve.
struct place_s {
    int32_t type;
    int32_t x, y;
    auto operator<=>(const place_s&) const = default;
};

// A row by its module and its place among the module's rows.
struct row_key_s {
    place_s module;
    int offset;
    auto operator<=>(const row_key_s&) const = default;
};

std::string describe(const parameterlist& r)
{
    return QStringLiteral("%1 \"%2\" (in %3, out %4, band %5) at %6 bit %7")
        .arg(QString::fromLatin1(r.name), QString::fromLatin1(r.display_text))
        .arg(r.level_link)
        .arg(r.level_channel)
        .arg(r.eq_band)
        .arg(r.dsp_address, 4, 16, QLatin1Char('0'))
        .arg(r.dsp_bit)
        .toStdString();
}

} // namespace

class EveryControl : public ProcessorWords, public ::testing::WithParamInterface<size_t> {
protected:
    // ---- the design -------------------------------------------------------------------------------
    // Places and wires the design in the open (empty) design window, compiles it.
    void build(const design_s& d)
    {
        DspDesign& ds = design();
        auto place = [&](int32_t type, int x, int y) {
            dsp_node_s* m = ds.add_module(type, QByteArray(), false, 0, x, y);
            if (m)
                ds.create_component_form(m, QByteArray());
            return m;
        };
        dsp_node_s* in = place(kInputType, 20, 20);
        dsp_node_s* out = place(kOutputType, 1200, 20);
        ASSERT_TRUE(in && out);
        under_test.clear();
        if (d.endpoints)
            under_test = {{kInputType, 20, 20}, {kOutputType, 1200, 20}};
        std::vector<dsp_node_s*> collectors;
        int gathered = 0;
        for (size_t k = 0; k < d.types.size(); ++k) {
            const int x = 160 + 140 * int(k % 6), y = 20 + 150 * int(k / 6);
            dsp_node_s* m = place(d.types[k], x, y);
            ASSERT_NE(m, nullptr) << d.types[k];
            under_test.push_back({d.types[k], x, y});
            for (int i = 0; i < m->input_count; ++i)
                ASSERT_NE(ds.connect(in, i % in->output_count, m, i), nullptr);
            for (int o = 0; o < m->output_count; ++o, ++gathered) {
                if (gathered % kCollectorInputs == 0) {
                    ASSERT_LT(int(collectors.size()), kOutputInputs);
                    collectors.push_back(place(kCollectorType, 1040, 20 + 60 * int(collectors.size())));
                    ASSERT_NE(collectors.back(), nullptr);
                }
                ASSERT_NE(ds.connect(m, o, collectors.back(), gathered % kCollectorInputs), nullptr);
            }
        }
        for (int j = 0; j < kOutputInputs; ++j)
            ASSERT_NE(j < int(collectors.size()) ? ds.connect(collectors[size_t(j)], 0, out, j) : ds.connect(in, j, out, j),
                      nullptr);
        ds.design_changed(0);
        ASSERT_LE(ds.usage()[0].load, kCompileLoadLimit);
        compile_open_design();
    }

    // The modules under test in the open design, in the design's order.
    std::vector<std::pair<place_s, dsp_node_s*>> modules_under_test()
    {
        std::vector<std::pair<place_s, dsp_node_s*>> out;
        for (const place_s& p : under_test) {
            dsp_node_s* m = module_at(p.type, p.x, p.y);
            EXPECT_NE(m, nullptr) << p.type << " at " << p.x << "," << p.y;
            if (m)
                out.emplace_back(p, m);
        }
        return out;
    }
    int first_row(const dsp_node_s* m) const
    {
        for (int r = 0; r < ctx.row_count(); ++r)
            if (ctx.row(r)->module_id == int32_t(m->id))
                return r;
        return -1;
    }
    static bool bound(const parameterlist* r)
    {
        return r && ((r->output_target == 0 && r->dsp_address >= 0) || r->output_target == 1);
    }
    // Every control the user operates of a module: its window's knobs, check buttons and combo
    // boxes and its second-level windows' faders and check buttons whose rows reach the
    // processor.
    std::vector<QWidget*> user_controls(dsp_node_s* m)
    {
        std::vector<QWidget*> out;
        TComponentForm* w = shell.module_windows.window_of(m);
        EXPECT_NE(w, nullptr);
        if (!w)
            return out;
        shell.module_windows.show(m);
        auto take = [&](QWidget* parent) {
            for (QWidget* c : parent->findChildren<QWidget*>()) {
                if (!qobject_cast<TBMPKnob*>(c) && !qobject_cast<TSCheckButton*>(c) && !qobject_cast<TORVComboBox*>(c)
                    && !qobject_cast<TDovirivBar*>(c))
                    continue;
                if (c->parentWidget() && qobject_cast<TComponentForm*>(c->window()) != qobject_cast<TComponentForm*>(parent))
                    continue;
                if (bound(ctx.row(as_param_control(c)->para_idx())))
                    out.push_back(c);
            }
        };
        take(w);
        for (Tleve_button* level : w->findChildren<Tleve_button*>()) {
            QTest::mouseClick(level, Qt::LeftButton);
            auto* second = qobject_cast<TComponentForm*>(level->level_window);
            EXPECT_NE(second, nullptr);
            if (second)
                take(second);
        }
        return out;
    }

    // ---- Monitor mirrors ----------------------------------------------------------------------------
    // One control of each kind of the modules under test, copied from its window ("Copy") and
    // pasted onto the Monitor window; the mirror is what the user then operates for its row.
    void paste_mirrors()
    {
        MainForm->ShowImageControlWindow1->trigger();
        TImageForm* monitor = MainForm->monitor_window();
        ASSERT_TRUE(monitor && monitor->isVisible());
        std::set<QByteArray> kinds;
        int x = 10;
        for (auto& [place, m] : modules_under_test()) {
            for (QWidget* c : user_controls(m)) {
                const QByteArray kind = control_class_name(c);
                if (kinds.count(kind))
                    continue;
                kinds.insert(kind);
                auto* pc = dynamic_cast<PanelControl*>(c);
                ASSERT_NE(pc, nullptr);
                QAction* copy = pc->popup_item(QStringLiteral("Copy")) ? pc->popup_item(QStringLiteral("Copy"))
                                                                         : pc->popup_item(QStringLiteral("&Copy"));
                ASSERT_NE(copy, nullptr) << kind.constData();
                copy->trigger();
                const size_t before = monitor->placed_controls().size();
                monitor->editor().mouse_down(panel_button::right, {x, 30});
                monitor->Paste1Click();
                ASSERT_EQ(monitor->placed_controls().size(), before + 1) << kind.constData();
                // A combo box stands on a holder panel of its own.
                QWidget* placed = monitor->placed_controls().back();
                QWidget* mirror = as_param_control(placed) ? placed : placed->findChild<TORVComboBox*>();
                ASSERT_NE(mirror, nullptr) << kind.constData();
                ASSERT_EQ(as_param_control(mirror)->para_idx(), as_param_control(c)->para_idx());
                mirrors[as_param_control(c)->para_idx()] = mirror;
                x += 220;
            }
        }
        EXPECT_EQ(kinds, (std::set<QByteArray>{"TBMPKnob", "TSCheckButton", "TORVComboBox", "TDovirivBar"}));
    }

    // ---- operating the controls ---------------------------------------------------------------------
    // Changes every control of the modules under test as the user does (its Monitor mirror where
    // it has one), in the design's order or the reverse (an exclusive group then ends with
    // another button pressed); momentary buttons are pressed and held. Sends what the output
    // queue holds; the rows' values before are in `before`.
    void operate(bool reverse)
    {
        before_values.clear();
        for (int r = 0; r < ctx.row_count(); ++r)
            before_values.push_back(ctx.row(r)->value);
        held.clear();
        std::vector<QWidget*> controls;
        for (auto& [place, m] : modules_under_test())
            for (QWidget* c : user_controls(m))
                controls.push_back(c);
        if (reverse)
            std::reverse(controls.begin(), controls.end());
        operated = 0;
        for (QWidget* c : controls) {
            const int row = as_param_control(c)->para_idx();
            const auto mirror = mirrors.find(row);
            QWidget* target = mirror != mirrors.end() && mirror->second ? mirror->second : c;
            const float was = ctx.row(row)->value;
            bool must_change = true;
            if (auto* k = qobject_cast<TBMPKnob*>(target)) {
                step(k);
            } else if (auto* f = qobject_cast<TDovirivBar*>(target)) {
                drag(f);
            } else if (auto* x = qobject_cast<TORVComboBox*>(target)) {
                pick(x, (x->currentIndex() + 1) % x->count());
                must_change = x->count() > 1;
            } else if (auto* b = qobject_cast<TSCheckButton*>(target)) {
                // A button of an exclusive group that is down stays down.
                must_change = !(b->mode == 1 && b->Down());
                if (b->momentary == 1) {
                    QTest::mousePress(b, Qt::LeftButton);
                    held.push_back(b);
                } else {
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
            ++operated;
            if (must_change) {
                EXPECT_NE(ctx.row(row)->value, was) << control_class_name(target).constData() << " "
                                                    << describe(*ctx.row(row));
            }
        }
        send_queued();
    }
    // Releases the momentary buttons held and sends.
    void release_held()
    {
        for (TSCheckButton* b : held)
            QTest::mouseRelease(b, Qt::LeftButton);
        held.clear();
        send_queued();
    }

    // ---- what the processor holds ---------------------------------------------------------------------
    // The processor's words of every bound DSP address of the design.
    std::map<uint16_t, uint16_t> processor_words()
    {
        std::map<uint16_t, uint16_t> w;
        for (int r = 0; r < ctx.row_count(); ++r)
            if (const parameterlist* p = ctx.row(r); bound(p) && p->output_target == 0)
                w[uint16_t(p->dsp_address)] = sim().dsp_word(uint16_t(p->dsp_address));
        return w;
    }
    // Every bound word of the design: as it was, with the field of every row whose value
    // changed replaced; every other bit kept.
    void expect_words(const std::map<uint16_t, uint16_t>& was)
    {
        std::map<uint16_t, uint16_t> expected = was;
        std::map<uint16_t, std::string> what;
        int changed = 0;
        for (int r = 0; r < ctx.row_count() && r < int(before_values.size()); ++r) {
            const parameterlist* p = ctx.row(r);
            if (!bound(p) || p->value == before_values[size_t(r)])
                continue;
            ++changed;
            if (p->output_target == 1) {
                EXPECT_EQ(sim().mcu_word(uint16_t(p->mcu_address)), expected_field(*p).bits) << describe(*p);
                continue;
            }
            const uint16_t a = uint16_t(p->dsp_address);
            const auto base = was.find(a);
            ASSERT_NE(base, was.end()) << describe(*p);
            uint16_t& w = expected[a];
            const field_s f = expected_field(*p);
            w = uint16_t((w & ~f.mask) | f.bits);
            what[a] += describe(*p) + "; ";
        }
        EXPECT_GT(changed, 0);
        for (const auto& [a, w] : expected)
            EXPECT_EQ(sim().dsp_word(a), w) << "word " << std::hex << a << ": " << what[a];
    }

    // The values of the rows changed, by their place, to find them again after a retrieve.
    std::map<row_key_s, float> values_set()
    {
        std::map<row_key_s, float> out;
        for (auto& [place, m] : modules_under_test()) {
            const int first = first_row(m);
            for (int r = first; r >= 0 && r < ctx.row_count() && ctx.row(r)->module_id == int32_t(m->id); ++r)
                if (bound(ctx.row(r)) && r < int(before_values.size()) && ctx.row(r)->value != before_values[size_t(r)])
                    out[{place, r - first}] = ctx.row(r)->value;
        }
        return out;
    }
    // Every control of the retrieved design shows the value its row was set to (a scaled value
    // within the step of its digits).
    void expect_shown(const std::map<row_key_s, float>& set)
    {
        std::map<place_s, dsp_node_s*> by_place;
        for (auto& [place, m] : modules_under_test()) {
            by_place[place] = m;
            user_controls(m); // opens the second-level windows: their controls show their rows
        }
        for (const auto& [key, v] : set) {
            dsp_node_s* m = by_place[key.module];
            ASSERT_NE(m, nullptr);
            const int r = first_row(m) + key.offset;
            const parameterlist* p = ctx.row(r);
            ASSERT_TRUE(p && p->module_id == int32_t(m->id));
            const float step = p->digits > 0 ? std::pow(10.0f, -float(p->digits)) : 0.0f;
            const float tolerance = step * 1.01f + 1e-4f;
            EXPECT_NEAR(p->value, v, tolerance) << describe(*p);
            QWidget* c = shell.controls.main_control(r);
            ASSERT_NE(c, nullptr) << describe(*p);
            if (auto* k = qobject_cast<TBMPKnob*>(c))
                EXPECT_NEAR(k->Position(), v, tolerance) << describe(*p);
            else if (auto* f = qobject_cast<TDovirivBar*>(c))
                EXPECT_NEAR(f->Position(), v, tolerance) << describe(*p);
            else if (auto* b = qobject_cast<TSCheckButton*>(c))
                EXPECT_EQ(b->Down(), v == 1.0f) << describe(*p);
            else if (auto* x = qobject_cast<TORVComboBox*>(c)) {
                ASSERT_GE(x->currentIndex(), 0) << describe(*p);
                EXPECT_NEAR(x->items()[size_t(x->currentIndex())].value, v, tolerance) << describe(*p);
            }
        }
    }

    // ---- the whole round of one design ------------------------------------------------------------
    void run(const design_s& d)
    {
        mirrors.clear();
        build(d);
        if (HasFatalFailure())
            return;
        if (d.mirrors)
            paste_mirrors();

        // "Store preset": the processor holds and runs the compiled design.
        store_preset();
        if (HasFatalFailure())
            return;
        const std::map<uint16_t, uint16_t> stored = processor_words();
        for (const auto& [a, w] : stored)
            ASSERT_EQ(w, image_word(compiled, a)) << "word " << std::hex << a << " as compiled";
        operate(false);
        expect_words(stored);
        release_held();
        expect_words(stored);
        const std::map<row_key_s, float> after_store = values_set();
        EXPECT_FALSE(after_store.empty());
        mirrors.clear();
        retrieve_into_a_fresh_design();
        if (HasFatalFailure())
            return;
        expect_shown(after_store);

        // "Data synchronize" with the retrieved design: the words read back, then the same.
        go_off_line();
        if (d.mirrors)
            paste_mirrors();
        synchronise();
        if (HasFatalFailure())
            return;
        const std::map<uint16_t, uint16_t> synchronised = processor_words();
        operate(true);
        expect_words(synchronised);
        release_held();
        expect_words(synchronised);
        const std::map<row_key_s, float> after_sync = values_set();
        mirrors.clear();
        retrieve_into_a_fresh_design();
        if (HasFatalFailure())
            return;
        expect_shown(after_sync);

        // The next design starts in a new empty one, off line.
        go_off_line();
        ctx.set_design_modified(0);
        ASSERT_TRUE(MainForm->documents().file_new());
    }

    std::vector<place_s> under_test;
    std::map<int, QWidget*> mirrors; // row -> its Monitor mirror
    std::vector<float> before_values;
    std::vector<TSCheckButton*> held;
    int operated = 0;
};

// The designs hold every registered type once (Input and Output as the endpoints under test).
TEST(EveryControlDesigns, HoldEveryRegisteredTypeOnce)
{
    std::multiset<int32_t> types;
    for (const part_s& p : parts())
        for (const design_s& d : p.designs) {
            types.insert(d.types.begin(), d.types.end());
            if (d.endpoints)
                types.insert({kInputType, kOutputType});
        }
    std::multiset<int32_t> registered;
    for (int index : registration_order())
        registered.insert(fn_catalogue()[size_t(index)].type_id);
    EXPECT_EQ(registered.size(), size_t(kRegisteredTypes));
    EXPECT_EQ(types, registered);
}

TEST_P(EveryControl, ReachesTheProcessorAndComesBack)
{
    const part_s& part = parts()[GetParam()];
    for (size_t k = 0; k < part.designs.size(); ++k) {
        SCOPED_TRACE("design " + std::to_string(k + 1) + " of " + part.name);
        run(part.designs[k]);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, EveryControl, ::testing::Range<size_t>(0, parts().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(parts()[i.param].name); });
