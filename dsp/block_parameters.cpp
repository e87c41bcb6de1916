/*
 * Builds the parameter rows of a placed module from the element table of its type, read through
 * TOrv. build_block_parameters reads the table twice: the first pass sums the row counts of column
 * 12 so the parameter table can grow once, and the second pass fills the multi-row element groups
 * and the single rows in table order. It then fills the level-button sub-rows and links each
 * "%name" display text to a "!name" row, in that order, before it reports the appended range to
 * the context. decode_control_binding fills the control fields of single rows and level sub-rows
 * alike.
 */
#include "dsp/block_parameters.h"

#include "core/design_context.h"
#include "core/orv.h"
#include "dsp/dsp_design.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kElement = TOrv::kElementTable;
// Bounds the remaining name list each time a name is taken from it in a multi-row group.
constexpr int kMaxNameTail = 60;

// Decimal number of a text column; 0 when empty or not a number.
float decimal(TOrv& t, int column)
{
    // An empty or non-numeric column reads as 0, the same as a written "0".
    bool ok = false;
    const double v = t.get_str(kElement, column).trimmed().toDouble(&ok);
    return ok ? static_cast<float>(v) : 0.0f;
}

int32_t integer_text(TOrv& t, int column)
{
    // toInt failing also gives 0, so an empty column and "0" cannot be told apart.
    bool ok = false;
    const int v = t.get_str(kElement, column).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The digit after the first `marker` of a text; -1 when there is no marker or no digit.
int digit_after(const QByteArray& text, char marker)
{
    // Only the first marker is examined: "a#3#5" gives 3, and "#x" is logged and gives -1.
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return -1;
    if (at + 1 >= text.size() || text[at + 1] < '0' || text[at + 1] > '9') {
        platform::debug_log(QStringLiteral("no digit after \"%1\" in \"%2\"")
                                .arg(QLatin1Char(marker)).arg(platform::from_8bit(text)));
        return -1;
    }
    // A single digit only: "#12" gives 1.
    return text[at + 1] - '0';
}

// Bit 1 sets TTL In, bit 2 TTL Out and bit 4 analog, each as bit 0 of its flags, and other bits
// already set are kept. A value of 5 marks TTL In and analog.
void set_menu_flags(parameterlist& row, int32_t flags)
{
    if (flags & 1)
        row.ttl_in_flags |= 1;
    if (flags & 2)
        row.ttl_out_flags |= 1;
    if (flags & 4)
        row.analog_flags |= 1;
}

void clear_channels(parameterlist& row)
{
    row.ttl_in_channel = row.ttl_in_flags = 0;
    row.ttl_out_channel = row.ttl_out_flags = 0;
    row.analog_channel = row.analog_flags = 0;
}

// The reader's first error of a load goes into `errors` (when given).
void collect_errors(TOrv& t, QStringList* errors)
{
    // Each error_reported that t emits while alive is appended, and the lambda holds the raw list
    // pointer, so the list must outlive the reader.
    if (errors)
        QObject::connect(&t, &TOrv::error_reported, [errors](const QString& text) { errors->append(text); });
}

} // namespace

para_string_c::para_string_c(const QByteArray& separator, const QByteArray& text)
{
    // An empty separator gives the whole text as one item. "a/b/" gives "a" and "b" with no empty
    // last item, but "/a" gives "" and "a". Once 256 items are taken, the rest of the text is
    // dropped.
    QByteArray rest = text;
    while (!rest.isEmpty() && items_.size() < kMaxItems) {
        const qsizetype at = separator.isEmpty() ? -1 : rest.indexOf(separator);
        if (at < 0) {
            items_.append(rest);
            break;
        }
        items_.append(rest.left(at));
        rest = rest.mid(at + separator.size());
    }
}

void decode_control_binding(parameterlist& row, TOrv& t)
{
    row.value = decimal(t, 15);
    // A class not named here leaves control_kind as it was.
    const QByteArray cls = t.get_str(kElement, 1);
    if (cls == "BMPknob")
        row.control_kind = 1;
    else if (cls == "SCheckButton")
        row.control_kind = 2;
    else if (cls == "DovirivBar" || cls == "DovirivBar_2")
        row.control_kind = 3;
    else if (cls == "Brix_imled")
        row.control_kind = 4;
    row.digits = t.get_int(kElement, 14);
    // These are substring tests, so "DovirivBar_2" and any class containing "LedBar" take their
    // range from columns 7 and 8.
    if (cls.contains("LedBar") || cls.contains("DovirivBar") || cls.contains("BMPknob")) {
        row.min_value = decimal(t, 7);
        row.max_value = decimal(t, 8);
    } else if (cls.contains("ORVComboBox")) {
        // The range is the smallest and largest integer in the "/" list of column 8, and
        // non-numbers count as 0: "3/10/x" gives 0 to 10.
        const para_string_c items("/", t.get_str(kElement, 8));
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        for (const auto& it : items.items()) {
            const int v = it.trimmed().toInt();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        row.min_value = items.count() ? static_cast<float>(lo) : 0.0f;
        row.max_value = items.count() ? static_cast<float>(hi) : 0.0f;
    } else {
        row.min_value = 0.0f;
        row.max_value = 0.0f;
    }
    const QByteArray display = t.get_str(kElement, 17);
    row.conversion = digit_after(display, '#');
    row.conversion_copy = row.conversion;
    // scale_mode is set only when digits is non-zero, with a missing '@' digit raised from -1 to
    // 0.
    if (row.digits != 0)
        row.scale_mode = std::max(0, digit_after(display, '@'));
    row.eq_band = t.get_str(kElement, 13) == "EQGrp" ? integer_text(t, 16) : -1;
}

namespace {

// Opens the element table of the module's type; false (the reader's errors collected) when
// the type names none or the table cannot be read.
bool open_element_table(TOrv& t, const dsp_node_s& m, QStringList* errors)
{
    // The checks run before the error connection, so a type without a table reports nothing.
    if (!m.type || m.type->element_table_name.isEmpty())
        return false;
    collect_errors(t, errors);
    t.kind = kElement;
    return t.init_date(QString::fromLatin1(m.type->element_table_name));
}

} // namespace

void build_block_parameters(DesignContext& ctx, dsp_node_s& m, int32_t module_id, int32_t unit, QStringList* errors)
{
    auto& parameter_table = ctx.parameter_table;
    // The first new row's index is taken before any append, for the reference pass and the
    // rows_appended notice.
    const int32_t first_row = ctx.row_count();
    // Groups are cleared even when the table then fails to open, leaving the module with none.
    m.elements.clear();
    element_spans spans;
    TOrv t;
    if (!open_element_table(t, m, errors))
        return;

    // The first pass counts only positive column 12 values, so sub-rows marked -1 and zero lines
    // add no rows.
    int64_t total = 0;
    t.kind = kElement;
    for (t.first(); !t.end_record(); t.next()) {
        const int32_t n = t.get_int(kElement, 12);
        if (n > 0)
            total += n;
    }
    // An oversized total is logged and the module gets no rows at all.
    if (total > 65536) {
        platform::debug_log(QStringLiteral("element table %1 asks for %2 rows")
                                .arg(QString::fromLatin1(m.type->element_table_name)).arg(total));
        return;
    }
    size_t p = parameter_table.size();
    // All rows are appended at once, and the second pass fills them from p in table order.
    parameter_table.resize(p + static_cast<size_t>(total));

    for (t.first(); !t.end_record(); t.next()) {
        const int32_t n = t.get_int(kElement, 12);
        // A line with more than one row opens an element group whose rows start at p and are
        // recorded as a span of n rows.
        if (n > 1) {
            element_group_s g;
            g.first_row = static_cast<int32_t>(p);
            g.name = t.get_str(kElement, 7);
            m.elements.push_back(g);
            spans.push_back({g.name, {g.first_row, n}});
            // Column 9 lists the rows' names, each ended by '_': "Gain_Pan_" names two rows "Gain"
            // and "Pan". When the list runs out, later rows keep "0", and a last piece without '_'
            // gives an empty name.
            QByteArray names = t.get_str(kElement, 9);
            for (int k = 1; k <= n && p < parameter_table.size(); ++k, ++p) {
                parameterlist& r = parameter_table[p];
                r.module_id = module_id;
                r.dsp_index = unit;
                r.module = &m;
                r.name = "0";
                r.colour = 0;
                r.button_group = nullptr;
                r.curve_binding.reset();
                r.third_party_row = -1;
                r.third_party_order = -1;
                clear_channels(r);
                if (!names.isEmpty()) {
                    const qsizetype at = names.indexOf('_');
                    if (at < 0) {
                        r.name.clear();
                    } else {
                        r.name = names.left(at);
                        names = names.mid(at + 1).left(kMaxNameTail);
                    }
                }
            }
        } else if (n == 1 && p < parameter_table.size()) {
            parameterlist& r = parameter_table[p];
            r.module_id = module_id;
            r.dsp_index = unit;
            r.module = &m;
            clear_channels(r);
            set_menu_flags(r, t.get_int(kElement, 10));
            r.name = t.get_str(kElement, 9);
            r.colour = 0;
            r.display_text = t.get_str(kElement, 17);
            r.level_channel = integer_text(t, 19);
            r.level_link = integer_text(t, 18);
            r.button_group = nullptr;
            r.curve_binding.reset();
            r.third_party_row = -1;
            r.third_party_order = -1;
            decode_control_binding(r, t);
            ++p;
        }
    }
    build_levelbutton_rows(ctx, m, spans, errors);
    resolve_percent_references(ctx, first_row);
    ctx.rows_appended(first_row, ctx.row_count() - first_row);
}

void build_levelbutton_rows(DesignContext& ctx, dsp_node_s& m, const element_spans& built, QStringList* errors)
{
    auto& parameter_table = ctx.parameter_table;
    TOrv t;
    if (!open_element_table(t, m, errors))
        return;
    // Element spans of this module (from the build, or from its element groups).
    element_spans spans = built;
    // Without spans from a build, each element group counts as one row from its first row, so a
    // level button then fills at most that row.
    if (spans.empty())
        for (const auto& g : m.elements)
            spans.push_back({g.name, {g.first_row, 1}});

    t.kind = kElement;
    // The loop walks by record index because the inner scan moves the reader's cursor, which is
    // set back to `at` at the end.
    for (int at = 0; at < t.row_count(); ++at) {
        t.SetRecord(at);
        if (t.get_str(kElement, 1) != "levelbutton")
            continue;
        int32_t link = -1, channel = -1;
        // A button with an empty column 19 fixes the link from column 18 and leaves the channel to
        // the sub-rows. Otherwise it fixes the channel and leaves the link to them.
        const bool no_channel = t.get_str(kElement, 19).isEmpty();
        if (no_channel)
            link = integer_text(t, 18);
        else
            channel = integer_text(t, 19);
        const QByteArray element = t.get_str(kElement, 7);
        auto span = std::find_if(spans.begin(), spans.end(), [&](const auto& s) { return s.first == element; });
        if (span == spans.end()) {
            platform::debug_log(QStringLiteral("levelbutton \"%1\" names no element").arg(platform::from_8bit(element)));
            continue;
        }
        int32_t s = span->second.first;
        const int32_t end = span->second.first + span->second.count;
        // The scan starts at the record named in column 2, with a negative value taken as 0, and
        // runs to the table's end. It takes each record with a display text and a column 12 of -1
        // as the next sub-row.
        const int32_t start = integer_text(t, 2);
        for (int r = std::max(0, start); r < t.row_count(); ++r) {
            t.SetRecord(r);
            if (t.get_str(kElement, 17).isEmpty() || t.get_int(kElement, 12) != -1)
                continue;
            // The sub-rows fill the span's rows in order; one beyond the span is logged and ends
            // this button.
            if (s >= end || s < 0 || s >= static_cast<int32_t>(parameter_table.size())) {
                platform::debug_log(QStringLiteral("levelbutton \"%1\" has more sub-rows than rows")
                                        .arg(platform::from_8bit(element)));
                break;
            }
            parameterlist& row = parameter_table[static_cast<size_t>(s)];
            row.display_text = t.get_str(kElement, 17);
            set_menu_flags(row, t.get_int(kElement, 10));
            decode_control_binding(row, t);
            // For example, a button whose column 19 is "2" gives every sub-row channel 2, while
            // each sub-row reads its own link from column 18.
            if (link == -1) {
                row.level_link = integer_text(t, 18);
                row.level_channel = channel;
            } else {
                row.level_channel = integer_text(t, 19);
                row.level_link = link;
            }
            ++s;
        }
        t.SetRecord(at);
    }
}

void resolve_percent_references(DesignContext& ctx, int32_t first_row)
{
    auto& parameter_table = ctx.parameter_table;
    // A negative first row is treated as 0.
    const size_t first = static_cast<size_t>(std::max(0, first_row));
    for (size_t i = first; i < parameter_table.size(); ++i) {
        parameterlist& row = parameter_table[i];
        const qsizetype pct = row.display_text.indexOf('%');
        if (pct < 0)
            continue;
        // The name runs from after the first '%' to the next '_': "Vol%Gain_x" searches for
        // "!Gain".
        QByteArray name = row.display_text.mid(pct + 1);
        const qsizetype us = name.indexOf('_');
        if (us >= 0)
            name = name.left(us);
        const QByteArray key = "!" + name;
        // The search covers only rows from `first` on and takes the first one with the key and the
        // same level link and channel. That can be the row itself when its own text holds the key.
        row.reference_row = -1;
        for (size_t r = first; r < parameter_table.size(); ++r) {
            const parameterlist& c = parameter_table[r];
            if (c.display_text.contains(key) && c.level_link == row.level_link
                && c.level_channel == row.level_channel) {
                row.reference_row = static_cast<int32_t>(r);
                break;
            }
        }
    }
}
