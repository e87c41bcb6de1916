// Writes the module library's installation tables from their family descriptions:
//   gen_library <source-root>
// writes <root>/data/Data/Fun_Obj_table.csv, every El_*.csv and Fn_*.csv, dsp_functions.txt,
// <root>/tools/procsim/procsim_lamp_fields.h (the lamp fields those functions write) and
// <root>/tools/procsim/procsim_function_numbers.h (the numbers the simulated processor
// runs). Before writing, every function table is put through the program's own check and
// every bound label is matched with a display text of its element table; a broken table
// stops the generator with its name and line.
#include "dsp/fundef_table.h"
#include "dsp/fundef_walker.h"
#include "dsp/memory_pools.h"
#include "tools/gen_library/families.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

using namespace gen;

namespace {

// Creates the parent directories first, so a fresh source root needs no prepared folders. It
// returns false, after naming the path on stderr, when the file cannot be opened or fewer bytes
// are written than the content holds.
bool write_file(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
        std::fprintf(stderr, "gen_library: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Each catalogue row becomes one line of 16 columns. A folder row (type id below 0) keeps only its
// name, level and kinds, has zero sizes and pins, and ends in -1. A module row fills in its
// element, function, title, a fixed "70" in column 7, its sizes and pins, and its type id as the
// last column.
Bytes catalogue_text(const library_s& lib)
{
    Bytes out;
    for (const auto& r : lib.catalogue) {
        if (r.type_id < 0) {
            out += join({r.name, n(r.level), {}, {}, {}, {}, "0", "0", "0", "0", {}, n(r.kinds), "0", {}, {}, "-1"});
        } else {
            out += join({r.name, n(r.level), {}, r.element, r.function, r.title, "70", n(r.min_height), n(r.inputs),
                         n(r.outputs), {}, n(r.kinds), "0", r.input_pins, r.output_pins, n(r.type_id)});
        }
        out += '\n';
    }
    return out;
}

// Pads to the given width with spaces. A text already at or past the width still gets one space,
// so the next column stays apart: "Real_Time" at width 13 becomes 9 characters plus 4 spaces, and
// a 30-character table name at width 26 becomes 31 characters.
Bytes padded(const Bytes& text, int width)
{
    return text.size() >= width ? text + ' ' : text + Bytes(width - text.size(), ' ');
}

Bytes functions_text(const library_s& lib)
{
    Bytes out =
        "DSP function numbers of the installed module types\n"
        "===================================================\n"
        "\n"
        "Every function of a function-definition table (Fn_*.csv) starts with a \"Fn_Begin\" row whose\n"
        "third column is the number the DSP code runs it by. The compiler writes the number into the\n"
        "real-time (cmd_rt) or non-real-time (cmd_nrt) command list of the DSP, followed by the word\n"
        "address of the function's parameter block; both lists end with a 0 word. The processor and\n"
        "its simulator know these numbers; a table read back from the processor is accepted only\n"
        "with numbers that the installed tables define, and the processor refuses to store a table\n"
        "that names any other.\n"
        "\n"
        "Real-time functions run every sample period; non-real-time functions run in the background\n"
        "(coefficient calculation, fades, routing maps).\n"
        "\n"
        "The tables, this list and the simulator's list are written by tools/gen_library from one\n"
        "description per module family; edit the generator, not the files.\n"
        "\n"
        "number  kind           table                       what the DSP does\n"
        "------  -------------  --------------------------  ------------------------------------------\n";
    for (const auto& f : lib.functions) {
        Bytes num = n(f.number);
        // Right-aligns the number in six characters: 42 gets four leading spaces. A number of six
        // or more digits gets none.
        out += Bytes(6 - std::min<int>(6, num.size()), ' ') + num + "  " + padded(f.real_time ? "Real_Time" : "NonReal_Time", 13)
               + "  " + padded(f.table, 26) + "  " + f.what + '\n';
    }
    out +=
        "\n"
        "Parameter blocks\n"
        "----------------\n"
        "A block holds the fields of its table's rows in table order, each at the next bit of the\n"
        "block (fields never cross a 16-bit word; a block is a whole number of words). Line words\n"
        "hold the DSP word address of a signal line: lines driven and read on one DSP are handed out\n"
        "from 0xC500 (DSP0) or 0x4500 (DSP1), lines read on both DSPs from 0x0100. \"Exterior\" words\n"
        "are addresses in the exterior memory from 0x0000. Output channel addresses start at 0xC64E.\n"
        "The DSP writes its outputs itself: a meter's level into the line word its block names, a\n"
        "lamp into its one-bit field (tools/procsim/procsim_lamp_fields.h lists them); every other\n"
        "field of a block keeps what the PC wrote.\n"
        "\n"
        "Delay lines of 5 ms lie in exterior memory, 240 words a line. Longer lines lie in the\n"
        "processor's own delay memory: their \"Buffer\" field addresses a two-word line descriptor\n"
        "in exterior memory, and the function number tells the DSP the line's length.\n"
        "\n"
        "Module headers\n"
        "--------------\n"
        "The parameter area of each DSP (DSP0 from word 0x0012, DSP1 from 0x8012) begins with one\n"
        "six-word header per module placed on that DSP, in ascending module id order: registration\n"
        "index of the module type, x, y, used-input mask, used-output mask, and the word offset of\n"
        "the module's first real-time block from the start of the parameter area.\n";
    return out;
}

// std::set sorts the numbers of each kind ascending and drops repeats, so each array's size is its
// count of distinct numbers. The same number may appear in both arrays.
Bytes numbers_header(const library_s& lib)
{
    std::set<int> rt, nrt;
    for (const auto& f : lib.functions)
        (f.real_time ? rt : nrt).insert(f.number);
    auto list = [](const std::set<int>& s) {
        Bytes out;
        int k = 0;
        for (int v : s) {
            // Starts a new indented line before every twelfth number (k = 0, 12, 24 ...), and puts
            // a single space before the others. Every number is followed by a comma; a trailing
            // comma is allowed in the brace list. An empty set yields only the closing line break,
            // which gives an array of size 0.
            out += (k % 12 == 0 ? Bytes("\n    ") : Bytes(" ")) + n(v) + ",";
            ++k;
        }
        return out + "\n";
    };
    return "#pragma once\n"
           "// The DSP function numbers the processor runs: written by tools/gen_library from the\n"
           "// module library's function tables (data/Data/dsp_functions.txt lists them with what\n"
           "// they do). A stored DSP table whose command lists name any other number is refused.\n"
           "#include <array>\n"
           "#include <cstdint>\n"
           "\n"
           "inline constexpr std::array<uint16_t, "
           + n(static_cast<long long>(rt.size())) + "> procsim_rt_function_numbers = {" + list(rt)
           + "};\n"
             "inline constexpr std::array<uint16_t, "
           + n(static_cast<long long>(nrt.size())) + "> procsim_nrt_function_numbers = {" + list(nrt) + "};\n";
}

// The lamp fields of one real-time function: (word of its block, mask), laid out for the pins
// given.
class LampFieldSink : public FundefSink {
public:
    // Keeps a reference to the lamp set, so the set must outlive the walk.
    explicit LampFieldSink(const QSet<Bytes>& lamps) : lamps_(lamps) {}
    bool field(const fundef_field_s& f) override
    {
        const fundef_row_s& r = *f.row;
        // Records only "Variable" rows qualified "Dsp" whose label is one of the lamp texts. The
        // word is the field's bit divided by 16, and the mask comes from its width at the bit
        // within that word. For example, bit 37 with width 1 gives word 2, at offset 5.
        if (r.keyword == fn_keyword::variable && r.qualifier_word == "Dsp" && lamps_.contains(r.label))
            fields.emplace_back(f.bit / 16, field_mask16(uint32_t(r.width), f.bit % 16));
        return true;
    }
    std::vector<std::pair<uint32_t, uint16_t>> fields;

private:
    const QSet<Bytes>& lamps_;
};

// The lamp fields (a "Brix_imled" line of the element table bound to a DSP field) of every
// real-time function: the simulated processor's DSP writes these bits and no other bit of a
// parameter block. A lamp whose place depends on the connected pins stops the generator.
Bytes lamp_fields_header(const library_s& lib, bool* ok)
{
    // Keyed by function number, so the header lists the functions in ascending order. A later
    // table with the same number replaces the earlier entry.
    std::map<int, std::vector<std::pair<uint32_t, uint16_t>>> by_function;
    for (const auto& t : lib.tables) {
        QSet<Bytes> lamps;
        // The lamp's display text is column 17 (index 16) of a "Brix_imled" line, the column
        // Layout::lamp writes its text into. value(16) yields an empty text for a shorter line.
        for (const Bytes& line : t.element.split('\n'))
            if (line.startsWith("Brix_imled,"))
                lamps.insert(line.split(',').value(16));
        fundef_error_s error;
        const auto table = parse_fundef_table(t.function, t.function_name, &error);
        // main stops before this on any table that fails to parse, so the parse-failure skip only
        // guards. Tables without lamps are not walked at all.
        if (!table || lamps.isEmpty())
            continue;
        for (const fundef_function_s& fn : table->functions) {
            if (fn.kind != 0)
                continue;
            LampFieldSink all(lamps), one(lamps);
            // Walks each function twice: once with all 16 inputs and outputs connected, and once
            // with only the first of each. If the lamp fields differ between the two, the
            // processor cannot be given a fixed list, so ok is cleared. The all-pins layout is
            // still recorded and the header is still produced.
            walk_function(*table, fn, fundef_pins_s{0xFFFF, 0xFFFF, 16, 16, false}, &all);
            walk_function(*table, fn, fundef_pins_s{0x0001, 0x0001, 16, 16, false}, &one);
            if (all.fields != one.fields) {
                std::fprintf(stderr, "gen_library: %s: the lamp fields of function %d depend on the connected pins\n",
                             t.function_name.constData(), fn.number);
                *ok = false;
            }
            if (!all.fields.empty())
                by_function[fn.number] = all.fields;
        }
    }
    Bytes rows;
    int count = 0;
    for (const auto& [number, fields] : by_function)
        for (const auto& [word, mask] : fields) {
            // Writes the mask as four upper-case hex digits: a mask of 0x20 becomes "0x0020".
            rows += "    {" + n(number) + ", " + n(word) + ", 0x" + Bytes::number(mask, 16).toUpper().rightJustified(4, '0')
                    + "},\n";
            ++count;
        }
    // count equals the number of rows emitted, so the declared array size matches its
    // initializers.
    return "#pragma once\n"
           "// The lamp fields the processor's real-time functions write (written by tools/gen_library\n"
           "// from the module library's tables): function number, word of its parameter block, bits.\n"
           "// Every other bit of a parameter block holds what the design wrote.\n"
           "#include <array>\n"
           "#include <cstdint>\n"
           "\n"
           "struct procsim_lamp_field_s {\n"
           "    uint16_t function;\n"
           "    uint16_t word;\n"
           "    uint16_t mask;\n"
           "};\n"
           "\n"
           "inline constexpr std::array<procsim_lamp_field_s, "
           + n(count) + "> procsim_lamp_fields = {{\n" + rows + "}};\n";
}

// The program's own check of every function table, and the agreement of its bound labels
// with the element table's display texts.
bool check_tables(const library_s& lib)
{
    bool ok = true;
    // A number may be used once as real-time and once as non-real-time. Only a repeat of the same
    // number and kind is an error.
    std::set<std::pair<int, bool>> numbers;
    for (const auto& f : lib.functions) {
        if (!numbers.insert({f.number, f.real_time}).second) {
            std::fprintf(stderr, "gen_library: function number %d given twice\n", f.number);
            ok = false;
        }
    }
    for (const auto& t : lib.tables) {
        fundef_error_s error;
        // A table that fails to parse is reported with its name and line through the parser's
        // error. Its label check is skipped, but the remaining tables are still checked, so one
        // run reports every broken table.
        auto table = parse_fundef_table(t.function, t.function_name, &error);
        if (!table) {
            std::fprintf(stderr, "gen_library: %s\n", qPrintable(error.describe(t.function_name)));
            ok = false;
            continue;
        }
        QSet<Bytes> texts;
        // The display texts are column 17 of every non-empty element line, whatever its keyword.
        for (const Bytes& line : t.element.split('\n'))
            if (!line.isEmpty())
                texts.insert(line.split(',').value(16));
        for (const auto& r : table->rows) {
            // Each bound row, direct or indirect, must name a display text of its element table.
            // Otherwise the row's line is reported.
            if ((r.keyword == fn_keyword::variable || r.keyword == fn_keyword::variable_indirect)
                && !texts.contains(r.label)) {
                std::fprintf(stderr, "gen_library: %s row %d: no element row \"%s\"\n", t.function_name.constData(),
                             r.line, r.label.constData());
                ok = false;
            }
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_library <source-root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const library_s lib = build_library();
    // All checks run before anything is written, so a broken library leaves the files on disk
    // untouched and exits with status 1.
    if (!check_tables(lib))
        return 1;
    const QString data = root + QStringLiteral("/data/Data/");
    bool ok = write_file(data + QStringLiteral("Fun_Obj_table.csv"), catalogue_text(lib));
    for (const auto& t : lib.tables) {
        // write_file sits to the left of "&& ok", so every file is still attempted after an
        // earlier failure, while ok remembers that failure.
        ok = write_file(data + QString::fromLatin1(t.element_name) + QStringLiteral(".csv"), t.element) && ok;
        ok = write_file(data + QString::fromLatin1(t.function_name) + QStringLiteral(".csv"), t.function) && ok;
    }
    ok = write_file(data + QStringLiteral("dsp_functions.txt"), functions_text(lib)) && ok;
    ok = write_file(root + QStringLiteral("/tools/procsim/procsim_function_numbers.h"), numbers_header(lib)) && ok;
    // Built after the other files are written. A lamp field that depends on the connected pins
    // clears ok, but the header is still written and the exit status becomes 1.
    const Bytes lamps = lamp_fields_header(lib, &ok);
    ok = write_file(root + QStringLiteral("/tools/procsim/procsim_lamp_fields.h"), lamps) && ok;
    std::printf("gen_library: %d catalogue rows, %d table pairs, %d functions\n",
                static_cast<int>(lib.catalogue.size()), static_cast<int>(lib.tables.size()),
                static_cast<int>(lib.functions.size()));
    return ok ? 0 : 1;
}
