/*
 * Builds the generated tables as text, line by line. join makes one comma-separated line. Each
 * Layout method appends one 19-column element-table line for a control, filling the columns the
 * control leaves unset with fixed values or per-keyword defaults. Functions::row appends
 * five-column rows. Each text() returns the stored lines, each ended by a line break.
 */
#include "tools/gen_library/tables.h"

namespace gen {

// Columns are neither quoted nor escaped, so a column containing a comma would read back as two
// columns. join({"a", {}, "b"}) gives "a,,b", and an empty list gives an empty line.
Bytes join(std::initializer_list<Bytes> columns)
{
    Bytes line;
    bool first = true;
    for (const Bytes& c : columns) {
        if (!first)
            line += ',';
        line += c;
        first = false;
    }
    return line;
}

namespace {

Bytes all_lines(const QList<Bytes>& lines)
{
    Bytes out;
    for (const Bytes& l : lines)
        out += l + '\n';
    return out;
}

Bytes param_name(const control_s& c, const char* prefix)
{
    // An empty parameter name is derived from the prefix and the control's name: prefix "K0 " with
    // name "Gain" gives "K0 Gain".
    return c.pname.isEmpty() ? Bytes(prefix) + c.name : c.pname;
}

} // namespace

void Layout::label(const Bytes& name, int x, int y, const Bytes& caption, int w, int h)
{
    lines_ << join({"PanLabel", name, n(x), n(y), n(w), n(h), caption, {}, {}, "0", {}, "0", {}, "0", {}, {}, {}, {}, {}});
}

void Layout::group(const Bytes& name, int x, int y, int w, int h, const Bytes& caption)
{
    lines_ << join({"GroupBox", name, n(x), n(y), n(w), n(h), caption, {}, {}, "0", {}, "0", {}, "0", {}, {}, {}, {}, {}});
}

void Layout::margin(int x, int y)
{
    // A margin is a label named "Margin", 8 by 16, with a one-space caption.
    label("Margin", x, y, " ", 8, 16);
}

void Layout::knob(control_s c)
{
    // A zero width or height falls back to 41 by 57, and flags of -1 fall back to 4. Column 12 is
    // always "1".
    lines_ << join({"BMPknob", c.name, n(c.x), n(c.y), n(c.w ? c.w : 41), n(c.h ? c.h : 57), c.min, c.max,
                    param_name(c, "K0 "), n(c.flags < 0 ? 4 : c.flags), {}, "1", c.link13, n(c.digits), c.def, c.band,
                    c.text, n(c.link), n(c.channel)});
}

void Layout::check(control_s c, const Bytes& group)
{
    // Defaults to 35 by 20 with flags 3. The group name goes into column 8.
    lines_ << join({"SCheckButton", c.name, n(c.x), n(c.y), n(c.w ? c.w : 35), n(c.h ? c.h : 20), {}, group,
                    param_name(c, "B0 "), n(c.flags < 0 ? 3 : c.flags), {}, "1", c.link13, "0", c.def, c.band, c.text,
                    n(c.link), n(c.channel)});
}

void Layout::meter(const Bytes& name, int x, int y, const Bytes& min, const Bytes& max, const Bytes& unit,
                   const Bytes& def, const Bytes& text, int link, int channel, int w, int h)
{
    lines_ << join({"LedBar", name, n(x), n(y), n(w), n(h), min, max, unit, "0", {}, "1", {}, "0", def, {}, text,
                    n(link), n(channel)});
}

void Layout::lamp(const Bytes& name, int x, int y, int type, const Bytes& text, int link, int channel, int w, int h)
{
    lines_ << join({"Brix_imled", name, n(x), n(y), n(w), n(h), n(type), {}, name, "0", {}, "1", {}, "0", "0", {}, text,
                    n(link), n(channel)});
}

void Layout::combo(control_s c, const Bytes& items, const Bytes& values, int w, int h)
{
    // Unlike knob and check, the size comes from the parameters rather than the control, and flags
    // of -1 become 0.
    lines_ << join({"ORVComboBox", c.name, n(c.x), n(c.y), n(w), n(h), items, values, param_name(c, "C0 "),
                    n(c.flags < 0 ? 0 : c.flags), {}, "1", c.link13, n(c.digits), c.def, c.band, c.text, n(c.link),
                    n(c.channel)});
}

void Layout::graph(const Bytes& name, int x, int y, int w, int h, const Bytes& t1, const Bytes& t2, const Bytes& t3,
                   const Bytes& text)
{
    lines_ << join({"GrpBtn", name, n(x), n(y), n(w), n(h), t1, t2, t3, "0", "14737632", "1", {}, "0", "0", {}, text,
                    "-1", "-1"});
}

void Layout::eq_button(int x, int y, int bands)
{
    lines_ << join({"EQGrpBtn", "EQ", n(x), n(y), "84", "26", {}, {}, {}, "0", "14737632", "1", {}, n(bands), "0", {},
                    "EQ_Graph", "-1", "-1"});
}

void Layout::level_group(const Bytes& name, const Bytes& names, int rows, int x, int y)
{
    lines_ << join({name, name, "0", "0", "0", "0", name, {}, names, "0", {}, n(rows), {}, "0", {}, {}, {}, {}, {}});
    const int start = static_cast<int>(lines_.size()) + 1;
    lines_ << join({"levelbutton", n(start), n(x), n(y), "80", "22", name, {}, {}, "0", {}, "0", {}, "0", {}, {}, {},
                    {}, "-1"});
}

void Layout::label2(const Bytes& name, int x, int y, const Bytes& caption, int w, int h)
{
    lines_ << join({"PanLabel_2", name, n(x), n(y), n(w), n(h), caption, {}, {}, "0", {}, "0", {}, "0", {}, {}, {}, {},
                    {}});
}

void Layout::group2(const Bytes& name, int x, int y, int w, int h, const Bytes& caption)
{
    lines_ << join({"GroupBox_2", name, n(x), n(y), n(w), n(h), caption, {}, {}, "0", {}, "0", {}, "0", {}, {}, {}, {},
                    {}});
}

void Layout::margin2(int x, int y)
{
    label2("Margin", x, y, " ", 8, 16);
}

void Layout::fader2(control_s c)
{
    // The parameter name is used as given, with no derivation. The size is fixed at 190 by 23,
    // column 12 is "-1", and column 19 is left empty.
    lines_ << join({"DovirivBar_2", c.name, n(c.x), n(c.y), "190", "23", c.min, c.max, c.pname, "4", {}, "-1", {},
                    n(c.digits), c.def, {}, c.text, n(c.link), {}});
}

void Layout::check2(control_s c, const Bytes& labels)
{
    lines_ << join({"SCheckButton_2", c.name, n(c.x), n(c.y), "35", "20", labels, {}, c.pname, "3", {}, "-1", {}, "0",
                    c.def, {}, c.text, n(c.link), {}});
}

Bytes Layout::text() const
{
    return all_lines(lines_);
}

void Functions::row(const Bytes& keyword, const Bytes& qualifier, long long integer, int width, const Bytes& label)
{
    // A row has five columns: keyword, qualifier, integer value, width and label.
    lines_ << join({keyword, qualifier, n(integer), n(width), label});
}

Bytes Functions::text() const
{
    return all_lines(lines_);
}

} // namespace gen
