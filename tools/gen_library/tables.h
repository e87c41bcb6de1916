#pragma once
// Line writers of the generated installation tables: the panel-layout (element) tables, the
// function-definition tables and the module catalogue, each line in the column form the
// program's readers expect (comma-separated, no quoting).
#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <vector>

namespace gen {

using Bytes = QByteArray;

inline Bytes n(long long v) { return Bytes::number(v); }

// A comma-separated line of the given columns.
Bytes join(std::initializer_list<Bytes> columns);

// One control of a panel-layout table, with the columns the builders read.
struct control_s {
    Bytes name;          // column 2
    int x = 0, y = 0;    // columns 3, 4
    int w = 0, h = 0;    // columns 5, 6
    Bytes min, max;      // columns 7, 8 (texts as written)
    Bytes pname;         // column 9 (parameter name; empty: derived from the name)
    int flags = -1;      // column 10 (channel menus; -1: the keyword's usual flags)
    Bytes link13;        // column 13 ("EQGrp" or a curve link)
    int digits = 0;      // column 14
    Bytes def = "0";     // column 15
    Bytes band;          // column 16
    Bytes text;          // column 17 (display text, the function tables' label)
    int link = -1, channel = -1; // columns 18, 19
};

// A panel-layout table being written.
class Layout {
public:
    void label(const Bytes& name, int x, int y, const Bytes& caption, int w = 60, int h = 16);
    void group(const Bytes& name, int x, int y, int w, int h, const Bytes& caption);
    void margin(int x, int y);
    void knob(control_s c);
    void check(control_s c, const Bytes& group = {});
    void meter(const Bytes& name, int x, int y, const Bytes& min, const Bytes& max, const Bytes& unit,
               const Bytes& def, const Bytes& text, int link = -1, int channel = -1, int w = 40, int h = 100);
    void lamp(const Bytes& name, int x, int y, int type, const Bytes& text, int link = -1, int channel = -1,
              int w = 16, int h = 16);
    void combo(control_s c, const Bytes& items, const Bytes& values, int w = 110, int h = 22);
    void graph(const Bytes& name, int x, int y, int w, int h, const Bytes& t1, const Bytes& t2, const Bytes& t3,
               const Bytes& text);
    void eq_button(int x, int y, int bands);
    // A level group of `rows` rows named by `names` ("P0_B0_..."), opened by a level button whose
    // second-level lines start at the next line but one.
    void level_group(const Bytes& name, const Bytes& names, int rows, int x, int y);
    void label2(const Bytes& name, int x, int y, const Bytes& caption, int w = 60, int h = 16);
    void group2(const Bytes& name, int x, int y, int w, int h, const Bytes& caption);
    void margin2(int x, int y);
    void fader2(control_s c);
    void check2(control_s c, const Bytes& labels);

    const QList<Bytes>& lines() const { return lines_; }
    Bytes text() const;

private:
    QList<Bytes> lines_;
};

// A function-definition table being written.
class Functions {
public:
    void row(const Bytes& keyword, const Bytes& qualifier, long long integer, int width, const Bytes& label = {});
    void begin_rt(int number, const Bytes& qualifier = "Real_Time") { row("Fn_Begin", qualifier, number, 0); }
    void begin_nrt(int number, const Bytes& qualifier = "NonReal_Time") { row("Fn_Begin", qualifier, number, 0); }
    void end() { row("Fn_End", {}, 0, 0); }
    void cycle(const Bytes& side, int first = 0) { row("Cycle_Begin", side, first, 0); }
    void cycle_end(int last) { row("Cycle_End", {}, last, 0); }
    void var(const Bytes& label, int width, long long initial = 0) { row("Variable", "Dsp", initial, width, label); }
    void fixed_var(int width) { row("Fixed", "Var", 0, width); }
    // A bound field of a few bits in a word of its own, the rest zero fill: a field wider than
    // one bit is bound as a whole word.
    void own_word(const Bytes& label, int width)
    {
        var(label, width);
        if (width < 16)
            fixed_var(16 - width);
    }
    Bytes text() const;

private:
    QList<Bytes> lines_;
};

} // namespace gen
