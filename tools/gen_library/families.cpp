/*
 * Builds the module library: a catalogue of folder rows and module-type rows, one table pair per
 * distinct table name (a layout text and a DSP-function text), and a list of numbered DSP
 * functions with descriptions. build_library calls the family helpers in a fixed order, and rows
 * are appended to the catalogue in that same order. Each helper calls Builder::type with a lambda
 * that fills a Layout and a Functions. Builder runs that lambda only the first time an
 * element-table name appears, so later types that pass the same table name share the first pair.
 * Builder::function records the function-table name that type sets just before the lambda runs, so
 * notes are correct only when made inside that lambda.
 */
#include "tools/gen_library/families.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gen {

namespace {

// Default pin string: one '0' per pin, then a closing 'E'. For example, three pins give "000E",
// and zero pins give just "E". Builder::type uses it when a caller passes no pin text of its own.
Bytes pins(int count)
{
    return Bytes(count, '0') + 'E';
}

// Bits needed to bring `bits` to the next word boundary.
int pad_of(int bits)
{
    // The outer modulo turns an already aligned count into 0 rather than 16. For example, 20 bits
    // gives (16 - 4) % 16 = 12, and 32 bits gives (16 - 0) % 16 = 0. Callers can therefore skip
    // the padding row whenever the result is 0.
    return (16 - bits % 16) % 16;
}

// Common texts of the layouts.
const Bytes kDb = "dB/#0";
// The filter-kind combos store the values "0/1/2", so each name here maps to the value at the same
// position.
const Bytes kFilterKinds = "Butterworth/Linkwitz-Riley/Bessel";
const Bytes kSlopes = "12 dB/24 dB/36 dB/48 dB";
// Stored values for the slope combo, in the same order as kSlopes. For example, the default "16"
// selects the second entry, "24 dB".
const Bytes kSlopeWords = "8/16/24/32";

// Copies its arguments into a fresh control_s. link, channel and link13 default to "none" (-1, -1,
// empty). Fields it does not set, such as w, h, pname and band, keep whatever control_s gives
// them; callers override those afterwards when they need to.
control_s knob(const Bytes& name, int x, int y, const Bytes& min, const Bytes& max, int digits, const Bytes& def,
               const Bytes& text, int link = -1, int channel = -1, const Bytes& link13 = {})
{
    control_s c;
    c.name = name;
    c.x = x;
    c.y = y;
    c.min = min;
    c.max = max;
    c.digits = digits;
    c.def = def;
    c.text = text;
    c.link = link;
    c.channel = channel;
    c.link13 = link13;
    return c;
}

// The same as knob but without min, max or digits, for check buttons and other two-state controls,
// which need only a default and a control text.
control_s button(const Bytes& name, int x, int y, const Bytes& def, const Bytes& text, int link = -1,
                 int channel = -1, const Bytes& link13 = {})
{
    control_s c;
    c.name = name;
    c.x = x;
    c.y = y;
    c.def = def;
    c.text = text;
    c.link = link;
    c.channel = channel;
    c.link13 = link13;
    return c;
}

// A knob with its caption below it.
void captioned_knob(Layout& l, const control_s& c, const Bytes& caption)
{
    l.knob(c);
    // The caption is placed 2 px left of the knob and 60 px below its top. row_knob uses 12 px
    // instead, to centre the longer captions of a knob row.
    l.label(c.name, c.x - 2, c.y + 60, caption);
}

// A check button with its caption to its right.
void captioned_check(Layout& l, const control_s& c, const Bytes& caption, const Bytes& group = {})
{
    l.check(c, group);
    // The caption sits 40 px to the right of the check box and 3 px lower, to line up with the
    // box's text line.
    l.label(c.name, c.x + 40, c.y + 3, caption);
}

// Accumulates the library while the family helpers run. Callers use folder and type to add
// catalogue rows. Inside a type's make lambda they use function to note DSP functions, which is
// why current_table_ is kept between the two calls.
class Builder {
public:
    // Public so build_library can move it out once every family has been added.
    library_s lib;

    // A folder row carries only a name and a level. Element, function and pin fields stay empty,
    // which is what separates it from a module-type row.
    void folder(const Bytes& name, int level)
    {
        catalogue_row_s r;
        r.name = name;
        r.level = level;
        lib.catalogue.push_back(r);
    }

    // A module type with its tables (a table pair already made under the same names is
    // shared).
    void type(int id, const Bytes& name, int level, const Bytes& title, int ins, int outs, const Bytes& tables,
              const std::function<void(Layout&, Functions&)>& make, int min_height = 0,
              const Bytes& in_pins = {}, const Bytes& out_pins = {})
    {
        catalogue_row_s r;
        r.name = name;
        r.level = level;
        // Both table names come from the tables argument, not from the type name. Two types that
        // pass the same tables text therefore point at one shared pair.
        r.element = "El_" + tables;
        r.function = "Fn_" + tables;
        r.title = title;
        r.inputs = ins;
        r.outputs = outs;
        // An explicit nonzero min_height wins. Otherwise the height is 20 when the larger pin
        // count is below 2, else 10 px per pin plus 10. For example, 8 outputs give 90, a 16 x 16
        // mixer gives 170, and a 2-way crossover gives 30.
        r.min_height = min_height ? min_height : std::max(ins, outs) < 2 ? 20 : 10 * std::max(ins, outs) + 10;
        r.input_pins = in_pins.isEmpty() ? pins(ins) : in_pins;
        r.output_pins = out_pins.isEmpty() ? pins(outs) : out_pins;
        r.type_id = id;
        // The catalogue row is pushed before the sharing check, so every call adds a type row even
        // when its tables already exist.
        lib.catalogue.push_back(r);
        // A pair counts as made when an earlier type produced the same element-table name.
        // Matching on the element name alone works because the function name is built from the
        // same tables text.
        const bool made = std::any_of(lib.tables.begin(), lib.tables.end(),
                                      [&](const table_pair_s& t) { return t.element_name == r.element; });
        // For a shared pair, make is never run, so its Layout is not built again and its function
        // notes are not added a second time.
        if (made)
            return;
        Layout l;
        Functions f;
        // Set before make runs, because make's calls to function() read current_table_ to tag
        // their notes with this table's function name.
        current_table_ = r.function;
        make(l, f);
        // The pair is appended only after make has filled both texts, keeping element and function
        // names in step with the catalogue row.
        lib.tables.push_back({r.element, l.text(), r.function, f.text()});
    }

    // Notes a DSP function of the table being made.
    void function(int number, bool real_time, const Bytes& what)
    {
        // Tags the note with current_table_. Called outside a make lambda, it would carry the last
        // type's function name, or an empty one before the first type.
        lib.functions.push_back({number, real_time, current_table_, what});
    }

private:
    // The function-table name of the type whose make lambda is running, or ran last.
    Bytes current_table_;
};

// ---------------------------------------------------------------------------------------
// Input and Output modules: eight channel strips (gain, mute, level meter, signal and
// overload lamps); the Input's strips are its outputs, the Output's its inputs.

void endpoint(Builder& b, bool input)
{
    const Bytes kind = input ? "Input" : "Output";
    // The Input type gets id 49 and DSP function 1 with eight outputs and no inputs. The Output
    // type gets id 52 and function 2, the other way round.
    const int number = input ? 1 : 2;
    b.type(input ? 49 : 52, kind + " module", 2, kind, input ? 0 : 8, input ? 8 : 0, kind,
           [&](Layout& l, Functions& f) {
               for (int c = 0; c < 8; ++c) {
                   // Strips stand 64 px apart, so the eight strips span 512 px.
                   const int x = 64 * c;
                   const Bytes ch = n(c + 1);
                   // An Input strip ties to its output pin through channel, and an Output strip to
                   // its input pin through link. The unused one stays -1.
                   const int link = input ? -1 : c, channel = input ? c : -1;
                   l.label("CH" + ch, 20 + x, 4, "CH" + ch, 40);
                   control_s g = knob("Gain" + ch, 8 + x, 24, "-60", "12", 1, "0", "Gain", link, channel);
                   // Gain and Mute widths are set by hand to 50 px so both fill the strip under
                   // its 40-px channel label.
                   g.w = 50;
                   g.h = 60;
                   l.knob(g);
                   control_s m = button("Mute" + ch, 8 + x, 92, "0", "Mute", link, channel);
                   m.w = 50;
                   m.h = 24;
                   l.check(m);
                   l.meter("Level" + ch, 13 + x, 122, "-60", "0", kDb, "-60", "Level", link, channel, 40, 172);
                   l.lamp("Signal" + ch, 12 + x, 300, 0, input ? "Signal_in" : "Signal_out", link, channel);
                   l.lamp("Overload" + ch, 36 + x, 300, 1, "Overload", link, channel);
               }
               // Cycles here run over the module's connected side: outputs for the Input module
               // and inputs for the Output module.
               const Bytes side = input ? "O" : "I";
               f.begin_rt(number);
               f.row(input ? "Output_No" : "Input_No", {}, 0, 16);
               f.row(input ? "Output_Mask" : "Input_Mask", {}, 0, 16);
               // The cycle_end value is the last index of the repeat, so 7 gives eight channels.
               // Each channel gets a line row, an Out_Addr row on the Output module only, a 16-bit
               // Gain and a Level line.
               f.cycle(side);
               f.row(input ? "Out_Line" : "In_Line", {}, 0, 16);
               if (!input)
                   f.row("Out_Addr", {}, 0, 16);
               f.var("Gain", 16);
               f.row("Variable_Iindirect", "Line", 0, 16, "Level");
               f.cycle_end(7);
               f.cycle(side);
               // One Mute bit per channel gives 8 bits. The Fixed row of 8 bits below fills them
               // out to a 16-bit word.
               f.var("Mute", 1);
               f.cycle_end(7);
               f.row("Fixed", {}, 0, 8);
               f.end();
               b.function(number, true, input ? "input channels: gain, mute, level lines"
                                              : "output channels: gain, mute, level lines, channel addresses");
           },
           90);
}

// ---------------------------------------------------------------------------------------
// Delays: one input, n outputs, each output with its own delay time and mute. Separate lines
// ("Delay" types) keep one delay line per output; tap delays ("EDelay" types) read every
// output as a tap of one line. Lines of 5 ms lie in exterior memory (240 words a line at
// 48 kHz); longer lines lie in the processor's delay memory and take a two-word line
// descriptor in exterior memory.

struct delay_family_s {
    // Type id of the one-output member; the type with k outputs gets first_id + k - 1.
    int first_id;
    const char* prefix; // type names <prefix>_<n>output
    int ms;             // longest delay
    // True for the tap-delay (EDelay) families: one shared line instead of one line per output.
    bool taps;
    // DSP function number of the one-output member, counted up with the output count like
    // first_id.
    int first_number;
};

void delay_type(Builder& b, const delay_family_s& d, int outs)
{
    const Bytes name = Bytes(d.prefix) + "_" + n(outs) + "output";
    const Bytes title = Bytes(d.taps ? "EDelay " : "Delay ") + n(d.ms) + "ms*" + n(outs) + " out";
    // Display digits shrink as the range grows: 5 ms knobs show 2 decimals, 50 ms show 1, and 500
    // ms show 0.
    const int digits = d.ms == 5 ? 2 : d.ms == 50 ? 1 : 0;
    const int number = d.first_number + outs - 1;
    const int lines = d.taps ? 1 : outs;
    // Exterior words: a 5 ms line holds 240 samples, and a longer line needs only its 2-word
    // descriptor. For example, a separate 5 ms delay with 3 outputs takes 720 words, a 5 ms tap
    // delay takes 240 whatever its outputs, and Delay500 with 8 outputs takes 16.
    const int words = d.ms == 5 ? 240 * lines : 2 * lines;
    // Each output count is its own type with its own tables, since the tables text is the type
    // name.
    b.type(d.first_id + outs - 1, name, 3, title, 1, outs, name, [&](Layout& l, Functions& f) {
        // One output gets a compact 150 x 112 group with the knob and the Bypass and Mute checks
        // side by side. Several outputs get a column per output and a separate Bypass group.
        if (outs == 1) {
            l.group("Delay", 8, 8, 150, 112, "Delay");
            l.knob(knob("Delay", 22, 28, "0", n(d.ms), digits, "0", "Delay"));
            l.label("Time (ms)", 18, 90, "Time (ms)");
            l.check(button("Bypass", 94, 30, "0", "Bypass"));
            l.label("Bypass", 94, 52, "Bypass");
            l.check(button("Mute", 94, 72, "0", "Mute"));
            l.label("Mute", 94, 94, "Mute");
            l.margin(162, 112);
        } else {
            // 64 px per output column plus 20 px of border. For example, 8 outputs give a 532-px
            // group.
            const int w = 20 + 64 * outs;
            l.group("Outputs", 8, 8, w, 150, "Delay time (ms)");
            for (int k = 0; k < outs; ++k) {
                const int x = 20 + 64 * k;
                const Bytes o = n(k + 1);
                l.label("Out " + o, x + 4, 26, "Out " + o);
                l.knob(knob("Delay " + o, x, 44, "0", n(d.ms), digits, "0", "Delay", -1, k));
                l.check(button("Mute " + o, x + 3, 108, "0", "Mute", -1, k));
                l.label("Mute " + o, x + 4, 130, "Mute");
            }
            // The Bypass group starts 8 px after the outputs group's right edge, and the margin
            // adds its 100-px width plus 4.
            const int bx = 8 + w + 8;
            l.group("Delay", bx, 8, 100, 150, d.taps ? "Tap delay" : "Delay");
            l.check(button("Bypass", bx + 14, 30, "0", "Bypass"));
            l.label("Bypass", bx + 14, 52, "Bypass");
            l.margin(bx + 104, 150);
        }
        f.begin_rt(number);
        f.cycle("I");
        f.row("In_Line", {}, 0, 16);
        // The input repeat ends at index 0: a delay has a single input line.
        f.cycle_end(0);
        f.cycle("O");
        f.row("Out_Line", {}, 0, 16);
        f.cycle_end(outs - 1);
        f.row("Exterior", {}, words, 16, "Buffer");
        // Bypass and Mute bits share one 16-bit word. With one output, 1 + 1 + 14 = 16. With k
        // outputs, 1 Bypass bit, k Mute bits and 15 - k fixed bits make 16; for example, 8 outputs
        // leave 7 fixed bits.
        if (outs == 1) {
            f.var("Delay", 16);
            f.var("Bypass", 1);
            f.var("Mute", 1);
            f.fixed_var(14);
        } else {
            // Each output repeats its own 16-bit Delay before the shared Bypass bit, matching the
            // per-output delay knobs that carry channel k.
            f.cycle("O");
            f.var("Delay", 16);
            f.cycle_end(outs - 1);
            f.var("Bypass", 1);
            f.cycle("O");
            f.var("Mute", 1);
            f.cycle_end(outs - 1);
            f.fixed_var(15 - outs);
        }
        f.end();
        const Bytes where = d.ms == 5 ? Bytes("exterior memory") : Bytes("delay memory");
        // The description follows the same memory rule as words: one line for tap delays and
        // single outputs, a line per output otherwise.
        b.function(number, true,
                   Bytes(d.taps ? "tap delay, " : "delay, ") + n(outs) + (outs == 1 ? " output" : " outputs") + " up to "
                       + n(d.ms) + " ms" + (d.taps || outs == 1 ? ", one line in " : ", a line per output in ") + where);
    });
}

// Six families of eight output counts give 48 delay types, each family under its own level-2
// folder. Ids step by 9 between families, so one id after each run of eight stays unused (for
// example 171 and 12). Function numbers follow first_number: 320 to 327 for the first tap family,
// 10 to 17 for the first separate family.
void delays(Builder& b)
{
    b.folder("Delay", 1);
    const delay_family_s families[] = {
        {163, "EDelay", 5, true, 320},   {172, "EDelay50", 50, true, 330}, {181, "EDelay500", 500, true, 340},
        {4, "Delay", 5, false, 10},      {13, "Delay50", 50, false, 300},  {22, "Delay500", 500, false, 310},
    };
    for (const auto& d : families) {
        b.folder(Bytes(d.taps ? "EDelay " : "Delay ") + n(d.ms) + " ms", 2);
        for (int outs = 1; outs <= 8; ++outs)
            delay_type(b, d, outs);
    }
}

// ---------------------------------------------------------------------------------------
// Matrix mixers of n x n: a gain per crosspoint (knobs up to 8 x 8, stepped selectors for
// 16 x 16), an input gain and mute per input (second-level window), a mute per output.
// A crosspoint selector is wide enough for its widest item ("+12 dB") beside its arrow, and
// the 16 x 16 window with its frame still fits a 1366 x 768 screen.
constexpr int kCrosspointWidth = 76;
// Crosspoint selectors are 22 px high and sit on a 26-px row pitch, leaving a 4-px gap between
// rows.
constexpr int kCrosspointHeight = 22;

void mixer(Builder& b, int id, int size, int number)
{
    // Ids 32 to 34 give the suffixes from id - 31, that is 1 to 3, so the table names follow the
    // id, not the mixer size.
    const Bytes name = "BigMixer_" + n(id - 31);
    const Bytes title = "Mixer " + n(size) + "x" + n(size);
    b.type(id, name, 2, title, size, size, name, [&](Layout& l, Functions& f) {
        // Up to 8 x 8 every crosspoint is a knob. At 16 x 16 it becomes a ten-step combo, which
        // needs far less height per row.
        const bool knobs = size <= 8;
        const int px = knobs ? 60 : kCrosspointWidth + 3, py = knobs ? 76 : 26;
        const int x0 = knobs ? 66 : 58, y0 = knobs ? 40 : 44;
        // The group width is the columns plus borders. For example, 4 x 4 gives 300 px, 8 x 8
        // gives 540, and 16 x 16 gives 58 + 79 x 15 + 76 + 4 = 1323 px. With its margin, that
        // makes a window 1335 px wide.
        const int w = knobs ? px * size + 60 : x0 + px * (size - 1) + kCrosspointWidth + 4;
        // Mutes go below the last crosspoint row. For 16 x 16 they sit at 44 + 26 x 16 + 6 = 466,
        // so the group is 506 px high and the window 512.
        const int mute_y = y0 + py * size + (knobs ? 2 : 6);
        // Output labels and mutes stand over and under the middle of a selector.
        const int label_x = knobs ? 4 : kCrosspointWidth / 2 - 16;
        // For selectors, (76 / 2) - 16 = 22 and (76 / 2) - 17 = 21 put the output label and mute
        // near the selector's middle.
        const int mute_x = knobs ? 3 : kCrosspointWidth / 2 - 17;
        l.group("Matrix", 8, 8, w, mute_y + 40, "Matrix");
        for (int o = 0; o < size; ++o)
            l.label("Out " + n(o + 1), x0 + label_x + px * o, 24, "Out " + n(o + 1));
        for (int i = 0; i < size; ++i) {
            const int y = y0 + py * i;
            l.label("In " + n(i + 1), 18, knobs ? y + 24 : y + 3, "In " + n(i + 1));
            for (int o = 0; o < size; ++o) {
                const Bytes cp = "Gain " + n(i + 1) + "-" + n(o + 1);
                // The diagonal defaults to 0 dB and every other crosspoint to -60, the value
                // behind the "Off" item. A fresh mixer therefore passes input k to output k only.
                const Bytes def = i == o ? "0" : "-60";
                // Each crosspoint ties its row input through link (i) and its column output
                // through channel (o).
                control_s c = knob(cp, x0 + px * o, y, "-60", "12", 1, def, "Gain", i, o);
                if (knobs)
                    l.knob(c);
                else
                    l.combo(c, "+12 dB/+6 dB/+3 dB/0 dB/-3 dB/-6 dB/-10 dB/-20 dB/-40 dB/Off",
                            "12/6/3/0/-3/-6/-10/-20/-40/-60", kCrosspointWidth, kCrosspointHeight);
            }
        }
        for (int o = 0; o < size; ++o)
            l.check(button("Mute " + n(o + 1), x0 + mute_x + px * o, mute_y, "0", "Mute", -1, o));
        l.label("Mute", 18, mute_y + 2, "Mute");
        // One "P0_B0_" chunk per input and a count of 2 x size, matching the two second-window
        // controls per input: a fader whose pname starts with P0 and a check whose pname starts
        // with B0.
        Bytes names;
        for (int i = 0; i < size; ++i)
            names += "P0_B0_";
        l.level_group("Inputs", names, 2 * size, 18, mute_y + 24);
        // The second window lists one 30-px row per input plus 30 px of header and border. For
        // example, 16 inputs give 510 px.
        l.group2("Inputs", 8, 8, 340, 30 * size + 30, "Inputs");
        l.margin2(352, 30 * size + 30);
        for (int i = 0; i < size; ++i) {
            const Bytes in = n(i + 1);
            const int y = 28 + 30 * i;
            l.label2("In " + in, 18, y + 4, "In " + in);
            control_s g = knob("Gain " + in, 60, y, "-60", "12", 1, "0", "InGain", i);
            g.pname = "P0 Gain";
            l.fader2(g);
            control_s m = button("Mute " + in, 256, y + 2, "0", "InMute", i);
            m.pname = "B0 Mute";
            l.check2(m, "Mute " + in + "_On_Muted_");
        }
        l.margin(8 + w + 4, mute_y + 46);

        // The output mask needs a bit per output: 8 bits covers the 4 x 4 and 8 x 8 mixers, and 16
        // covers 16 x 16.
        const int mask_width = size <= 8 ? 8 : 16;
        f.begin_rt(number);
        f.row("Input_No", {}, 0, 8);
        f.row("Output_No", {}, 0, 8);
        f.cycle("I");
        f.row("In_Line", {}, 0, 16);
        f.var("InGain", 16);
        f.cycle_end(size - 1);
        // The Cycle1_Begin and Cycle1_End rows bracket the output line and the per-input Gain
        // cycle, matching the crosspoint knobs that carry both an input and an output.
        f.row("Cycle1_Begin", "O", 0, 0);
        f.row("Out_Line", {}, 0, 16);
        f.cycle("I");
        f.var("Gain", 16);
        f.cycle_end(0);
        f.row("Cycle1_End", {}, 0, 0);
        f.cycle("I");
        f.var("InMute", 1);
        f.cycle_end(size - 1);
        f.cycle("O");
        f.var("Mute", 1);
        f.cycle_end(size - 1);
        f.row("Output_Mask", {}, 0, mask_width);
        // The InMute and Mute bits (2 x size) plus the mask are padded to a whole word. 4 x 4
        // gives 8 + 8 = 16 and no pad, 8 x 8 gives 16 + 8 = 24 and a pad of 8, and 16 x 16 gives
        // 32 + 16 = 48 and no pad. The if-initialiser skips the row when the pad is 0.
        if (const int pad = pad_of(2 * size + mask_width))
            f.fixed_var(pad);
        f.row("Line_Addr", "/@O3", 0, 16, "Bus");
        f.end();
        // The header carries a mask with one bit set per input: (1 << 4) - 1 = 15, (1 << 8) - 1 =
        // 255 and (1 << 16) - 1 = 65535.
        f.begin_nrt(number + 100, "NonReal_Time/@I" + n((1 << size) - 1));
        f.row("Input_Mask", {}, 0, 16);
        f.row("Cycle1_Begin", "I", 0, 0);
        f.cycle("O", 16);
        f.row("Fixed", {}, 1, 1);
        f.cycle_end(0);
        f.row("Cycle1_End", {}, 0, 0);
        f.end();
        // Each mixer notes two functions: its real-time number and that number plus 100 for the
        // non-real-time part, the same offset every family here uses.
        b.function(number, true,
                   n(size) + " x " + n(size) + " matrix mixer: input gains, crosspoint gains, input and output mutes");
        b.function(number + 100, false, "routing map of the connected crosspoints");
    });
}

// Automixers of n channels: every input leaves on the output of the same number, its gain
// shared automatically with the other channels in the mix.
void automixer(Builder& b, int id, int size, int number)
{
    // Tables are named by channel count, so each size builds its own pair.
    const Bytes name = "AutoMixer_" + n(size);
    b.type(id, name, 2, "AutoMixer " + n(size), size, size, name, [&](Layout& l, Functions& f) {
        // Channel columns are 64 px apart plus 20 px of border, and the Mix group follows 8 px to
        // the right.
        const int w = 20 + 64 * size;
        l.group("Channels", 8, 8, w, 400, "Channels");
        for (int c = 0; c < size; ++c) {
            const int x = 20 + 64 * c;
            const Bytes ch = n(c + 1);
            l.label("Ch " + ch, x + 6, 26, "Ch " + ch);
            captioned_knob(l, knob("Gain " + ch, x, 44, "-60", "12", 1, "0", "Gain", c), "Gain");
            captioned_knob(l, knob("Weight " + ch, x, 122, "-12", "12", 1, "0", "Weight", c), "Weight");
            // Auto starts on, so every channel takes part in gain sharing until the user turns it
            // off.
            l.check(button("Auto " + ch, x + 3, 200, "1", "Auto", c));
            l.label("Auto " + ch, x + 5, 222, "Auto");
            l.check(button("Mute " + ch, x + 3, 242, "0", "Mute", c));
            l.label("Mute " + ch, x + 5, 264, "Mute");
            l.meter("Atten " + ch, x, 284, "-40", "0", kDb, "-40", "Atten", c);
            l.label("Atten label " + ch, x + 2, 388, "Atten");
        }
        const int bx = 8 + w + 8;
        l.group("Mix", bx, 8, 110, 400, "Mix");
        captioned_knob(l, knob("Depth", bx + 34, 44, "0", "40", 1, "20", "Depth"), "Depth (dB)");
        captioned_knob(l, knob("Response", bx + 34, 122, "10", "2000", 0, "200", "Response"), "Time (ms)");
        l.check(button("Bypass", bx + 37, 200, "0", "Bypass"));
        l.label("Bypass", bx + 36, 222, "Bypass");
        l.margin(bx + 114, 400);

        f.begin_rt(number);
        f.row("Input_No", {}, 0, 8);
        f.row("Output_No", {}, 0, 8);
        f.cycle("I");
        f.row("In_Line", {}, 0, 16);
        f.var("Gain", 16);
        f.var("Weight", 16);
        // The attenuation meter reads its value through this indirect row per channel, named after
        // the Atten meters' text.
        f.row("Variable_Iindirect", {}, 0, 16, "Atten");
        f.cycle_end(size - 1);
        f.cycle("O");
        f.row("Out_Line", {}, 0, 16);
        f.cycle_end(size - 1);
        // Counts the bits used so far in the flag area, so each per-channel bit group can be kept
        // from crossing a 16-bit boundary.
        int bits = 0;
        for (const char* label : {"Auto", "Mute"}) {
            // A group that would straddle a word boundary is first padded to the boundary. For 4,
            // 8 and 16 channels this never fires: the totals reach 8, 16 and 32. For 12 channels,
            // Auto takes bits 0 to 11; Mute would end at 24 > 16, so 4 fixed bits come first and
            // Mute fills 16 to 27.
            if (bits % 16 + size > 16) {
                f.fixed_var(pad_of(bits));
                bits += pad_of(bits);
            }
            f.cycle("I");
            f.var(label, 1);
            f.cycle_end(size - 1);
            bits += size;
        }
        // Pads the last flag word. For example, 4 channels leave 8 bits used and get a fixed 8-bit
        // row.
        if (pad_of(bits))
            f.fixed_var(pad_of(bits));
        f.var("Depth", 16);
        f.var("Bypass", 1);
        // Bypass and 15 fixed bits make up the word after Depth.
        f.fixed_var(15);
        f.row("Line_Addr", {}, 0, 16, "Sum");
        f.end();
        // Response lies only in the non-real-time block, alongside the Sum value and the Depth
        // address. It is not in the real-time rows.
        f.begin_nrt(number + 100);
        f.var("Response", 16);
        f.row("Value", "Sum", 0, 16);
        f.row("Address", "Depth", 0, 16);
        f.end();
        b.function(number, true, "automixer of " + n(size) + " channels: gain sharing, weights, attenuation lines");
        b.function(number + 100, false, "response coefficients of the gain sharing");
    });
}

// ---------------------------------------------------------------------------------------
// Gates and AGC.

struct knob_spec_s {
    // Control name; knob_row also uses it as the control text.
    const char* name;
    // Caption placed under the knob, which may differ from the name, for example with units.
    const char* caption;
    const char* min;
    const char* max;
    // Digits shown after the decimal point.
    int digits;
    const char* def;
};

// Knobs of a row stand this far apart, room for a caption of a dozen characters.
constexpr int kKnobPitch = 76;

// A knob with its caption centred below it.
void row_knob(Layout& l, const control_s& c, const Bytes& caption)
{
    l.knob(c);
    // The caption starts 12 px left of the knob, so captions of about a dozen characters centre
    // under the 76-px pitch.
    l.label(c.name, c.x - 12, c.y + 60, caption);
}

// A row of knobs with captions from (x, y); returns the x after the last.
int knob_row(Layout& l, int x, int y, std::initializer_list<knob_spec_s> specs)
{
    // Each knob's control text is its name, and only the caption comes from the separate field.
    for (const auto& s : specs) {
        row_knob(l, knob(s.name, x, y, s.min, s.max, s.digits, s.def, s.name), s.caption);
        x += kKnobPitch;
    }
    // The next free x. For example, five knobs from 20 return 20 + 5 x 76 = 400, where the gate's
    // sidechain knob goes.
    return x;
}

void gate(Builder& b, int id, const Bytes& name, int ins, int outs, int number)
{
    // The two flags cannot both be true, because sidechain needs one output and stereo needs two.
    // The extra check at x 130 is therefore either Key_Listen or Link, never both.
    const bool sidechain = ins == 2 && outs == 1;
    const bool stereo = outs == 2;
    const Bytes title = stereo ? "Gate*Advanced" : sidechain ? "Gate*Sidechain" : "Gate";
    Bytes tables = name;
    // Dashes and spaces become underscores, so "Gate-With Sidechain" uses the table name
    // "Gate_With_Sidechain".
    tables.replace('-', '_').replace(' ', '_');
    b.type(id, name, 2, title, ins, outs, tables, [&](Layout& l, Functions& f) {
        // Room for five knobs, or six with the sidechain's key filter: 396 or 472 px.
        const int w = 16 + kKnobPitch * (sidechain ? 6 : 5);
        l.group("Gate", 8, 8, w, 150, "Gate");
        int x = knob_row(l, 20, 28,
                         {{"Threshold", "Threshold", "-80", "0", 1, "-50"},
                          {"Range", "Range (dB)", "0", "80", 1, "40"},
                          {"Attack", "Attack (ms)", "1", "100", 0, "2"},
                          {"Hold", "Hold (ms)", "0", "2000", 0, "100"},
                          {"Release", "Release (ms)", "10", "4000", 0, "300"}});
        if (sidechain) {
            row_knob(l, knob("Key_Filter", x, 28, "20", "2000", 0, "100", "Key_Filter"), "Key HPF");
            x += kKnobPitch;
        }
        captioned_check(l, button("Bypass", 20, 116, "0", "Bypass"), "Bypass");
        if (sidechain)
            captioned_check(l, button("Key_Listen", 130, 116, "0", "Key_Listen"), "Key listen");
        if (stereo)
            captioned_check(l, button("Link", 130, 116, "1", "Link"), "Link");
        // The Meters group follows 8 px after the control group.
        const int mx = 8 + w + 8;
        l.group("Meters", mx, 8, 120, 150, "Meters");
        l.meter("Input", mx + 12, 28, "-80", "0", kDb, "-80", "Input_Level");
        l.label("Input", mx + 14, 134, "Input");
        l.lamp("Open", mx + 76, 40, 0, "Open");
        l.label("Open", mx + 70, 60, "Open");
        l.margin(mx + 124, 150);

        f.begin_rt(number);
        // Specific line rows are indexed: a second input row (index 1) exists only for two-input
        // gates, and a second output row only for the stereo one.
        f.row("In_Line", "Specific", 0, 16);
        if (ins == 2)
            f.row("In_Line", "Specific", 1, 16);
        f.row("Out_Line", "Specific", 0, 16);
        if (stereo)
            f.row("Out_Line", "Specific", 1, 16);
        // Attack and Release are absent here; they go to the non-real-time block below.
        f.var("Threshold", 16);
        f.var("Range", 16);
        f.var("Hold", 16);
        if (sidechain)
            f.var("Key_Filter", 16);
        f.var("Bypass", 1);
        f.var("Open", 1);
        if (sidechain)
            f.var("Key_Listen", 1);
        if (stereo)
            f.var("Link", 1);
        // Each gate packs its flags into one word. Basic gates use Bypass and Open plus 14 fixed
        // bits. Two-input gates add Key_Listen or Link, leaving 13 fixed bits.
        f.fixed_var(ins == 2 ? 13 : 14);
        f.row("Line_Addr", {}, 0, 16, "Envelope");
        f.row("Variable_Iindirect", {}, 0, 16, "Input_Level");
        f.end();
        f.begin_nrt(number + 100);
        f.var("Attack", 16);
        f.var("Release", 16);
        f.row("Value", "Envelope", 0, 16);
        f.row("Address", "Threshold", 0, 16);
        f.end();
        b.function(number, true,
                   stereo ? "linked gate of two channels with input meter and open lamp"
                   : sidechain ? "gate keyed by its second input through a high-pass filter"
                               : "gate with input meter and open lamp");
        b.function(number + 100, false, "attack and release coefficients of the gate");
    });
}

void agc(Builder& b)
{
    // A single fixed type: id 43, real-time function 363 and non-real-time 463.
    b.type(43, "AGC", 2, "AGC", 1, 1, "AGC", [&](Layout& l, Functions& f) {
        const int w = 16 + kKnobPitch * 5;
        l.group("AGC", 8, 8, w, 150, "Automatic gain");
        knob_row(l, 20, 28,
                 {{"Target", "Target (dB)", "-40", "0", 1, "-20"},
                  {"Max_Gain", "Max gain", "0", "30", 1, "12"},
                  {"Threshold", "Threshold", "-80", "-20", 1, "-60"},
                  {"Attack", "Attack (ms)", "10", "2000", 0, "500"},
                  {"Release", "Release (ms)", "100", "10000", 0, "2000"}});
        captioned_check(l, button("Bypass", 20, 116, "0", "Bypass"), "Bypass");
        const int mx = 8 + w + 8;
        l.group("Meters", mx, 8, 136, 150, "Meters");
        l.meter("Input", mx + 12, 28, "-80", "0", kDb, "-80", "Input_Level");
        // The gain meter spans -20 to 30 dB, a range that includes positive gain, unlike the input
        // meter.
        l.meter("Gain", mx + 72, 28, "-20", "30", kDb, "0", "Gain_Level");
        l.label("Input", mx + 14, 134, "Input");
        l.label("Gain", mx + 76, 134, "Gain");
        l.margin(mx + 140, 150);

        f.begin_rt(363);
        f.row("In_Line", "Specific", 0, 16);
        f.row("Out_Line", "Specific", 0, 16);
        f.var("Target", 16);
        f.var("Max_Gain", 16);
        f.var("Threshold", 16);
        f.var("Bypass", 1);
        // Bypass is the only flag, so 15 fixed bits fill the word.
        f.fixed_var(15);
        f.row("Line_Addr", {}, 0, 16, "Envelope");
        f.row("Variable_Iindirect", {}, 0, 16, "Input_Level");
        f.row("Variable_Iindirect", {}, 0, 16, "Gain_Level");
        f.end();
        f.begin_nrt(463);
        f.var("Attack", 16);
        f.var("Release", 16);
        f.row("Value", "Envelope", 0, 16);
        f.row("Address", "Target", 0, 16);
        f.end();
        b.function(363, true, "automatic gain control with input and gain meters");
        b.function(463, false, "attack and release coefficients of the gain control");
    });
}

// ---------------------------------------------------------------------------------------
// Two-input processors of paging and ambience: input 1 is the program, input 2 the voice,
// page or ambience sense signal.

struct two_input_s {
    int id;
    const char* name;
    const char* tables;
    const char* title;
    const char* caption;
    int number;
    // Knobs in display order. Those named Attack, Release or Fade go to the non-real-time block,
    // and the rest are 16-bit real-time variables.
    std::vector<knob_spec_s> knobs;
    const char* lamp;        // DSP-driven lamp, or null
    const char* trigger;     // a button the user (or a TTL input) presses, or null
    // Meter texts ending in "_Level" give captions with that suffix removed.
    std::vector<const char*> meters; // display texts of the meters
    const char* what;
    const char* nrt_what;
};

void two_input(Builder& b, const two_input_s& t)
{
    b.type(t.id, t.name, 2, t.title, 2, 1, t.tables, [&](Layout& l, Functions& f) {
        // One 76-px knob pitch per knob plus 16 px of border.
        const int w = 16 + kKnobPitch * static_cast<int>(t.knobs.size());
        l.group("Controls", 8, 8, w, 150, t.caption);
        int x = 20;
        for (const auto& s : t.knobs) {
            row_knob(l, knob(s.name, x, 28, s.min, s.max, s.digits, s.def, s.name), s.caption);
            x += kKnobPitch;
        }
        captioned_check(l, button("Bypass", 20, 116, "0", "Bypass"), "Bypass");
        // The trigger check sits where other families put Key_Listen or Link, at x 130.
        if (t.trigger) {
            control_s c = button(t.trigger, 130, 116, "0", t.trigger);
            c.pname = Bytes("B0 ") + t.trigger + "#1"; // momentary: pressed while held
            captioned_check(l, c, t.trigger);
        }
        const int mx = 8 + w + 8;
        // At least one meter's width is kept even with no meters, plus 50 px for a lamp. For
        // example, PageSwitchD (one meter and a lamp) gets 126 px, and GapAmbient (two meters)
        // gets 136.
        const int mw = 16 + 60 * std::max<int>(1, static_cast<int>(t.meters.size())) + (t.lamp ? 50 : 0);
        l.group("Meters", mx, 8, mw, 150, "Meters");
        int meter_x = mx + 12;
        for (const char* m : t.meters) {
            Bytes caption = m;
            caption.replace("_Level", "");
            // "Gain_Level" becomes "Gain", which picks a -20 to 20 dB range with a 0 default.
            // Other meters read -80 to 0.
            const bool gain = caption == "Gain";
            l.meter(caption, meter_x, 28, gain ? "-20" : "-80", gain ? "20" : "0", kDb, gain ? "0" : "-80", m);
            l.label(caption, meter_x + 2, 134, caption);
            meter_x += 60;
        }
        if (t.lamp) {
            // The lamp goes after the last meter, so its x depends on how many meters precede it.
            l.lamp(t.lamp, meter_x + 6, 40, 0, t.lamp);
            l.label(t.lamp, meter_x, 60, t.lamp);
        }
        l.margin(mx + mw + 4, 150);

        f.begin_rt(t.number);
        f.row("In_Line", "Specific", 0, 16);
        f.row("In_Line", "Specific", 1, 16);
        f.row("Out_Line", "Specific", 0, 16);
        // Counts the 1-bit flags so the fixed row can fill their word to 16 bits.
        int bits = 0;
        for (const auto& s : t.knobs)
            if (Bytes(s.name) != "Attack" && Bytes(s.name) != "Release" && Bytes(s.name) != "Fade")
                f.var(s.name, 16);
        f.var("Bypass", 1);
        ++bits;
        if (t.trigger) {
            f.var(t.trigger, 1);
            ++bits;
        }
        if (t.lamp) {
            f.var(t.lamp, 1);
            ++bits;
        }
        // PageSwitchD (Bypass and its lamp) and PageSwitchE (Bypass and Page) use 2 bits and get
        // 14 fixed bits. The ducker also has a lamp and uses 2. GapAmbient has only Bypass and
        // gets 15.
        f.fixed_var(16 - bits);
        // Every two-input type has an Envelope line, which the non-real-time block reads through
        // its Value row.
        f.row("Line_Addr", {}, 0, 16, "Envelope");
        for (const char* m : t.meters)
            f.row("Variable_Iindirect", {}, 0, 16, m);
        f.end();
        f.begin_nrt(t.number + 100);
        // The same name test as above, in reverse, so each knob lands in exactly one block.
        for (const auto& s : t.knobs)
            if (Bytes(s.name) == "Attack" || Bytes(s.name) == "Release" || Bytes(s.name) == "Fade")
                f.var(s.name, 16);
        f.row("Value", "Envelope", 0, 16);
        f.end();
        b.function(t.number, true, t.what);
        b.function(t.number + 100, false, t.nrt_what);
    });
}

void paging_and_ambience(Builder& b)
{
    b.folder("Paging", 1);
    // Types 198 and 199 differ in how a page starts: a level threshold with a Hold time and a
    // Paging lamp, or a momentary Page trigger without them.
    two_input(b, {198, "PageSwitchD", "PageSwitchD", "PageSwitch D", "Page switch (voice detect)", 370,
                  {{"Threshold", "Threshold", "-60", "0", 1, "-40"},
                   {"Hold", "Hold (ms)", "0", "5000", 0, "1000"},
                   {"Page_Gain", "Page (dB)", "-60", "12", 1, "0"},
                   {"Program_Gain", "Program (dB)", "-60", "12", 1, "0"},
                   {"Fade", "Fade (ms)", "10", "2000", 0, "200"}},
                  "Paging", nullptr, {"Page_Level"},
                  "page switch: the page input replaces the program while its level is above the threshold",
                  "fade coefficients of the page switch"});
    two_input(b, {199, "PageSwitchE", "PageSwitchE", "PageSwitch E", "Page switch (external)", 371,
                  {{"Page_Gain", "Page (dB)", "-60", "12", 1, "0"},
                   {"Program_Gain", "Program (dB)", "-60", "12", 1, "0"},
                   {"Fade", "Fade (ms)", "10", "2000", 0, "200"}},
                  "Paging", "Page", {"Page_Level"},
                  "page switch: the page input replaces the program while the Page button (or its TTL input) is held",
                  "fade coefficients of the page switch"});
    b.folder("Ducking and ambience", 1);
    // The type name has a dash, but its tables use an underscore.
    two_input(b, {201, "Ducker-Basic", "Ducker_Basic", "Ducker", "Ducker", 372,
                  {{"Threshold", "Threshold", "-60", "0", 1, "-40"},
                   {"Depth", "Depth (dB)", "0", "40", 1, "15"},
                   {"Hold", "Hold (ms)", "0", "5000", 0, "500"},
                   {"Attack", "Attack (ms)", "1", "500", 0, "20"},
                   {"Release", "Release (ms)", "10", "5000", 0, "800"}},
                  "Ducking", nullptr, {"Voice_Level"},
                  "ducker: the program is lowered by the depth while the voice input is above the threshold",
                  "attack and release coefficients of the ducker"});
    // GapAmbient has no lamp and no trigger, only two meters; its Release knob is captioned "Time
    // (ms)".
    two_input(b, {105, "GapAmbient", "GapAmbient", "GapAmbient", "Gap-sensing ambience", 373,
                  {{"Min_Gain", "Min (dB)", "-20", "0", 1, "-6"},
                   {"Max_Gain", "Max (dB)", "0", "20", 1, "12"},
                   {"Ratio", "Ratio", "0.5", "3", 2, "1"},
                   {"Gap", "Gap (dB)", "-60", "0", 1, "-30"},
                   {"Release", "Time (ms)", "100", "10000", 0, "3000"}},
                  nullptr, nullptr, {"Ambient_Level", "Gain_Level"},
                  "gap-sensing ambience: the program gain follows the ambience measured in the program's gaps",
                  "response coefficients of the ambience gain"});
}

// ---------------------------------------------------------------------------------------
// Compressors and limiters: threshold, ratio, knee range, attack, release and an output
// control, soft knee and bypass, the transfer graph, input and gain-reduction meters.

struct dynamics_s {
    int id;
    const char* name;
    const char* tables;
    const char* title;
    const char* caption;
    int number;
    const char* threshold_min;
    const char* threshold_def;
    const char* ratio_max;
    const char* ratio_def;
    // The sixth knob is written into the real-time block under this name.
    const char* last_name;  // the sixth knob: "Makeup" or a limiter's "Ceiling"
    const char* last_min;
    const char* last_max;
    const char* last_def;
    const char* what;
};

void dynamics(Builder& b, const dynamics_s& d)
{
    b.type(d.id, d.name, 2, d.title, 1, 1, d.tables, [&](Layout& l, Functions& f) {
        l.group(d.caption, 8, 8, 356, 150, d.caption);
        const Bytes last = d.last_name;
        // The threshold, ratio and range knobs and the knee and bypass buttons carry link13 texts
        // "@0/#k", each with a different k. Attack, Release and the sixth knob carry none.
        const struct {
            Bytes name, min, max, c13, def;
            int digits;
        } knobs[] = {
            {"Threshold", d.threshold_min, "0", "@0/#0", d.threshold_def, 1},
            {"Ratio", "1", d.ratio_max, "@0/#1", d.ratio_def, 1},
            {"Range", "0", "12", "@0/#3", "3", 1},
            {"Attack", "1", "200", {}, "10", 0},
            {"Release", "10", "2000", {}, "200", 0},
            {last, d.last_min, d.last_max, {}, d.last_def, 1},
        };
        int x = 20;
        for (const auto& k : knobs) {
            l.knob(knob(k.name, x, 28, k.min, k.max, k.digits, k.def, k.name, -1, -1, k.c13));
            l.label(k.name, x - 2, 88, k.name);
            // The knobs are 56 px apart, so the six span x 20 to 300 inside the 356-px group.
            x += 56;
        }
        l.check(button("Soft knee", 20, 116, "1", "Knee", -1, -1, "@0/#2"));
        l.label("Soft knee", 60, 119, "Soft knee");
        l.check(button("Bypass", 130, 116, "0", "Bypass", -1, -1, "@0/#5"));
        l.label("Bypass", 170, 119, "Bypass");
        l.graph("Curve", 260, 114, 80, 24, "@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "@65535:8421504",
                "Curve");
        l.group("Meters", 372, 8, 136, 150, "Meters");
        l.meter("Input", 384, 28, "-60", "0", kDb, "-60", "Input_Level");
        l.meter("Reduction", 444, 28, "-30", "0", kDb, "-30", "Reduction");
        l.label("Input", 386, 134, "Input");
        l.label("GR", 450, 134, "GR");
        l.margin(512, 150);

        f.begin_rt(d.number);
        // The input line sits in a single-entry cycle; cycle_end(0) gives one repeat.
        f.cycle("I");
        f.row("In_Line", {}, 0, 16);
        f.cycle_end(0);
        f.row("Out_Line", "Specific", 0, 16);
        f.var("Threshold", 16);
        f.var("Ratio", 16);
        f.var("Range", 16);
        f.var(last, 16);
        f.var("Knee", 1);
        f.var("Bypass", 1);
        // The Knee and Bypass bits plus 14 fixed bits make up one word.
        f.fixed_var(14);
        f.row("Line_Addr", {}, 0, 16, "Envelope");
        f.row("Variable_Iindirect", {}, 0, 16, "Input_Level");
        f.row("Variable_Iindirect", {}, 0, 16, "Reduction");
        f.end();
        // Attack and Release go only to the non-real-time block, which also reads the Envelope
        // line and the Threshold address.
        f.begin_nrt(d.number + 100);
        f.var("Attack", 16);
        f.var("Release", 16);
        f.row("Value", "Envelope", 0, 16);
        f.row("Address", "Threshold", 0, 16);
        f.end();
        b.function(d.number, true, d.what);
        b.function(d.number + 100, false, "attack and release coefficients");
    });
}

void comp_limiter(Builder& b)
{
    // A single fixed type: id 46, functions 100 and 200. Its compressor and limiter share one
    // table pair.
    b.type(46, "Comp-Limiter", 2, "Comp-Limiter", 1, 1, "Comp_Limiter", [&](Layout& l, Functions& f) {
        const struct {
            const char* prefix;
            const char* caption;
            int x;
            int curve;
            const char* t_min;
            const char* t_def;
            const char* r_max;
            const char* r_def;
            const char* range_def;
            const char* knee_def;
        } parts[] = {
            {"Comp", "Compressor", 8, 0, "-60", "-30", "20", "3", "6", "1"},
            {"Lim", "Limiter", 316, 1, "-40", "-10", "50", "20", "2", "0"},
        };
        for (const auto& p : parts) {
            const Bytes pre = p.prefix;
            // Each half uses its own curve index in the link13 texts, 0 for the compressor and 1
            // for the limiter. Otherwise they follow the same "#k" numbering as dynamics().
            const Bytes c = "@" + n(p.curve) + "/#";
            const int x = p.x;
            // The two groups are 300 px wide, at x 8 and 316, so they sit 8 px apart.
            l.group(p.caption, x, 8, 300, 150, p.caption);
            // Control texts carry the half's prefix, such as "Comp_Threshold", which matches the
            // variable rows written below.
            l.knob(knob(pre + " Threshold", x + 12, 28, p.t_min, "0", 1, p.t_def, pre + "_Threshold", -1, -1, c + "0"));
            l.label(pre + " Threshold", x + 10, 88, "Threshold");
            l.knob(knob(pre + " Ratio", x + 82, 28, "1", p.r_max, 1, p.r_def, pre + "_Ratio", -1, -1, c + "1"));
            l.label(pre + " Ratio", x + 88, 88, "Ratio");
            l.knob(knob(pre + " Range", x + 152, 28, "0", "12", 1, p.range_def, pre + "_Range", -1, -1, c + "3"));
            l.label(pre + " Range", x + 156, 88, "Range");
            l.check(button(pre + " Knee", x + 12, 116, p.knee_def, pre + "_Knee", -1, -1, c + "2"));
            l.label(pre + " Knee", x + 52, 119, "Soft knee");
            l.check(button(pre + " Bypass", x + 142, 116, "0", pre + "_Bypass", -1, -1, c + "5"));
            l.label(pre + " Bypass", x + 182, 119, "Bypass");
        }
        // The shared Attack and Release knobs sit in a full-width Timing group below both halves,
        // from y 166.
        l.group("Timing", 8, 166, 608, 90, "Timing");
        l.knob(knob("Attack", 20, 186, "1", "200", 0, "10", "Attack"));
        l.label("Attack", 70, 206, "Attack");
        l.knob(knob("Release", 150, 186, "10", "2000", 0, "200", "Release"));
        l.label("Release", 200, 206, "Release");
        l.graph("Curves", 500, 206, 100, 24, "@8/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "@65535:16711935",
                "Curves");
        l.margin(620, 256);

        f.begin_rt(100);
        f.row("In_Line", "Specific", 0, 16);
        f.row("Out_Line", "Specific", 0, 16);
        for (const char* v : {"Comp_Threshold", "Comp_Ratio", "Comp_Range", "Lim_Threshold", "Lim_Ratio", "Lim_Range"})
            f.var(v, 16);
        for (const char* v : {"Comp_Knee", "Comp_Bypass", "Lim_Knee", "Lim_Bypass"})
            f.var(v, 1);
        // The four knee and bypass bits plus 12 fixed bits make up one word.
        f.fixed_var(12);
        f.row("Line_Addr", {}, 0, 16, "Envelope");
        f.end();
        f.begin_nrt(200);
        f.var("Attack", 16);
        f.var("Release", 16);
        f.row("Value", "Envelope", 0, 16);
        f.row("Address", "Comp_Threshold", 0, 16);
        f.end();
        b.function(100, true, "compressor followed by a limiter");
        b.function(200, false, "attack and release coefficients");
    });
}

void compressors(Builder& b)
{
    b.folder("Compressors and limiters", 1);
    // Function numbers run 40, 41 and 42 for the three single-section types, while ids are 45, 47
    // and 103.
    dynamics(b, {45, "Compressor", "Compressor", "Compressor", "Compressor", 40, "-60", "-20", "20", "4", "Makeup", "0",
                 "24", "0", "compressor with input and reduction meters"});
    comp_limiter(b);
    dynamics(b, {47, "Limiter", "Limiter", "Limiter", "Limiter", 41, "-40", "-6", "100", "20", "Makeup", "0", "24", "0",
                 "limiter with input and reduction meters"});
    // Limiter_2 replaces Makeup with a Ceiling of -20 to 0 dB, and defaults ratio and its maximum
    // both to 100.
    dynamics(b, {103, "Limiter_2", "Limiter_2", "Limiter 2", "Peak limiter", 42, "-40", "-3", "100", "100", "Ceiling",
                 "-20", "0", "0", "peak limiter with an output ceiling, input and reduction meters"});
}

// ---------------------------------------------------------------------------------------
// Equalisers of n parametric bands with the EQ graph; the feedback-kill notch banks of n
// filters share the band layout and show their filters in the same graph.

void eq_bands(Layout& l, int bands, const Bytes& band_word, const Bytes& gain_caption, const char* gain_min,
              const char* gain_max, const char* width_min, const char* width_max, const Bytes& width_def,
              const std::function<Bytes(int)>& freq_default)
{
    for (int k = 0; k < bands; ++k) {
        // Columns are 70 px apart, with Freq, Gain (or Depth), Width and Bypass stacked at y 44,
        // 122, 200 and 280.
        const int x = 20 + 70 * k;
        const Bytes b = n(k + 1);
        // The band field counts from 0, while the visible names count from 1.
        const Bytes band = n(k);
        l.label(band_word + " " + b, x + 4, 26, band_word + " " + b);
        // Control texts carry "@1", "@2" and "@3" suffixes, the same texts band_functions writes
        // as variables. All four controls share the link13 text "EQGrp".
        control_s freq = knob("Freq " + b, x, 44, "20", "20000", 0, freq_default(k), "CenterFreq@1", -1, -1, "EQGrp");
        freq.band = band;
        l.knob(freq);
        l.label("Freq", x + 8, 104, "Freq");
        control_s gain = knob(gain_caption + " " + b, x, 122, gain_min, gain_max, 1, "0", "Level@2", -1, -1, "EQGrp");
        gain.band = band;
        l.knob(gain);
        l.label(gain_caption, x + 8, 182, gain_caption);
        control_s width = knob("Width " + b, x, 200, width_min, width_max, 2, width_def, "Bandwidth@3", -1, -1, "EQGrp");
        width.band = band;
        l.knob(width);
        l.label("Width", x + 6, 260, "Width");
        control_s bypass = button("Bypass " + b, x + 3, 280, "0", "Bypass", -1, -1, "EQGrp");
        bypass.band = band;
        l.check(bypass);
        l.label("Bypass", x + 2, 302, "Bypass");
    }
}

// Band-parameter rows of a bank of n bands and their bypass bits (a reserve of 8 or 16).
void band_functions(Functions& f, int bands, int coefficient_words)
{
    // Rows follow a fixed order: the lines, then a per-band cycle of three 16-bit variables and
    // coefficient words, then the bypass bits.
    f.row("In_Line", "Specific", 0, 16);
    f.row("Out_Line", "Specific", 0, 16);
    f.cycle("B");
    f.var("CenterFreq@1", 16);
    f.var("Level@2", 16);
    f.var("Bandwidth@3", 16);
    // Each band reserves coefficient_words exterior words; both callers pass 5.
    f.row("Exterior", {}, coefficient_words, 16, "Coef");
    f.cycle_end(bands - 1);
    f.cycle("B");
    f.var("Bypass", 1);
    // The bypass cycle covers 8 or 16 slots regardless of the actual band count. For example, 6
    // bands still take 8 bits and 10 bands take 16.
    f.cycle_end(bands <= 8 ? 7 : 15);
}

void equaliser(Builder& b, int id, int bands, int number)
{
    const Bytes name = "Eq_" + n(bands) + "_Band";
    b.type(id, name, 2, "EQ " + n(bands) + " Band", 1, 1, name, [&](Layout& l, Functions& f) {
        // 70 px per band plus 20 px of border.
        const int w = 70 * bands + 20;
        l.group("Bands", 8, 8, w, 324, "Bands");
        eq_bands(l, bands, "Band", "Gain", "-15", "15", "0.05", "3", "1",
                 [&](int k) {
                     // Four bands keep fixed defaults; other counts use the logarithmic spread
                     // below.
                     if (bands == 4)
                         return Bytes(k == 0 ? "100" : k == 1 ? "500" : k == 2 ? "2000" : "8000");
                     // spread over the audio band in equal steps of the logarithm
                     const double lo = 40.0, hi = 12000.0;
                     // From 40 Hz at k = 0 to 12 kHz at the last band, rounded to tens. For
                     // example, six bands give 40, 130, 390, 1230, 3830 and 12000.
                     const double v = lo * std::pow(hi / lo, static_cast<double>(k) / (bands - 1));
                     return n(static_cast<long long>(std::lround(v / 10.0) * 10));
                 });
        const int bx = 8 + w + 8;
        l.group("Equaliser", bx, 8, 110, 324, "Equaliser");
        control_s all = button("Bypass all", bx + 14, 30, "0", "Bypass_All", -1, -1, "EQGrp");
        all.band = "-2";
        l.check(all);
        l.label("Bypass all", bx + 14, 52, "Bypass all");
        l.eq_button(bx + 14, 80, bands);
        l.margin(bx + 114, 324);

        // Written before the real-time block begins, carrying the band count.
        f.row("Var_No", {}, bands, 0);
        f.begin_rt(number);
        band_functions(f, bands, 5);
        // With the Bypass_All bit and the fixed row, the bypass area fills whole words. 8 bypass
        // bits + 1 + 7 = 16 for up to eight bands, and 16 + 1 + 15 = 32 for more.
        f.row("Variable", "Dsp", -1, 1, "Bypass_All");
        f.fixed_var(bands <= 8 ? 7 : 15);
        f.end();
        f.begin_nrt(number + 100);
        // For each band, an address row for its coefficients comes before the value row.
        f.cycle("B");
        f.row("Address", "Coef", 0, 16);
        f.row("Value", "Coef", 0, 16);
        f.cycle_end(bands - 1);
        f.end();
        b.function(number, true, n(bands) + " parametric bands (biquads)");
        b.function(number + 100, false, "band coefficients into exterior memory");
    });
}

void feedback_kill(Builder& b, int id, int filters, int number)
{
    const Bytes name = "Notch " + n(filters);
    // Tables are named by filter count only. All four notch sets in build_library share one pair
    // per count, so only the first set builds tables and notes functions.
    b.type(id, name, 3, "FB Kill " + n(filters), 1, 1, "Feedback_Kill_" + n(filters), [&](Layout& l, Functions& f) {
        const int w = 70 * filters + 20;
        l.group("Filters", 8, 8, w, 324, "Notch filters");
        // Filters spread over the range where feedback rings, in equal steps of the logarithm.
        eq_bands(l, filters, "Filter", "Depth", "-40", "0", "0.02", "0.5", "0.1", [&](int k) {
            // From 100 Hz to 10 kHz, rounded to tens. For example, four filters give 100, 460,
            // 2150 and 10000.
            const double v = 100.0 * std::pow(100.0, static_cast<double>(k) / (filters - 1));
            return n(static_cast<long long>(std::lround(v / 10.0) * 10));
        });
        const int bx = 8 + w + 8;
        l.group("Feedback", bx, 8, 110, 324, "Feedback kill");
        control_s all = button("Bypass all", bx + 14, 30, "0", "Bypass_All", -1, -1, "EQGrp");
        all.band = "-2";
        l.check(all);
        l.label("Bypass all", bx + 14, 52, "Bypass all");
        l.eq_button(bx + 14, 80, filters);
        // Auto starts on, so detection sets the notches unless the user turns it off.
        l.check(button("Auto", bx + 14, 120, "1", "Auto"));
        l.label("Auto", bx + 54, 123, "Auto");
        control_s clear = button("Clear", bx + 14, 150, "0", "Clear");
        // Clear gets the same momentary "#1" pname form as the page trigger.
        clear.pname = "B0 Clear#1";
        l.check(clear);
        l.label("Clear", bx + 54, 153, "Clear");
        l.knob(knob("Sensitivity", bx + 30, 180, "0", "20", 1, "6", "Sensitivity"));
        l.label("Sensitivity", bx + 20, 240, "Sensitivity");
        l.lamp("Detect", bx + 44, 266, 0, "Detect");
        l.label("Detect", bx + 38, 286, "Detecting");
        l.margin(bx + 114, 324);

        f.row("Var_No", {}, filters, 0);
        f.begin_rt(number);
        band_functions(f, filters, 5);
        f.row("Variable", "Dsp", -1, 1, "Bypass_All");
        f.var("Auto", 1);
        f.var("Clear", 1);
        f.var("Detect", 1);
        // The flags fill whole words. Up to eight filters: 8 bypass bits + Bypass_All, Auto, Clear
        // and Detect + 4 fixed = 16. Above eight: 16 + 4 + 12 = 32.
        f.fixed_var(filters <= 8 ? 4 : 12);
        f.var("Sensitivity", 16);
        f.row("Line_Addr", {}, 0, 16, "Spectrum");
        f.end();
        f.begin_nrt(number + 100);
        f.cycle("B");
        f.row("Address", "Coef", 0, 16);
        f.row("Value", "Coef", 0, 16);
        f.cycle_end(filters - 1);
        // The non-real-time block also reads the Spectrum line named by the real-time Line_Addr
        // row.
        f.row("Value", "Spectrum", 0, 16);
        f.end();
        b.function(number, true, "feedback kill: bank of " + n(filters) + " notch filters, set by hand or by detection");
        b.function(number + 100, false, "notch coefficients into exterior memory, detection");
    });
}

// ---------------------------------------------------------------------------------------
// Filters: high/low-pass, band-pass, band-stop and notch with their response graphs.

void high_low_pass(Builder& b)
{
    b.type(72, "Filter_High_Low_Pass", 2, "HL Pass", 1, 1, "Filter_High_Low_Pass", [&](Layout& l, Functions& f) {
        l.group("Filter", 8, 8, 330, 166, "Filter");
        l.label("Type", 20, 28, "Type");
        // Type defaults to "1", the second item (high pass). Kind defaults to "0", Butterworth.
        l.combo(knob("Type", 80, 24, {}, {}, 0, "1", "Type", -1, -1, "@0/#4"), "Low pass/High pass", "0/1");
        l.label("Response", 20, 56, "Response");
        l.combo(knob("Kind", 80, 52, {}, {}, 0, "0", "Kind", -1, -1, "@0/#5"), kFilterKinds, "0/1/2");
        l.label("Slope", 20, 84, "Slope");
        l.combo(knob("Slope", 80, 80, {}, {}, 0, "16", "Slope", -1, -1, "@0/#6"), kSlopes, kSlopeWords);
        l.knob(knob("Frequency", 210, 26, "20", "20000", 0, "100", "Frequency", -1, -1, "@0/#3"));
        l.label("Frequency", 204, 86, "Frequency");
        l.knob(knob("Level", 270, 26, "-20", "12", 1, "0", "Level", -1, -1, "@0/#2"));
        l.label("Level", 274, 86, "Level");
        l.check(button("Bypass", 20, 118, "0", "Bypass", -1, -1, "@0/#0"));
        l.label("Bypass", 60, 121, "Bypass");
        l.check(button("Mute", 120, 118, "0", "Mute", -1, -1, "@0/#1"));
        l.label("Mute", 160, 121, "Mute");
        l.graph("Response", 240, 116, 80, 24, "@4/w440/h260", "@45:425:15:225/#10:1:1:-40:5:10", "@65280", "Response");
        l.margin(342, 166);

        f.begin_rt(50);
        f.row("In_Line", "Specific", 0, 16);
        f.row("Out_Line", "Specific", 0, 16);
        f.var("Frequency", 16);
        f.var("Level", 16);
        // Type, Kind and Slope go through own_word with 2, 2 and 6 bits, instead of the var rows
        // the other controls use.
        f.own_word("Type", 2);
        f.own_word("Kind", 2);
        f.own_word("Slope", 6);
        f.var("Bypass", 1);
        f.var("Mute", 1);
        // Bypass and Mute plus 14 fixed bits make up one word.
        f.fixed_var(14);
        // Six exterior coefficient words, one more than a single EQ band's five.
        f.row("Exterior", {}, 6, 16, "Coef");
        f.end();
        f.begin_nrt(150);
        f.row("Address", "Frequency", 0, 16);
        f.row("Value", "Coef", 0, 16);
        f.end();
        b.function(50, true, "high- or low-pass filter");
        b.function(150, false, "filter coefficients into exterior memory");
    });
}

void band_filter(Builder& b, int id, const Bytes& name, const Bytes& title, const Bytes& caption, int graph,
                 int number, bool stages)
{
    b.type(id, name, 2, title, 1, 1, name, [&](Layout& l, Functions& f) {
        l.group(caption, 8, 8, 330, 166, caption);
        l.knob(knob("Frequency", 20, 26, "20", "20000", 0, "1000", "Frequency", -1, -1, "@0/#3"));
        l.label("Frequency", 14, 86, "Frequency");
        l.knob(knob("Bandwidth", 90, 26, "0.1", "4", 2, "1", "Bandwidth", -1, -1, "@0/#4"));
        l.label("Bandwidth", 82, 86, "Bandwidth");
        l.knob(knob("Level", 160, 26, "-20", "12", 1, "0", "Level", -1, -1, "@0/#2"));
        l.label("Level", 166, 86, "Level");
        // Only the notch filter passes stages = true in build_library. It gets a Stages combo
        // whose value steps by 8 per stage, defaulting to one stage.
        if (stages) {
            l.label("Stages", 224, 28, "Stages");
            l.combo(knob("Stages", 224, 48, {}, {}, 0, "8", "Stages", -1, -1, "@0/#6"), "1/2/3/4", "8/16/24/32", 80);
        }
        l.check(button("Bypass", 20, 118, "0", "Bypass", -1, -1, "@0/#0"));
        l.label("Bypass", 60, 121, "Bypass");
        l.check(button("Mute", 120, 118, "0", "Mute", -1, -1, "@0/#1"));
        l.label("Mute", 160, 121, "Mute");
        l.graph("Response", 240, 116, 80, 24, "@" + n(graph) + "/w440/h260", "@45:425:15:225/#10:1:1:-40:5:10",
                "@65280", "Response");
        l.margin(342, 166);

        f.begin_rt(number);
        f.row("In_Line", "Specific", 0, 16);
        f.row("Out_Line", "Specific", 0, 16);
        f.var("Frequency", 16);
        f.var("Bandwidth", 16);
        f.var("Level", 16);
        f.var("Bypass", 1);
        f.var("Mute", 1);
        f.fixed_var(14);
        if (stages)
            f.own_word("Stages", 6);
        // Five coefficient words per stage, for up to four stages gives 20; without stages, 5.
        f.row("Exterior", {}, stages ? 20 : 5, 16, "Coef");
        f.end();
        f.begin_nrt(number + 100);
        f.row("Address", "Frequency", 0, 16);
        f.row("Value", "Coef", 0, 16);
        f.end();
        // The caption is lowered, so "Band pass" yields "band pass filter". The notch adds the
        // stage note.
        b.function(number, true, caption.toLower() + " filter" + (stages ? " of up to four stages" : ""));
        b.function(number + 100, false, "filter coefficients into exterior memory");
    });
}

// ---------------------------------------------------------------------------------------
// Crossovers of 2, 3 and 4 ways: a low band (low-pass), middle bands (high-pass and
// low-pass) and a high band (high-pass), each on its own output.

struct xo_band_s {
    // The same prefix names the controls ("Lo Freq") and, with underscores, their rows and control
    // texts ("Lo_Freq").
    Bytes prefix;  // row texts <prefix>_..., control names <prefix> ...
    Bytes group;   // name of its group box
    Bytes caption;
    // Middle bands have both a high-pass and a low-pass section, and two corner knobs.
    bool middle;
};

void crossover(Builder& b, int id, int ways, int number)
{
    const Bytes name = "Filter_Crossover_" + n(ways) + "_Way";
    // The list always starts with the low band and ends with the high band, with 0, 1 or 2 middle
    // bands between. Its size therefore equals ways for 2, 3 and 4.
    std::vector<xo_band_s> bands = {{"Lo", "Low", "Low band", false}};
    if (ways == 3)
        bands.push_back({"Mid", "Middle", "Middle band", true});
    if (ways == 4) {
        bands.push_back({"LMid", "Low middle", "Low middle band", true});
        bands.push_back({"HMid", "High middle", "High middle band", true});
    }
    bands.push_back({"Hi", "High", "High band", false});
    b.type(id, name, 2, "Crossover " + n(ways), 1, ways, name, [&](Layout& l, Functions& f) {
        // Corner defaults: the band edges, low to high.
        std::vector<Bytes> edges;
        // ways - 1 corner frequencies, one between each pair of neighbouring bands.
        if (ways == 2)
            edges = {"1000"};
        else if (ways == 3)
            edges = {"200", "2000"};
        else
            edges = {"200", "1000", "5000"};
        int x = 8;
        int last_x = 8;
        for (size_t k = 0; k < bands.size(); ++k) {
            const xo_band_s& band = bands[k];
            const Bytes c = "@" + n(static_cast<long long>(k)) + "/#";
            const Bytes p = band.prefix, lb = band.prefix;
            // Remembers where the last group started, which is always the high band, so the
            // response graph can go inside it.
            last_x = x;
            if (!band.middle) {
                // The low band takes the first edge and the high band the last.
                const Bytes corner = k == 0 ? edges.front() : edges.back();
                l.group(band.group, x, 8, 250, 166, band.caption);
                l.knob(knob(lb + " Freq", x + 12, 26, "20", "20000", 0, corner, p + "_Freq", -1, -1, c + "3"));
                l.label(lb + " Freq", x + 6, 86, "Frequency");
                l.knob(knob(lb + " Level", x + 76, 26, "-20", "12", 1, "0", p + "_Level", -1, -1, c + "2"));
                l.label(lb + " Level", x + 82, 86, "Level");
                l.check(button(lb + " Mute", x + 152, 40, "0", p + "_Mute", -1, -1, c + "1"));
                l.label(lb + " Mute", x + 192, 43, "Mute", 50);
                l.combo(knob(lb + " Kind", x + 12, 110, {}, {}, 0, "1", p + "_Kind", -1, -1, c + "5"), kFilterKinds, "0/1/2");
                l.combo(knob(lb + " Slope", x + 12, 138, {}, {}, 0, "16", p + "_Slope", -1, -1, c + "6"), kSlopes,
                        kSlopeWords);
                // Outer groups are 250 px wide plus an 8-px gap.
                x += 258;
            } else {
                // Middle band k lies between edges k - 1 and k. For example, in the 4-way
                // crossover LMid spans 200 to 1000 Hz and HMid spans 1000 to 5000 Hz.
                const Bytes low = edges[k - 1], high = edges[k];
                l.group(band.group, x, 8, 380, 166, band.caption);
                const Bytes sp = lb + " ";
                l.knob(knob(sp + "Low Freq", x + 12, 26, "20", "20000", 0, low, p + "_Low_Freq", -1, -1, c + "2"));
                l.label(sp + "Low Freq", x + 6, 86, "Low edge");
                l.knob(knob(sp + "High Freq", x + 76, 26, "20", "20000", 0, high, p + "_High_Freq", -1, -1, c + "7"));
                l.label(sp + "High Freq", x + 70, 86, "High edge");
                l.knob(knob(sp + "Level", x + 140, 26, "-20", "12", 1, "0", p + "_Level", -1, -1, c + "4"));
                l.label(sp + "Level", x + 146, 86, "Level");
                l.check(button(sp + "Mute", x + 216, 40, "0", p + "_Mute", -1, -1, c + "3"));
                l.label(sp + "Mute", x + 256, 43, "Mute", 50);
                l.combo(knob(sp + "HP Kind", x + 12, 110, {}, {}, 0, "1", p + "_HP_Kind", -1, -1, c + "0"), kFilterKinds,
                        "0/1/2");
                l.combo(knob(sp + "HP Slope", x + 12, 138, {}, {}, 0, "16", p + "_HP_Slope", -1, -1, c + "1"), kSlopes,
                        kSlopeWords);
                l.combo(knob(sp + "LP Kind", x + 132, 110, {}, {}, 0, "1", p + "_LP_Kind", -1, -1, c + "5"), kFilterKinds,
                        "0/1/2");
                l.combo(knob(sp + "LP Slope", x + 132, 138, {}, {}, 0, "16", p + "_LP_Slope", -1, -1, c + "6"), kSlopes,
                        kSlopeWords);
                // Middle groups are 380 px wide plus the 8-px gap. For example, a 4-way crossover
                // ends at x 8 + 258 + 388 + 388 + 258 = 1300.
                x += 388;
            }
        }
        static const char* kColours[] = {"65280", "65535", "16711935", "16776960"};
        Bytes colours = "@";
        for (int k = 0; k < ways; ++k) {
            // The low band always gets the first colour and the high band the last. A 2-way
            // crossover uses entries 0 and 3, a 3-way uses 0, 1 and 3, and a 4-way uses all four.
            const int c = ways == 2 ? (k == 0 ? 0 : 3) : ways == 3 ? (k == 0 ? 0 : k == 1 ? 1 : 3) : k;
            colours += Bytes(k ? ":" : "") + kColours[c];
        }
        l.graph("Response", last_x + 152, 138, 80, 24, "@" + n(ways + 3) + "/w440/h260", "@45:425:15:225/#10:1:1:-60:7:10",
                colours, "Response");
        // x is 8 px past the last group's right edge here; the margin keeps 4 of those 8 px.
        l.margin(x - 4, 166);

        f.begin_rt(number);
        f.row("In_Line", "Specific", 0, 16);
        // Outputs repeat up to ways - 1, one line per band.
        f.cycle("O");
        f.row("Out_Line", {}, 0, 16);
        f.cycle_end(ways - 1);
        for (const auto& band : bands) {
            if (band.middle) {
                f.var(band.prefix + "_Low_Freq", 16);
                f.var(band.prefix + "_High_Freq", 16);
                f.var(band.prefix + "_Level", 16);
            } else {
                f.var(band.prefix + "_Freq", 16);
                f.var(band.prefix + "_Level", 16);
            }
        }
        // Each band ends its word with its Mute bit and 15 fixed bits, so every band's flags take
        // a word of their own.
        for (const auto& band : bands) {
            if (band.middle) {
                f.own_word(band.prefix + "_HP_Kind", 2);
                f.own_word(band.prefix + "_HP_Slope", 6);
                f.own_word(band.prefix + "_LP_Kind", 2);
                f.own_word(band.prefix + "_LP_Slope", 6);
            } else {
                f.own_word(band.prefix + "_Kind", 2);
                f.own_word(band.prefix + "_Slope", 6);
            }
            f.var(band.prefix + "_Mute", 1);
            f.fixed_var(15);
        }
        // Five coefficient words per way.
        f.row("Exterior", {}, 5 * ways, 16, "Coef");
        f.end();
        f.begin_nrt(number + 100);
        for (const auto& band : bands) {
            if (band.middle) {
                // Each corner frequency gets an address row, two per middle band, ahead of the
                // single Value row.
                f.row("Address", band.prefix + "_Low_Freq", 0, 16);
                f.row("Address", band.prefix + "_High_Freq", 0, 16);
            } else {
                f.row("Address", band.prefix + "_Freq", 0, 16);
            }
        }
        f.row("Value", "Coef", 0, 16);
        f.end();
        // Indexed by ways. Entries 0 and 1 are empty, so only 2 to 4 have text.
        static const char* kWhat[] = {"", "", "two-way crossover: low- and high-pass outputs",
                                      "three-way crossover: low, band and high outputs",
                                      "four-way crossover: low, two middle bands and high outputs"};
        b.function(number, true, kWhat[ways]);
        b.function(number + 100, false, "section coefficients into exterior memory");
    });
}

// ---------------------------------------------------------------------------------------
// Invert, page matrices and selectors.

void invert(Builder& b)
{
    b.type(80, "Invert", 2, "Invert", 1, 1, "Invert", [&](Layout& l, Functions& f) {
        l.label("Polarity", 10, 4, "Polarity");
        control_s c = button("Invert", 10, 24, "0", "Invert");
        c.w = 60;
        c.h = 24;
        l.check(c);
        f.begin_rt(3);
        f.row("In_Line", "Specific", 0, 16);
        f.row("Out_Line", "Specific", 0, 16);
        // The Invert bit and the 15-bit Fixed row make up one word.
        f.row("Variable", "Dsp", -1, 1, "Invert");
        f.row("Fixed", {}, 0, 15);
        f.end();
        b.function(3, true, "polarity inversion");
    });
}

// Page matrices: a route button per page input and zone output, a level and mute per zone.
void page_matrix(Builder& b, int id, int ins, int outs, int number)
{
    // Type names take the form ins*outs, and table names join the two counts after "Page_Matrix_".
    const Bytes name = n(ins) + "*" + n(outs);
    const Bytes tables = "Page_Matrix_" + n(ins) + n(outs);
    b.type(id, name, 2, "Page matrix*" + n(ins) + "x" + n(outs), ins, outs, tables, [&](Layout& l, Functions& f) {
        const int px = 56, py = 28, x0 = 70, y0 = 44;
        // 56 px per zone column from x 70, less 2 px.
        const int w = x0 + px * outs - 8 + 6;
        // The Level and Mute row starts 8 px below the last route row.
        const int ky = y0 + py * ins + 8;
        l.group("Matrix", 8, 8, w, ky + 92, "Pages to zones");
        for (int o = 0; o < outs; ++o)
            l.label("Zone " + n(o + 1), x0 + px * o, 24, "Zone " + n(o + 1));
        for (int i = 0; i < ins; ++i) {
            l.label("Page " + n(i + 1), 18, y0 + py * i + 3, "Page " + n(i + 1));
            for (int o = 0; o < outs; ++o)
                l.check(button("Route " + n(i + 1) + "-" + n(o + 1), x0 + px * o, y0 + py * i, "0", "Route", i, o));
        }
        for (int o = 0; o < outs; ++o) {
            l.knob(knob("Level " + n(o + 1), x0 + px * o - 3, ky, "-60", "12", 1, "0", "Level", -1, o));
            l.check(button("Mute " + n(o + 1), x0 + px * o, ky + 62, "0", "Mute", -1, o));
        }
        l.label("Level", 18, ky + 20, "Level");
        l.label("Mute", 18, ky + 64, "Mute");
        const int bx = 8 + w + 8;
        l.group("Fade", bx, 8, 90, 120, "Fade");
        captioned_knob(l, knob("Fade", bx + 24, 30, "10", "2000", 0, "100", "Fade"), "Time (ms)");
        l.margin(bx + 94, ky + 92);

        f.begin_rt(number);
        f.row("Input_Mask", {}, 0, 8);
        f.row("Output_Mask", {}, 0, 8);
        f.cycle("I");
        f.row("In_Line", {}, 0, 16);
        f.cycle_end(ins - 1);
        f.row("Cycle1_Begin", "O", 0, 0);
        f.row("Out_Line", {}, 0, 16);
        f.var("Level", 16);
        // The inner input cycle takes 16 as a second argument, as the mixer's output cycle does.
        f.cycle("I", 16);
        f.var("Route", 1);
        f.cycle_end(0);
        f.row("Cycle1_End", {}, 0, 0);
        f.cycle("O");
        f.var("Mute", 1);
        f.cycle_end(outs - 1);
        // outs Mute bits plus 16 - outs fixed bits make one word: 4 zones leave 12 fixed bits, 8
        // zones leave 8.
        f.fixed_var(16 - outs);
        f.end();
        f.begin_nrt(number + 100);
        f.var("Fade", 16);
        f.row("Output_Mask", {}, 0, 16);
        f.end();
        b.function(number, true, "page matrix of " + n(ins) + " pages to " + n(outs) + " zones: routes, zone levels and mutes");
        b.function(number + 100, false, "route fades");
    });
}

void selector(Builder& b, int id, int ins, int number)
{
    const Bytes name = n(ins) + "*1";
    const Bytes tables = "Selector_" + n(ins);
    b.type(id, name, 2, "Selector " + n(ins), ins, 1, tables, [&](Layout& l, Functions& f) {
        const int w = 48 * ins + 20;
        l.group("Input", 8, 8, w, 92, "Input");
        for (int i = 0; i < ins; ++i) {
            const Bytes in = "In " + n(i + 1);
            const int x = 20 + 48 * i;
            // All Select buttons share the group "1", and only the first starts selected.
            l.check(button(in, x, 30, i == 0 ? "1" : "0", "Select", i), "1");
            l.label(in, x + 6, 54, in);
        }
        const int bx = 8 + w + 8;
        l.group("Output", bx, 8, 120, 92, "Output");
        l.knob(knob("Gain", bx + 14, 22, "-60", "12", 1, "0", "Gain"));
        l.label("Gain", bx + 22, 80, "Gain");
        l.check(button("Mute", bx + 68, 30, "0", "Mute"));
        l.label("Mute", bx + 70, 54, "Mute");
        l.margin(bx + 124, 92);

        f.begin_rt(number);
        f.row("Input_Mask", {}, 0, 8);
        f.row("Input_No", {}, 0, 8);
        f.cycle("I");
        f.row("In_Line", {}, 0, 16);
        f.cycle_end(ins - 1);
        f.cycle("I");
        f.var("Select", 1);
        f.cycle_end(ins - 1);
        f.row("Variable", "Dsp", -1, 1, "Mute");
        // ins Select bits, the Mute bit and 15 - ins fixed bits make one word. For example, 5
        // inputs leave 9 fixed bits and 8 inputs leave 6.
        f.fixed_var(15 - ins);
        f.row("Out_Line", "Specific", 0, 16);
        f.var("Gain", 16);
        f.row("Fixed", "/@I5", 1, 16, "Pair");
        f.end();
        f.begin_nrt(number + 100, "NonReal_Time/@O1");
        f.row("Line_Addr", {}, 0, 16, "Fade");
        f.row("Value", "Fade", 0, 16);
        f.end();
        b.function(number, true, n(ins) + "-way input selector");
        b.function(number + 100, false, "selector cross-fade");
    });
}

} // namespace

library_s build_library()
{
    Builder b;
    // The root folder is at level 0. Family folders are at level 1, and the delay and notch-set
    // folders below them at level 2.
    b.folder("DSP Modules", 0);
    b.folder("Input/Output", 1);
    endpoint(b, true);
    endpoint(b, false);
    delays(b);
    b.folder("Mixers", 1);
    // Mixer ids 32 to 34 map to sizes 4, 8 and 16 and functions 20 to 22.
    mixer(b, 32, 4, 20);
    mixer(b, 33, 8, 21);
    mixer(b, 34, 16, 22);
    b.folder("Automixers", 1);
    automixer(b, 36, 4, 350);
    automixer(b, 37, 8, 351);
    automixer(b, 38, 16, 352);
    b.folder("Gates and AGC", 1);
    gate(b, 40, "Gate-Basic", 1, 1, 360);
    gate(b, 41, "Gate-With Sidechain", 2, 1, 361);
    gate(b, 42, "Gate-Advanced", 2, 2, 362);
    agc(b);
    paging_and_ambience(b);
    compressors(b);
    b.folder("Equalisers", 1);
    // Equaliser function numbers are not in band order: the 4-band type has 30 and the 2-band type
    // 31.
    equaliser(b, 65, 2, 31);
    equaliser(b, 66, 4, 30);
    equaliser(b, 67, 6, 32);
    equaliser(b, 68, 8, 33);
    equaliser(b, 69, 10, 34);
    equaliser(b, 70, 16, 35);
    b.folder("Filters", 1);
    high_low_pass(b);
    band_filter(b, 73, "Filter_Band_Pass", "Band Pass", "Band pass", 1, 70, false);
    band_filter(b, 74, "Filter_Band_Stop", "Band Stop", "Band stop", 2, 71, false);
    band_filter(b, 75, "Filter_Notch", "Notch", "Notch", 3, 72, true);
    b.folder("Crossovers", 1);
    // Crossover function numbers are 80 for 2-way, 90 for 3-way and 81 for 4-way.
    crossover(b, 77, 2, 80);
    crossover(b, 78, 3, 90);
    crossover(b, 79, 4, 81);
    b.folder("Utility", 1);
    invert(b);
    b.folder("Feedback kill", 1);
    // Four sets of four filter counts give ids 83 to 86, 88 to 91, 93 to 96 and 98 to 101. Each
    // set reuses function numbers 380 to 383. Since tables are shared by filter count, only the
    // first set builds tables and function notes; later sets add only catalogue rows.
    for (int set = 0; set < 4; ++set) {
        b.folder("Notch set " + n(set + 1), 2);
        static const int kFilters[] = {4, 8, 12, 16};
        for (int k = 0; k < 4; ++k)
            feedback_kill(b, 83 + 5 * set + k, kFilters[k], 380 + k);
    }
    b.folder("Page matrices", 1);
    page_matrix(b, 190, 4, 4, 390);
    page_matrix(b, 191, 4, 8, 391);
    page_matrix(b, 192, 8, 4, 392);
    page_matrix(b, 193, 8, 8, 393);
    b.folder("Selectors", 1);
    selector(b, 196, 5, 60);
    selector(b, 197, 8, 61);
    // Moves the accumulated library out of the local Builder instead of copying it.
    return std::move(b.lib);
}

} // namespace gen
