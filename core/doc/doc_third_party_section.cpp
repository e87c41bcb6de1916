/*
 * Builds and reads the "3rd Party Control" section: a compiled flag, then the stored flag, the
 * address count, the check code and one (selected, order) pair per selectable parameter row.
 * Neither the writer nor the reader stores the number of pairs; both take it from
 * third_party_selectable_rows over the rows. The section therefore has to be read with the rows of
 * the parameter table read just before it. Reading also renumbers every row's grid position and
 * order, and places each order from the file into its row.
 */
#include "core/doc/doc_third_party_section.h"

#include "platform/binio.h"

using namespace platform;

std::vector<int32_t> third_party_selectable_rows(const std::vector<parameterlist>& rows, bool compiled)
{
    std::vector<int32_t> out;
    // An uncompiled design yields no selectable rows, so no pairs are written or read.
    if (!compiled) return out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (third_party_selectable(rows[i])) out.push_back(static_cast<int32_t>(i));
    return out;
}

void write_third_party_section(QByteArray& out, bool compiled, const third_party_state_s& state,
                               const std::vector<parameterlist>& rows)
{
    // The reader accepts only 0 or 1 here.
    put_u8(out, compiled ? 1 : 0);
    if (!compiled) return;
    put_u8(out, state.stored);
    put_i32le(out, state.address_count);
    put_u16le(out, state.check_code);
    const auto selectable = third_party_selectable_rows(rows, true);
    for (size_t i = 0; i < selectable.size(); ++i) {
        // Selection flags missing from state.selected are written as 0. For example, with three
        // selectable rows and a state holding one flag, the last two pairs get 0.
        put_u8(out, i < state.selected.size() ? state.selected[i] : 0);
        put_i32le(out, rows[static_cast<size_t>(selectable[i])].third_party_order);
    }
}

bool read_third_party_section(DocReader& in, bool grid_compiled, third_party_state_s& state,
                              std::vector<parameterlist>& rows)
{
    // The section name is set first, so every error below is reported under it.
    in.set_section(QStringLiteral("3rd Party Control"));
    // The state is reset at the start, so a section that is not compiled leaves an empty state.
    state = third_party_state_s{};
    // The refill that precedes the section: the grid rows of the listed parameters.
    int32_t grid_row = 0;
    // The rows are renumbered before any byte is read, so they are reset even when the read then
    // fails. Listed rows take grid rows 1, 2, ... (0 is the title), but only the selectable ones
    // keep the number. For example, a listed row that is not selectable followed by a selectable
    // one gives the second row third_party_row 2.
    for (auto& r : rows) {
        r.third_party_row = -1;
        r.third_party_order = -1;
        if (grid_compiled && third_party_listed(r)) {
            ++grid_row;
            if (third_party_selectable(r)) r.third_party_row = grid_row;
        }
    }
    uint8_t compiled = 0;
    if (!in.u8(compiled, "the compiled flag")) return false;
    if (compiled > 1) return in.fail(QStringLiteral("compiled flag %1 (0 or 1 allowed)").arg(compiled));
    // A compiled flag of 0 ends the section here, leaving the default state and orders of -1.
    if (!compiled) return true;
    // The three fields are read with a single state check after them; a failed read makes the
    // later reads do nothing.
    in.u8(state.stored, "the stored flag");
    const qsizetype count_at = in.pos();
    in.i32(state.address_count, "the address count");
    in.u16(state.check_code, "the check code");
    if (!in.ok()) return false;
    // The stored flag is the single byte just before the address count, so its offset is count_at
    // - 1.
    if (state.stored > 1) return in.fail_at(count_at - 1, QStringLiteral("stored flag %1 (0 or 1 allowed)").arg(state.stored));
    if (state.address_count < 0 || state.address_count > kMaxThirdPartyAddresses)
        return in.fail_at(count_at, QStringLiteral("address count %1 (0 to %2 allowed)")
                                        .arg(state.address_count)
                                        .arg(kMaxThirdPartyAddresses));
    // The pair count follows grid_compiled, the design's own flag, not the flag just read from the
    // file.
    const auto selectable = third_party_selectable_rows(rows, grid_compiled);
    state.selected.assign(selectable.size(), 0);
    for (size_t i = 0; i < selectable.size(); ++i) {
        // The offset is taken before the pair, so a bad flag or order is reported at the start of
        // the pair.
        const qsizetype at = in.pos();
        int32_t order = -1;
        in.u8(state.selected[i], "a selection");
        in.i32(order, "a selection's order");
        if (!in.ok()) return false;
        if (state.selected[i] > 1)
            return in.fail_at(at, QStringLiteral("selection %1: flag %2 (0 or 1 allowed)").arg(i).arg(state.selected[i]));
        // The order is -1 or an index below kMaxThirdPartyAddresses.
        if (order < -1 || order >= kMaxThirdPartyAddresses)
            return in.fail_at(at, QStringLiteral("selection %1: order %2 (-1 to %3 allowed)")
                                      .arg(i)
                                      .arg(order)
                                      .arg(kMaxThirdPartyAddresses - 1));
        rows[static_cast<size_t>(selectable[i])].third_party_order = order;
    }
    return true;
}
