/*
 * Builds the fixed catalogue of DSP function types (ids, names, pin counts, cost formulas and pin
 * dependency rules). ModuleLibrary registers that catalogue's rows in a set order. For each
 * registered type it finds the matching row of the module catalogue file, which names the type's
 * definition table, element table and catalogue name. Definition tables are loaded once per name
 * into a cache, and their Fn_Begin rows feed the real-time and non-real-time function number
 * lists. The module catalogue has to be loaded before registration so that rows can be found.
 * init_registry starts over, and free_dsp_function_lib drops every registration and table.
 */
#include "dsp/fn_library.h"

#include "dsp/dsp_design.h"
#include "dsp/library_check.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>

namespace {

// Keeps registration_count within the range that the uint16_t registration_index can hold.
constexpr int kMaxRegistrations = 65536;

// A constant cost is a linear formula with both slopes at zero.
cost_formula_s constant(double c) { return {cost_kind::linear, c, 0.0, 0.0}; }
cost_formula_s linear(double c0, double ca, double cb) { return {cost_kind::linear, c0, ca, cb}; }
// For formula kinds whose coefficients are built into fn_block_s::cost.
cost_formula_s of(cost_kind k) { return {k, 0.0, 0.0, 0.0}; }

struct RowBuilder {
    std::vector<fn_descriptor_s> rows;

    // catalogue_row is the row's position in `rows`, so rows must be added in catalogue order. A
    // row with block false keeps no cost block.
    void add(int32_t id, const QByteArray& name, const QByteArray& description, int in, int out,
             cost_formula_s cost, dependency_rule dep, bool block = true)
    {
        fn_descriptor_s d;
        d.catalogue_row = static_cast<int32_t>(rows.size());
        d.type_id = id;
        d.name = name;
        d.description = description;
        d.dependency = dep;
        d.creates_block = block;
        fn_block_s b;
        b.input_count = in;
        b.output_count = out;
        b.formula = cost;
        d.blocks.push_back(b); // template; copied at registration
        if (!block)
            d.blocks.clear();
        rows.push_back(std::move(d));
    }

    // Eight delay rows: ids first..first+7, "<prefix>_<n>output", "<time>-<n> output".
    void delays(int32_t first, const char* prefix, const char* time, cost_kind k)
    {
        // delays(163, "EDelay", "5ms", ...) with n 3 adds id 165, named "EDelay_3output", with 1
        // input and 3 outputs.
        for (int n = 1; n <= 8; ++n)
            add(first + n - 1, QByteArray(prefix) + "_" + QByteArray::number(n) + "output",
                QByteArray(time) + "-" + QByteArray::number(n) + " output", 1, n, of(k),
                dependency_rule::all_to_all);
    }

    // Four rows with ids first to first+3, each having 1 input and 1 output and its own constant
    // cost. The four calls below use ids 83-86, 88-91, 93-96 and 98-101.
    void notches(int32_t first)
    {
        static const double costs[4] = {14.54, 17.37, 20.2, 23.03};
        static const char* sizes[4] = {"4", "8", "12", "16"};
        for (int i = 0; i < 4; ++i)
            add(first + i, QByteArray("Notch ") + sizes[i], QByteArray("Feedback_Kill_") + sizes[i], 1, 1,
                constant(costs[i]), dependency_rule::all_to_all);
    }
};

// Type ids do not follow row order, and a few names repeat under different ids (rows 68/69 and
// 70/71). The row numbers in the comments are the positions that registration_order and
// block_templates index by.
std::vector<fn_descriptor_s> build_catalogue()
{
    using dep = dependency_rule;
    RowBuilder b;
    b.delays(163, "EDelay", "5ms", cost_kind::delay_a);      // rows 0-7
    b.delays(172, "EDelay50", "50ms", cost_kind::delay_a);   // 8-15
    b.delays(181, "EDelay500", "500ms", cost_kind::delay_a); // 16-23
    b.delays(4, "Delay", "5ms", cost_kind::delay_b);         // 24-31
    b.delays(13, "Delay50", "50ms", cost_kind::delay_b);     // 32-39
    b.delays(22, "Delay500", "500ms", cost_kind::delay_b);   // 40-47
    b.add(32, "BigMixer_1", "4*4", 4, 4, of(cost_kind::mixer_a), dep::all_to_all); // 48
    b.add(33, "BigMixer_2", "8*8", 8, 8, of(cost_kind::mixer_a), dep::all_to_all);
    b.add(34, "BigMixer_3", "16*16", 16, 16, of(cost_kind::mixer_a), dep::all_to_all);
    b.add(36, "AutoMixer_4", "4*1", 4, 4, of(cost_kind::mixer_b), dep::all_to_all); // 51
    b.add(37, "AutoMixer_8", "8*1", 8, 8, of(cost_kind::mixer_b), dep::all_to_all);
    b.add(38, "AutoMixer_16", "16*1", 16, 16, of(cost_kind::mixer_b), dep::all_to_all);
    b.add(40, "Gate-Basic", "Gate-Basic", 1, 1, constant(4.0), dep::audio_only); // 54
    b.add(41, "Gate-With Sidechain", "Gate-With Sidechain", 2, 1, constant(5.58), dep::audio_only);
    b.add(42, "Gate-Advanced", "Gate-Advanced", 2, 2, constant(6.7), dep::audio_only);
    b.add(43, "AGC", "AGC", 1, 1, constant(3.9), dep::audio_only);
    b.add(198, "PageSwitchD", "PageSwitch(D)", 2, 1, linear(4.6, 0.8, 0.0), dep::all_to_all); // 58
    b.add(199, "PageSwitchE", "PageSwitch(E)", 2, 1, constant(4.7), dep::all_to_all);
    b.add(201, "Ducker-Basic", "Ducker-Basic", 2, 1, constant(4.7), dep::all_to_all);
    b.add(105, "GapAmbient", "GapAmbient", 2, 1, constant(3.9), dep::all_to_all);
    b.add(45, "Compressor", "Compressor", 1, 1, constant(3.81), dep::audio_only); // 62
    b.add(102, "Compressor_2", "Compressor type2", 1, 1, constant(3.81), dep::audio_only);
    b.add(0, "Compressor_3", "Compressor type3", 2, 1, constant(3.81), dep::audio_only);
    b.add(46, "Comp-Limiter", "Comp-Limiter", 1, 1, constant(3.81), dep::audio_only); // 65
    b.add(47, "Limiter", "Limiter", 1, 1, constant(3.81), dep::audio_only);
    b.add(103, "Limiter_2", "Limiter type2", 1, 1, constant(3.81), dep::audio_only);
    b.add(49, "Ex_Input", "Input module", 0, 8, constant(11.2), dep::none); // 68
    b.add(50, "Ex_Input", "External Input", 0, 8, constant(11.2), dep::none);
    b.add(52, "Extenal", "Output module", 8, 0, constant(6.4), dep::none); // 70
    b.add(53, "Extenal", "External Output", 8, 0, constant(6.4), dep::none);
    b.add(55, "User_0", "User0", 0, 0, {}, dep::threes_interleaved, false); // 72
    b.add(56, "User_1", "User1", 0, 0, {}, dep::threes_grouped, false);
    b.add(57, "User_anal", "User_anal", 0, 0, {}, dep::one_to_one, false);
    b.add(58, "User_cont", "User_cont", 0, 0, {}, dep::one_to_one, false);
    b.add(61, "Eq_Octave_0", "Octave", 1, 1, constant(4.5), dep::all_to_all); // 76
    b.add(62, "Eq_Octave_1", "One Third Octave", 1, 1, constant(4.5), dep::all_to_all);
    b.add(63, "Eq_Octave_2", "Two Third Octave", 1, 1, constant(4.5), dep::all_to_all);
    b.add(65, "Eq_2_Band", "2 Band", 1, 1, constant(4.5), dep::all_to_all); // 79
    b.add(66, "Eq_4_Band", "4 Band", 1, 1, constant(6.1), dep::all_to_all);
    b.add(67, "Eq_6_Band", "6 Band", 1, 1, constant(7.7), dep::all_to_all);
    b.add(68, "Eq_8_Band", "8 Band", 1, 1, constant(9.3), dep::all_to_all);
    b.add(69, "Eq_10_Band", "10 Band", 1, 1, constant(10.9), dep::all_to_all);
    b.add(70, "Eq_16_Band", "16 Band", 1, 1, constant(15.7), dep::all_to_all);
    b.add(72, "Filter_High_Low_Pass", "High-Low Pass", 1, 1, constant(7.26), dep::all_to_all); // 85
    b.add(73, "Filter_Band_Pass", "Band Pass", 1, 1, constant(4.62), dep::all_to_all);
    b.add(74, "Filter_Band_Stop", "Band Stop", 1, 1, constant(4.62), dep::all_to_all);
    b.add(75, "Filter_Notch", "Notch", 1, 1, constant(7.26), dep::all_to_all);
    b.add(77, "Filter_Crossover_2_Way", "2 Way", 1, 2, linear(2.92, 0.0, 2.8), dep::all_to_all); // 89
    b.add(78, "Filter_Crossover_3_Way", "3 Way", 1, 3, linear(2.92, 0.0, 3.7), dep::all_to_all);
    b.add(79, "Filter_Crossover_4_Way", "4 Way", 1, 4, linear(2.92, 0.0, 4.1), dep::all_to_all);
    b.add(80, "Invert", "Invert", 1, 1, constant(1.5), dep::all_to_all); // 92
    b.notches(83);  // 93-96
    b.notches(88);  // 97-100
    b.notches(93);  // 101-104
    b.notches(98);  // 105-108
    static const int pm_in[4] = {4, 4, 8, 8}, pm_out[4] = {4, 8, 4, 8};
    static const char* pm_name[4] = {"4*4", "4*8", "8*4", "8*8"};
    static const char* pm_desc[4] = {"page_matrix_44", "page_matrix_48", "page_matrix_84", "page_matrix_88"};
    // Four page matrix rows with ids 190-193. All of them share one linear cost and take their pin
    // counts from pm_in and pm_out.
    for (int i = 0; i < 4; ++i) // 109-112
        b.add(190 + i, pm_name[i], pm_desc[i], pm_in[i], pm_out[i], linear(4.6, 3.6, 2.28), dep::all_to_all);
    b.add(196, "5*1", "Selector_5", 5, 1, constant(2.95), dep::all_to_all); // 113
    b.add(197, "8*1", "Selector_8", 8, 1, constant(2.95), dep::all_to_all);
    return std::move(b.rows);
}

// Built once, on first use.
const std::vector<fn_descriptor_s>& catalogue_storage()
{
    static const std::vector<fn_descriptor_s> rows = build_catalogue();
    return rows;
}

// Cost blocks as the create functions make them (one per row but the User rows).
const std::vector<fn_block_s>& block_templates(int row)
{
    // Builds the catalogue a second time, so these templates cannot be touched by later changes to
    // descriptors. The row is not bounds-checked here; register_function checks it before calling.
    static const std::vector<std::vector<fn_block_s>> templates = [] {
        std::vector<std::vector<fn_block_s>> t;
        for (const auto& d : build_catalogue())
            t.push_back(d.blocks);
        return t;
    }();
    return templates[static_cast<size_t>(row)];
}

void add_unique(std::vector<int32_t>& list, int32_t n)
{
    if (std::find(list.begin(), list.end(), n) == list.end())
        list.push_back(n);
}

// The low 16 bits as four uppercase hex digits: -1 gives "FFFF" and 26 gives "001A".
QString hex4(int32_t v)
{
    return QStringLiteral("%1").arg(static_cast<uint32_t>(v) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// `a` and `b` are the block's input and output counts. The result is multiplied by
// sample_rate_code + 1.
float fn_block_s::cost(int32_t a, int32_t /*other_in*/, int32_t b, int32_t /*other_out*/,
                       int sample_rate_code) const
{
    const double k = static_cast<double>(sample_rate_code) + 1.0;
    // For every kind except the delay tables, a block with neither inputs nor outputs costs 0.
    const bool any = a > 0 || b > 0;
    double v = 0.0;
    switch (formula.kind) {
    case cost_kind::linear:
        // PageSwitchD with a=2, b=1 and code 0 gives 4.6 + 0.8*2 = 6.2, and code 1 doubles that to
        // 12.4.
        v = any ? formula.c0 + formula.ca * a + formula.cb * b : 0.0;
        break;
    case cost_kind::delay_a: {
        static const double t[8] = {4.72, 6.12, 7.52, 8.92, 10.32, 11.72, 13.12, 14.52};
        // The delay tables are indexed by output count alone. A count outside 1-8 costs 0.
        v = b >= 1 && b <= 8 ? t[b - 1] : 0.0;
        break;
    }
    case cost_kind::delay_b: {
        static const double t[8] = {6.92, 10.42, 13.92, 17.42, 20.92, 24.42, 27.92, 31.42};
        v = b >= 1 && b <= 8 ? t[b - 1] : 0.0;
        break;
    }
    case cost_kind::mixer_a:
        v = any ? 0.2041 * a + 2.2464 - 0.0075 * a * a + 0.3201 * b + 0.1754 * a * b - 0.0058 * b * b
                : 0.0;
        break;
    case cost_kind::mixer_b:
        // With a=4 this gives 0.44*3 + 3.57 = 4.89 before the sample-rate factor.
        v = any ? 0.44 * (a - 1) + 3.57 : 0.0;
        break;
    }
    return static_cast<float>(v * k);
}

// Replaces every input pin's list of output indices according to the type's rule. Only the first
// kMaxPins pins on each side are visited.
void fn_descriptor_s::build_dependencies(dsp_node_s& m) const
{
    const int ins = std::min<int>(m.input_count, kMaxPins);
    const int outs = std::min<int>(m.output_count, kMaxPins);
    for (int i = 0; i < ins; ++i) {
        auto& deps = m.inputs[static_cast<size_t>(i)].dependencies;
        deps.clear();
        switch (dependency) {
        case dependency_rule::all_to_all:
            for (int j = 0; j < outs; ++j)
                deps.push_back(j);
            break;
        case dependency_rule::audio_only:
            // Links an input only when it and the output both have pin_type 0.
            if (m.inputs[static_cast<size_t>(i)].pin_type == 0)
                for (int j = 0; j < outs; ++j)
                    if (m.outputs[static_cast<size_t>(j)].pin_type == 0)
                        deps.push_back(j);
            break;
        case dependency_rule::none:
            break;
        case dependency_rule::threes_interleaved:
            // Input 4 links to outputs 1, 4 and 7.
            for (int j : {i % 3, i % 3 + 3, i % 3 + 6})
                deps.push_back(j);
            break;
        case dependency_rule::threes_grouped:
            // Input 4 links to outputs 3, 4 and 5.
            for (int j : {3 * (i / 3), 3 * (i / 3) + 1, 3 * (i / 3) + 2})
                deps.push_back(j);
            break;
        case dependency_rule::one_to_one:
            deps.push_back(i);
            break;
        }
    }
}

const std::vector<fn_descriptor_s>& fn_catalogue()
{
    return catalogue_storage();
}

// Registers rows 0-62, then 66, 67, 65, 68 and 70 in that order, then 79-114. Rows 63, 64, 69 and
// 71-78 are never registered by this order.
const std::vector<int>& registration_order()
{
    static const std::vector<int> order = [] {
        std::vector<int> o;
        for (int r = 0; r <= 62; ++r)
            o.push_back(r);
        for (int r : {66, 67, 65, 68, 70})
            o.push_back(r);
        for (int r = 79; r <= 114; ++r)
            o.push_back(r);
        return o;
    }();
    return order;
}

ModuleLibrary::ModuleLibrary() : rows_(catalogue_storage()) {}

ModuleLibrary::~ModuleLibrary() = default;

// Replaces any previous catalogue. On failure, *error gets the reader's text if error is not null.
// The kind is set even after a failed load.
bool ModuleLibrary::load_catalogue(QString* error)
{
    module_catalogue = std::make_unique<TOrv>();
    module_catalogue->setObjectName(QStringLiteral("module_catalogue"));
    module_catalogue->set_report_errors(false); // the caller reports the failure
    const bool ok = module_catalogue->init_date(QString::fromLatin1(kFunObjTable));
    if (!ok && error)
        *error = module_catalogue->error_text();
    module_catalogue->kind = TOrv::kCatalogue;
    return ok;
}

// Loads the catalogue from bytes in memory, with no success result.
void ModuleLibrary::load_catalogue_bytes(const QByteArray& content, const QString& name)
{
    module_catalogue = std::make_unique<TOrv>();
    module_catalogue->load_bytes(content, name);
    module_catalogue->kind = TOrv::kCatalogue;
}

void ModuleLibrary::init_level_globals()
{
    input_signal_floor = output_signal_floor = -60.0f;
    input_overload_threshold = output_overload_threshold = 0.0f;
}

// The order matters: registration needs the catalogue rows, table loading needs the registered
// descriptors, and the check needs the loaded tables.
void ModuleLibrary::init_dsp_function_lib(bool check_tables)
{
    init_registry();
    load_function_tables();
    if (check_tables)
        check_installed_tables();
}

// Clears the table cache and resets tables_loaded_ before registering, so load_function_tables
// loads the tables again.
void ModuleLibrary::init_registry()
{
    fn_table_cache.clear();
    rt_function_numbers.clear();
    nrt_function_numbers.clear();
    tables_loaded_ = false;
    register_all_functions();
}

void ModuleLibrary::load_function_tables()
{
    // The tables load once per registration. After that, register_function loads a new type's
    // table directly.
    if (tables_loaded_)
        return;
    tables_loaded_ = true;
    for (fn_descriptor_s* d : module_registry)
        if (d->has_catalogue_row)
            d->function_table = load_fn_table(d->definition_table_name);
    // The dump of the tables is long: made only while someone reads the log.
    if (platform::debug_log_read(platform::DebugChannel::DebugView))
        dump_fn_tables();
}

void ModuleLibrary::check_installed_tables() { load_errors << check_library_tables(*this); }

void ModuleLibrary::register_all_functions()
{
    // Descriptors dropped from the registry must stop reporting a registration index, or
    // find_module_by_index could match them.
    for (auto* d : module_registry)
        d->registration_index = kNotRegistered;
    module_registry.clear();
    registration_count = 0;
    for (int row : registration_order())
        register_function(row);
}

void ModuleLibrary::register_function(int row)
{
    auto& rows = rows_;
    // Rows outside the catalogue are ignored, and so is every call after kMaxRegistrations
    // registrations.
    if (registration_count >= kMaxRegistrations || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    fn_descriptor_s& d = rows[static_cast<size_t>(row)];
    d.registration_index = static_cast<uint16_t>(registration_count);
    module_registry.push_back(&d);
    ++registration_count;

    // Every registration starts again from a fresh copy of the row's template blocks.
    d.blocks = d.creates_block ? block_templates(row) : std::vector<fn_block_s>{};

    d.has_catalogue_row = false;
    d.function_table = nullptr;
    d.definition_table_name.clear();
    d.element_table_name.clear();
    d.catalogue_name.clear();
    // The first catalogue row with the type's id (column 16); the column is indexed once per load.
    TOrv* catalogue = module_catalogue.get();
    // The three names are read only when a row with the type id is found. Otherwise they stay
    // empty and the descriptor gets no table.
    const bool found = catalogue && catalogue->find_first(TOrv::kCatalogue, 16, d.type_id) >= 0;
    if (found) {
        d.has_catalogue_row = true;
        d.definition_table_name = catalogue->get_str(TOrv::kCatalogue, 5);
        d.element_table_name = catalogue->get_str(TOrv::kCatalogue, 4);
        d.catalogue_name = catalogue->get_str(TOrv::kCatalogue, 1);
        // Before the first load_function_tables, the table is left for that call to load.
        if (tables_loaded_)
            d.function_table = load_fn_table(d.definition_table_name);
    } else {
        platform::debug_log(QStringLiteral("no dsp para format"));
    }

    // Numbers the blocks by their position.
    for (size_t i = 0; i < d.blocks.size(); ++i)
        d.blocks[i].index = static_cast<int32_t>(i);
}

fn_descriptor_s* ModuleLibrary::find_module_by_id(int32_t type_id) const
{
    // Searches from the newest registration, so the last registered descriptor with a given id
    // wins.
    for (auto it = module_registry.rbegin(); it != module_registry.rend(); ++it)
        if ((*it)->type_id == type_id)
            return *it;
    return nullptr;
}

fn_descriptor_s* ModuleLibrary::find_module_by_index(uint16_t index) const
{
    // Null for an index past the end, or for a slot whose descriptor carries a different index.
    if (index < module_registry.size() && module_registry[index]->registration_index == index)
        return module_registry[index];
    return nullptr;
}

// Returns the cached table when one with this name exists. Otherwise it reads the table, caches it
// and returns it, and an empty name or a failed read caches an empty table. The function number
// lists grow only when a table is read, so each cached table adds its numbers once.
fn_table_s* ModuleLibrary::load_fn_table(const QByteArray& name)
{
    for (const auto& t : fn_table_cache)
        if (t->name == name)
            return t.get();
    auto table = std::make_unique<fn_table_s>();
    table->name = name;
    TOrv reader;
    // The reader's errors are collected into load_errors while this local reader exists.
    QObject::connect(&reader, &TOrv::error_reported, [this](const QString& text) { load_errors.append(text); });
    reader.kind = TOrv::kFunctionTable;
    if (!name.isEmpty() && reader.init_date(QString::fromLatin1(name))) {
        reader.kind = TOrv::kFunctionTable;
        for (reader.first(); !reader.end_record(); reader.next())
            add_fun_obj_row(reader, table->rows);
    }
    for (const auto& r : table->rows) {
        if (r.word != "Fn_Begin")
            continue;
        // Only the text before the first '/' is compared, so "Real_Time/x" counts as "Real_Time".
        // Duplicate numbers are dropped.
        const QByteArray q = r.argument.left(r.argument.indexOf('/') < 0 ? r.argument.size()
                                                                           : r.argument.indexOf('/'));
        if (q == "Real_Time")
            add_unique(rt_function_numbers, r.value);
        else if (q == "NonReal_Time")
            add_unique(nrt_function_numbers, r.value);
    }
    fn_table_cache.push_back(std::move(table));
    return fn_table_cache.back().get();
}

// Writes each cached table (a header, one line per row, then three blank lines) followed by both
// function number lists. Every line goes to the debug log and is also returned.
QStringList ModuleLibrary::dump_fn_tables() const
{
    QStringList lines;
    for (const auto& t : fn_table_cache) {
        lines << QStringLiteral("table=") + QString::fromLatin1(t->name)
                     + QStringLiteral("        ===============================");
        for (const auto& r : t->rows)
            lines << platform::from_8bit(r.word) + QStringLiteral(" : ") + platform::from_8bit(r.argument)
                         + QStringLiteral(" : ") + hex4(r.value) + QStringLiteral(" : ") + hex4(r.number)
                         + QStringLiteral(" : ") + platform::from_8bit(r.comment);
        lines << QString() << QString() << QString();
    }
    lines << QStringLiteral("< rt fn no >");
    for (int32_t n : rt_function_numbers)
        lines << QString::number(n);
    lines << QString();
    lines << QStringLiteral("< nrt fn no >");
    for (int32_t n : nrt_function_numbers)
        lines << QString::number(n);
    for (const auto& l : lines)
        platform::debug_log(l);
    return lines;
}

// The descriptors stay in the catalogue but become unregistered, with no names, table or blocks. A
// call to init_dsp_function_lib is needed before use again.
void ModuleLibrary::free_dsp_function_lib()
{
    fn_table_cache.clear();
    rt_function_numbers.clear();
    nrt_function_numbers.clear();
    for (auto* d : module_registry) {
        d->registration_index = kNotRegistered;
        d->definition_table_name.clear();
        d->element_table_name.clear();
        d->catalogue_name.clear();
        d->has_catalogue_row = false;
        d->function_table = nullptr;
        d->blocks.clear();
    }
    module_registry.clear();
    registration_count = 0;
    tables_loaded_ = false;
}
