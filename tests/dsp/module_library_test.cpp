// The installed module library: every registered type has its catalogue row as the
// registration table gives it (name, id, pins, palette folder, document kinds), its tables pass
// the start-up check and its function numbers are listed and run by the processor; a broken
// table is named with its line at start-up; a design of 20 types across the families compiles
// with consistent tables and the expected DSP load.
#include "compiler_fixture.h"
#include "support/file_bytes.h"
#include "support/module_library_design.h"

#include "dsp/device_images.h"
#include "dsp/library_check.h"
#include "tools/procsim/procsim_core.h"
#include "tools/procsim/procsim_function_numbers.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace compiler_test;

namespace {

// One module row of the catalogue as read_catalogue returns it, stored in its map under the type
// id; the checks compare these fields with the registration table and the palette families.
struct catalogue_entry_s {
    QByteArray name;
    QByteArray folder; // folder path, levels joined by "/"
    // The row's own depth, from column 2; its folder is made of the folder names at depths 1 up to
    // one less than this.
    int level = 0;
    int inputs = 0, outputs = 0;
    QByteArray input_pins, output_pins;
    // Column 12 read as a number; every registered type is expected to carry 3 here.
    int kinds = 0;
    // Columns 4 and 5 as text; the notch-set check compares element across the four sets.
    QByteArray element, function;
};

// Walks the catalogue rows in order, so each module row takes its folder path from the folder rows
// that came before it. A row whose id in column 16 is negative is a folder row: it only records
// its name for its depth and makes no entry. Module rows are keyed by id, so a later row with the
// same id replaces an earlier one.
std::map<int32_t, catalogue_entry_s> read_catalogue(TOrv& t)
{
    std::map<int32_t, catalogue_entry_s> out;
    // One folder name per depth, 0 to 4; a folder row overwrites only its own depth, so a path
    // always uses the latest folder seen at each depth above the module.
    std::vector<QByteArray> folders(5);
    t.kind = TOrv::kCatalogue;
    for (int at = 0; at < t.row_count(); ++at) {
        t.SetRecord(at);
        const int32_t id = t.get_int(TOrv::kCatalogue, 16);
        const int level = t.get_str(TOrv::kCatalogue, 2).toInt();
        const QByteArray name = t.get_str(TOrv::kCatalogue, 1);
        if (id < 0) {
            folders[static_cast<size_t>(level)] = name;
            continue;
        }
        catalogue_entry_s e;
        e.name = name;
        e.level = level;
        // Depth 1 gives an empty folder; depth 3 under folder rows "Delay" at depth 1 and "EDelay
        // 5 ms" at depth 2 gives "Delay/EDelay 5 ms".
        for (int l = 1; l < level; ++l)
            e.folder += (l > 1 ? "/" : "") + folders[static_cast<size_t>(l)];
        // The pin counts come from columns 9 and 10, the pin strings from columns 14 and 15.
        e.inputs = t.get_str(TOrv::kCatalogue, 9).toInt();
        e.outputs = t.get_str(TOrv::kCatalogue, 10).toInt();
        e.input_pins = t.get_str(TOrv::kCatalogue, 14);
        e.output_pins = t.get_str(TOrv::kCatalogue, 15);
        e.kinds = t.get_int(TOrv::kCatalogue, 12);
        e.element = t.get_str(TOrv::kCatalogue, 4);
        e.function = t.get_str(TOrv::kCatalogue, 5);
        out[id] = e;
        // The table kind is set to the catalogue again before the next row is selected, as it was
        // before the first row.
        t.kind = TOrv::kCatalogue;
    }
    return out;
}

// Pins of a pin string (digits before "E").
QByteArray pin_types(const QByteArray& pins)
{
    QByteArray types;
    // Characters are taken up to the first 'E' with every 'N' dropped, so "0N0E1" gives "00"; a
    // string without 'E' is read to its end.
    for (char c : pins) {
        if (c == 'E')
            break;
        if (c != 'N')
            types += c;
    }
    return types;
}

} // namespace

// No members of its own: the loaded library, the design and compile come from CompilerTest.
class ModuleLibraryTables : public CompilerTest {};

// Checks each of the 104 registered descriptors against the catalogue row of its type id, then
// that a set of unregistered ids has no row at all.
TEST_F(ModuleLibraryTables, EveryRegisteredTypeHasItsCatalogueRowAndSoundTables)
{
    // Any load errors are printed one per line, so the broken table can be read from the failure.
    EXPECT_TRUE(library.load_errors.isEmpty()) << library.load_errors.join('\n').toStdString();
    const auto catalogue = read_catalogue(*library.module_catalogue);
    ASSERT_EQ(library.module_registry.size(), 104u);
    for (const fn_descriptor_s* d : library.module_registry) {
        SCOPED_TRACE(d->type_id);
        // Asserted first, so catalogue.at below is never reached for a type without a row.
        ASSERT_TRUE(d->has_catalogue_row) << d->name.constData();
        ASSERT_NE(d->function_table, nullptr);
        const catalogue_entry_s& e = catalogue.at(d->type_id);
        // Column 1: the registered name; the end modules by the names the design compares.
        EXPECT_EQ(e.name, d->type_id == 49 || d->type_id == 52 ? d->description : d->name);
        // The descriptor keeps the name its row actually carries, the two end modules' description
        // included.
        EXPECT_EQ(d->catalogue_name, e.name);
        // Exactly one block per type, so the row's pin counts must equal that block's.
        ASSERT_EQ(d->blocks.size(), 1u);
        EXPECT_EQ(e.inputs, d->blocks.front().input_count);
        EXPECT_EQ(e.outputs, d->blocks.front().output_count);
        // A pin string holds at most 16 pins per side.
        EXPECT_LE(e.inputs, 16);
        EXPECT_LE(e.outputs, 16);
        // Every pin is an audio pin (type 0), the audio-only types' included.
        EXPECT_EQ(pin_types(e.input_pins), QByteArray(e.inputs, '0'));
        EXPECT_EQ(pin_types(e.output_pins), QByteArray(e.outputs, '0'));
        EXPECT_EQ(e.kinds, 3) << "offered in both document kinds";
        // A module row must sit under a named folder row, so its depth is at least 2.
        EXPECT_FALSE(e.folder.isEmpty());
    }
    // Types the library never registers have no row.
    for (int32_t id : {50, 53, 102, 0, 55, 56, 57, 58, 61, 62, 63})
        EXPECT_EQ(catalogue.count(id), 0u) << id;
}

// Gives the palette folder of every family in registration order and checks that each id lies in
// its family's folder. The families list 104 distinct ids, so with 104 ids placed and 104
// catalogue rows, the families name every row.
TEST_F(ModuleLibraryTables, FamiliesShareAPaletteFolderInTheOrderOfTheRegistrationTable)
{
    const auto catalogue = read_catalogue(*library.module_catalogue);
    struct family_s {
        const char* folder;
        std::vector<int32_t> ids;
    };
    // range(163, 8) gives the eight ids 163 to 170.
    auto range = [](int32_t first, int count) {
        std::vector<int32_t> v;
        for (int k = 0; k < count; ++k)
            v.push_back(first + k);
        return v;
    };
    // The notch sets start five ids apart (83, 88, 93, 98), so member k of set s + 1 is id 83 + 5s
    // + k, and it is compared with id 83 + k of the first set.
    const family_s families[] = {
        {"Input/Output", {49, 52}},
        {"Delay/EDelay 5 ms", range(163, 8)},
        {"Delay/EDelay 50 ms", range(172, 8)},
        {"Delay/EDelay 500 ms", range(181, 8)},
        {"Delay/Delay 5 ms", range(4, 8)},
        {"Delay/Delay 50 ms", range(13, 8)},
        {"Delay/Delay 500 ms", range(22, 8)},
        {"Mixers", {32, 33, 34}},
        {"Automixers", {36, 37, 38}},
        {"Gates and AGC", {40, 41, 42, 43}},
        {"Paging", {198, 199}},
        {"Ducking and ambience", {201, 105}},
        {"Compressors and limiters", {45, 46, 47, 103}},
        {"Equalisers", {65, 66, 67, 68, 69, 70}},
        {"Filters", {72, 73, 74, 75}},
        {"Crossovers", {77, 78, 79}},
        {"Utility", {80}},
        {"Feedback kill/Notch set 1", range(83, 4)},
        {"Feedback kill/Notch set 2", range(88, 4)},
        {"Feedback kill/Notch set 3", range(93, 4)},
        {"Feedback kill/Notch set 4", range(98, 4)},
        {"Page matrices", range(190, 4)},
        {"Selectors", {196, 197}},
    };
    size_t placed = 0;
    for (const auto& f : families) {
        for (int32_t id : f.ids) {
            // Asserted, so the folder check below never reads a missing id.
            ASSERT_EQ(catalogue.count(id), 1u) << id;
            EXPECT_EQ(catalogue.at(id).folder, QByteArray(f.folder)) << id;
            ++placed;
        }
    }
    EXPECT_EQ(placed, 104u);
    EXPECT_EQ(catalogue.size(), 104u);
    // The four notch sets are one family: the same tables under four folders.
    for (int set = 1; set < 4; ++set)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(catalogue.at(83 + 5 * set + k).element, catalogue.at(83 + k).element);
}

TEST_F(ModuleLibraryTables, FunctionNumbersAreListedWithWhatTheyDoAndRunByTheProcessor)
{
    // The function list is read from the source tree's data folder, not from the installed copy.
    const QByteArray list = file_bytes(QStringLiteral(TESSALY_SOURCE_DIR) + QStringLiteral("/data/Data/dsp_functions.txt"));
    ASSERT_FALSE(list.isEmpty());
    struct listed_s {
        QString kind, table, what;
    };
    // Keyed by number and kind, since one number may be listed once as Real_Time and once as
    // NonReal_Time; a repeated key keeps its last line.
    std::map<std::pair<int, QString>, listed_s> listed;
    // A listed line is a number, the kind, a table name starting with Fn_ and a non-empty
    // description; blank lines, headings and any other line do not match and are skipped.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(Real_Time|NonReal_Time)\\s+(Fn_\\S+)\\s+(\\S.*)$"));
    for (const QByteArray& l : list.split('\n')) {
        const auto m = line.match(QString::fromLatin1(l));
        if (m.hasMatch())
            listed[{m.captured(1).toInt(), m.captured(2)}] = {m.captured(2), m.captured(3), m.captured(4)};
    }
    std::set<std::pair<int, QString>> defined;
    // Each Fn_Begin row of a cached function table opens a function: its value is the number, and
    // the first '/'-separated part of its argument is the kind.
    for (const auto& t : library.fn_table_cache) {
        for (const auto& r : t->rows) {
            if (r.word != "Fn_Begin")
                continue;
            const QString kind = QString::fromLatin1(r.argument.split('/').value(0));
            defined.insert({r.value, kind});
            const auto it = listed.find({r.value, kind});
            // Asserted, because it->second is read right after.
            ASSERT_NE(it, listed.end()) << r.value << " of " << t->name.constData() << " is not listed";
            // The listed table must be the very table that defines the number.
            EXPECT_EQ(it->second.table, QString::fromLatin1(t->name)) << r.value;
            EXPECT_FALSE(it->second.what.trimmed().isEmpty()) << r.value;
        }
    }
    // The reverse direction: a listed number that no table defines fails here.
    for (const auto& [key, l] : listed)
        EXPECT_EQ(defined.count(key), 1u) << key.first << " is listed but no table defines it";

    // The processor runs exactly the numbers the tables define.
    std::set<int> rt(library.rt_function_numbers.begin(), library.rt_function_numbers.end());
    // Compared as sets, so neither the order nor any repeats in either list count.
    std::set<int> nrt(library.nrt_function_numbers.begin(), library.nrt_function_numbers.end());
    EXPECT_EQ(std::set<int>(procsim_rt_function_numbers.begin(), procsim_rt_function_numbers.end()), rt);
    EXPECT_EQ(std::set<int>(procsim_nrt_function_numbers.begin(), procsim_nrt_function_numbers.end()), nrt);
}

// Element-table rules, each broken once; the problem names the table and the line.
TEST(ModuleLibraryCheck, ABrokenElementTableIsNamedWithItsLine)
{
    // One element table as bytes, the pin counts of its type, and the text expected in the single
    // problem reported.
    struct case_s {
        const char* what;
        QByteArray table;
        int inputs, outputs;
        QString problem; // empty: sound
    };
    const case_s cases[] = {
        {"sound", "BMPknob,Gain,10,10,41,57,-60,12,K0 Gain,4,,1,,1,0,,Gain,-1,-1\n", 1, 1, {}},
        {"a binding line of two rows", "PanLabel,A,0,0,60,16,A,,,0,,0,,0,,,,,\nBMPknob,Gain,10,10,41,57,-60,12,K0 Gain,4,,2,,1,0,,Gain,-1,-1\n",
         1, 1, QStringLiteral("Element table \"El_T\", line 2: a control that binds a row must make one row, not 2")},
        {"a label that makes a row", "PanLabel,A,0,0,60,16,A,,,0,,1,,0,,,,,\n", 1, 1,
         QStringLiteral("Element table \"El_T\", line 1: \"PanLabel\" binds no row but makes one")},
        {"a knob without its face digit", "BMPknob,Gain,10,10,41,57,-60,12,Gain,4,,1,,1,0,,Gain,-1,-1\n", 1, 1,
         QStringLiteral("Element table \"El_T\", line 1: the parameter name \"Gain\" has no digit as its second character")},
        {"an output pin the type lacks", "SCheckButton,M,0,0,35,20,,,B0 M,3,,1,,0,0,,Mute,-1,2\n", 1, 2,
         QStringLiteral("Element table \"El_T\", line 1: output pin 2 of a type of 2 outputs")},
        {"a level group short of controls",
         "Strip,Strip,0,0,0,0,Strip,,P0_B0_,0,,2,,0,,,,,\nlevelbutton,2,0,0,80,22,Strip,,,0,,0,,0,,,,,-1\n"
         "DovirivBar_2,G,0,0,190,23,-60,12,P0 G,4,,-1,,1,0,,G,0,\n",
         1, 1, QStringLiteral("Element table \"El_T\", line 1: the level group keeps 1 rows without a control")},
        {"a malformed row count", "BMPknob,Gain,10,10,41,57,-60,12,K0 Gain,4,,one,,1,0,,Gain,-1,-1\n", 1, 1,
         QStringLiteral("El_T")},
    };
    // A broken case must give exactly one problem whose text contains the expected part; the
    // malformed row count is only expected to name the table.
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList problems;
        // No function table is passed, so only the element table's own rules are checked.
        check_element_bytes(c.table, "El_T", c.inputs, c.outputs, nullptr, problems);
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        } else {
            ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
            EXPECT_TRUE(problems.front().contains(c.problem)) << problems.front().toStdString();
        }
    }
    // A label the function table binds that no row shows.
    fundef_error_s error;
    // A function numbered 3 whose third row, a Variable, binds the label "Level".
    auto fn = parse_fundef_table("Fn_Begin,Real_Time,3,0,\nIn_Line,Specific,0,16,\nVariable,Dsp,0,16,Level\nFn_End,,0,0,\n",
                                 "Fn_T", &error);
    // A parse error, if any, is described with the table name.
    ASSERT_TRUE(fn) << error.describe("Fn_T").toStdString();
    QStringList problems;
    // The element table is the sound one from the first case, so the only problem left is the
    // function table's label that no element row shows.
    check_element_bytes("BMPknob,Gain,10,10,41,57,-60,12,K0 Gain,4,,1,,1,0,,Gain,-1,-1\n", "El_T", 1, 1, fn.get(),
                        problems);
    EXPECT_EQ(problems, QStringList{QStringLiteral(
                            "Function table \"Fn_T\", row 3: no row of element table \"El_T\" shows \"Level\"")});
}

// At start-up the library names a broken installed table with its line.
TEST_F(ModuleLibraryTables, StartUpNamesABrokenInstalledTable)
{
    // Copies the built Data files into a temporary home, breaks one element table and one function
    // table there, and loads a fresh library from it.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir data(QStringLiteral(TESSALY_BIN_DIR) + QStringLiteral("/Data"));
    QDir(home.path()).mkpath(QStringLiteral("Data"));
    // Only plain files are copied, not subfolders.
    for (const QString& f : data.entryList(QDir::Files))
        QFile::copy(data.filePath(f), home.path() + QStringLiteral("/Data/") + f);
    // Rewrites one copied file with one text replaced. The old text must be present, so an edit
    // that matches nothing fails instead of leaving the file sound; an ASSERT here leaves only the
    // lambda.
    auto replace = [&](const char* file, const QByteArray& from, const QByteArray& to) {
        const QString path = home.path() + QStringLiteral("/Data/") + QLatin1String(file);
        QByteArray text = file_bytes(path);
        ASSERT_TRUE(text.contains(from)) << file;
        text.replace(from, to);
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The Invert's switch makes two rows; the selector's pad leaves its word short.
    replace("El_Invert.csv", "B0 Invert,3,,1,", "B0 Invert,3,,2,");
    replace("Fn_Selector_5.csv", "Fixed,Var,0,10,", "Fixed,Var,0,9,");
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    // The library finds its data under TESSALY_HOME, given with a trailing '/'.
    qputenv("TESSALY_HOME", home.path().toLocal8Bit() + '/');
    ModuleLibrary fresh;
    ASSERT_TRUE(fresh.load_catalogue());
    fresh.init_dsp_function_lib();
    // Put back before the errors are checked, so later tests load the built data again.
    qputenv("TESSALY_HOME", old_home);
    const QString all = fresh.load_errors.join('\n');
    // One problem per broken file and nothing else.
    ASSERT_EQ(fresh.load_errors.size(), 2) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Element table \"El_Invert\", line 2: a control that binds a row must make one row, not 2")))
        << all.toStdString();
    // The pad now ends at bit 15: the output line after it crosses a word.
    EXPECT_TRUE(all.contains(QStringLiteral("Function table \"Fn_Selector_5\": row 12 (Out_Line)"))) << all.toStdString();
}

// Builds a design of 20 types, checks its load estimate, compiles it, then reads back DSP0's
// command lists, the bound rows and the image.
TEST_F(ModuleLibraryTables, TwentyTypeDesignCompilesWithConsistentTables)
{
    // Keeps the debug output of the compile for the pool checks below.
    DebugCapture debug;
    const auto m = library_design::build(*design);
    ASSERT_EQ(m.size(), 20u);
    std::set<int32_t> families;
    for (const auto& [id, node] : m)
        families.insert(id);
    EXPECT_EQ(families.size(), 20u);

    // DSP load of the estimate and its text in the status window.
    EXPECT_NEAR(design->usage()[0].load, library_design::kExpectedLoad, 0.01);
    EXPECT_EQ(design->usage()[0].lines, uint32_t(library_design::kExpectedLines));
    // kExpectedLoad and kExpectedLines as the status window prints them.
    EXPECT_EQ(MSGForm->SzSP_resource->text(), QStringLiteral("DSP: 101.6%   Line: 27/512"));

    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    EXPECT_FALSE(debug.lines.join('\n').contains(QStringLiteral("run out"))) << "a pool ran out";
    EXPECT_FALSE(debug.lines.join('\n').contains(QStringLiteral("exceed")));

    // Every module is on DSP0 with its header in front of the blocks.
    const table_segment_s* param = design->tables.pools.dsp[0].param.first();
    // Six header words per module, so for 20 modules the blocks start at base + 120.
    const uint32_t headers_end = param->base + 6 * 20;
    for (const auto& [id, node] : m) {
        EXPECT_EQ(node->input_block->group, 0) << id;
        // 0xFFFF marks a module with no real-time entry.
        EXPECT_NE(node->input_block->rt_entry, 0xFFFFu) << id;
    }
    // Both command lists: installed numbers, blocks inside the used parameter area, in
    // allocation order.
    const struct {
        uint32_t base;
        const std::vector<int32_t>& numbers;
    } lists[] = {{0x1D00, library.rt_function_numbers}, {0x1F00, library.nrt_function_numbers}};
    std::vector<uint32_t> blocks;
    int entries = 0;
    for (const auto& l : lists) {
        for (uint32_t a = l.base; dsp_word(0, a) != 0; a += 2) {
            const uint16_t number = dsp_word(0, a);
            EXPECT_NE(std::find(l.numbers.begin(), l.numbers.end(), number), l.numbers.end()) << number;
            const uint32_t block = dsp_word(0, a + 1);
            EXPECT_GE(block, headers_end) << number;
            EXPECT_LT(block, param->next_free) << number;
            // blocks is shared by both lists, so each block must lie above every block listed
            // before it, with the non-real-time blocks after all the real-time ones.
            EXPECT_TRUE(blocks.empty() || block > blocks.back()) << number;
            blocks.push_back(block);
            ++entries;
        }
    }
    EXPECT_EQ(entries, 20 + 15) << "every module's real-time function and 15 non-real-time ones";
    // Every bound row lands in the used parameter area or on a line.
    for (size_t r = 0; r < parameter_table.size(); ++r) {
        const parameterlist& row = parameter_table[r];
        if (row.output_target != 0)
            continue;
        const uint32_t a = static_cast<uint32_t>(row.dsp_address);
        const bool in_param = a >= param->base && a < param->next_free;
        const bool on_line = (a >= 0xC500 && a < 0xC500 + 512) || (a >= 0x0100 && a < 0x0100 + 512);
        EXPECT_TRUE(in_param || on_line) << row.display_text.constData() << " at " << a;
    }
    // The image the processor gets runs only functions it has; a foreign number is refused.
    image_header_s header;
    // get_dsp_image fills header for DSP0.
    QByteArray image = get_dsp_image(design->tables.pools, 0, header);
    EXPECT_TRUE(ProcSim::runs_dsp_functions(image));
    // The first real-time entry's byte offset is twice its word index; the number is stored low
    // byte first, so 0xE7 then 0x03 make 0x03E7, which is 999.
    const qsizetype first_rt = 2 * device_image::kDspListStartWord;
    image[first_rt] = char(0xE7);
    image[first_rt + 1] = char(0x03); // 999
    EXPECT_FALSE(ProcSim::runs_dsp_functions(image));
}
