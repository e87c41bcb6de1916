/*
 * Keeps the processor's display list in step with open panel windows: rows of meter controls
 * become 16-bit DSP addresses, DisplayList counts how many controls show each address, and only
 * positions that newly appear or fall to a count of 0 are sent through DisplayListSync.
 * Registration appends after the last position and reports where the new run starts. Release
 * reports runs by their positions before the list closes up.
 */
#include "dsp/display_list.h"

#include "core/design_context.h"
#include "core/online_state.h"
#include "core/parameter_writer.h"
#include "platform/debug_log.h"

namespace {
QString hex4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// Only rows whose output_target is 0, the value bind_dsp_parameter sets, give an address; a
// missing row or any other target returns false and leaves *address untouched.
bool dsp_meter_address(const DesignContext& ctx, int row, uint16_t* address)
{
    const parameterlist* p = ctx.row(row);
    if (!p || p->output_target != 0)
        return false;
    *address = uint16_t(p->dsp_address);
    return true;
}

// Keeps row order and duplicates, so two controls on one row count twice in DisplayList::add.
std::vector<uint16_t> meter_addresses(const DesignContext& ctx, const std::vector<int>& rows)
{
    std::vector<uint16_t> addresses;
    for (int row : rows) {
        uint16_t a = 0;
        if (dsp_meter_address(ctx, row, &a))
            addresses.push_back(a);
    }
    return addresses;
}

void dump(const DisplayList& list)
{
    for (int i = 0; i < list.size(); ++i)
        platform::debug_log(hex4(list.address(i)) + QLatin1Char(' ') + QString::number(list.count(i)));
}
} // namespace

// Linear search of the live positions only, -1 when absent; slots from size() on are never read,
// so their filler value does not matter.
int DisplayList::position_of(uint16_t address) const
{
    for (int i = 0; i < show_len_; ++i)
        if (addresses_[i] == address)
            return i;
    return -1;
}

// Duplicates within one call merge into one new position with a higher count: list [A count 1] and
// addresses {A, B, B, C} give A count 2, then B count 2 and C count 1 at positions 1 and 2, *first
// = 1, returning {B, C}. The room test counts pending new addresses, so once show_len_ plus
// pending reaches 256, each further new address, and each repeat of it, is logged and dropped
// without a count.
std::vector<uint16_t> DisplayList::add(const std::vector<uint16_t>& addresses, int* first)
{
    std::vector<uint16_t> fresh;
    std::vector<uint16_t> fresh_counts;
    for (uint16_t a : addresses) {
        const int at = position_of(a);
        if (at >= 0) {
            ++counts_[at];
            continue;
        }
        bool known = false;
        for (size_t k = 0; k < fresh.size(); ++k)
            if (fresh[k] == a) {
                ++fresh_counts[k];
                known = true;
                break;
            }
        if (known)
            continue;
        if (show_len_ + int(fresh.size()) >= kFramePositions) {
            platform::debug_log(QStringLiteral("display list full, address %1 not shown").arg(hex4(a)));
            continue;
        }
        fresh.push_back(a);
        fresh_counts.push_back(1);
    }
    // *first gets the old length even when nothing is new, so callers test the returned vector
    // before sending.
    if (first)
        *first = show_len_;
    for (size_t k = 0; k < fresh.size(); ++k) {
        addresses_[show_len_] = fresh[k];
        counts_[show_len_] = fresh_counts[k];
        ++show_len_;
    }
    return fresh;
}

// An address named twice is lowered twice, and a count already at 0 is not lowered. Example:
// addresses [A, B, C, D] with counts [1, 2, 1, 1], releasing {A, B, C}, marks positions 0 and 2,
// returns ranges (0,1) and (2,1) and leaves [B, D] with counts [1, 1].
std::vector<DisplayList::Range> DisplayList::release(const std::vector<uint16_t>& addresses)
{
    std::vector<bool> released(size_t(show_len_), false);
    for (uint16_t a : addresses)
        for (int i = 0; i < show_len_; ++i)
            if (addresses_[i] == a && counts_[i] > 0 && --counts_[i] == 0)
                released[size_t(i)] = true;
    std::vector<Range> ranges;
    for (int i = 0; i < show_len_;) {
        if (!released[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < show_len_ && released[size_t(j)])
            ++j;
        // A length is one byte: a run of 256 positions goes as two ranges.
        for (int s = i; s < j; s += 255)
            ranges.push_back(Range{uint8_t(s), uint8_t(std::min(j - s, 255))});
        i = j;
    }
    // Closes the list up in place with survivors in their old order, then marks the vacated tail
    // with kNoAddress.
    int out = 0;
    for (int i = 0; i < show_len_; ++i) {
        if (released[size_t(i)])
            continue;
        addresses_[out] = addresses_[i];
        counts_[out] = counts_[i];
        ++out;
    }
    for (int i = out; i < show_len_; ++i) {
        addresses_[i] = kNoAddress;
        counts_[i] = 0;
    }
    show_len_ = out;
    return ranges;
}

void DisplayList::clear()
{
    for (int i = 0; i < show_len_; ++i) {
        addresses_[i] = kNoAddress;
        counts_[i] = 0;
    }
    show_len_ = 0;
}

// Unlike clear(), this fills the emptied positions with 0; nothing is sent, and later
// registrations start again at position 0.
void DisplayList::reset_for_resend()
{
    platform::debug_log(QStringLiteral("resend_display_add, display_show_len=") + QString::number(show_len_));
    for (int i = 0; i < show_len_; ++i) {
        addresses_[i] = 0;
        counts_[i] = 0;
    }
    show_len_ = 0;
}

void add_display_items(DisplayList& list, const DesignContext& context, DisplayListSync& sync,
                       const std::vector<int>& rows)
{
    // While registration is refused the list is not touched either, so these addresses are neither
    // counted nor sent.
    if (!sync.may_register_meters())
        return;
    int first = 0;
    const std::vector<uint16_t> fresh = list.add(meter_addresses(context, rows), &first);
    platform::debug_log(QStringLiteral("add command: item=%1  len=%2").arg(first).arg(fresh.size()));
    for (uint16_t a : fresh)
        platform::debug_log(hex4(a));
    platform::debug_log(QStringLiteral("show length = ") + QString::number(list.size()));
    dump(list);
    if (!fresh.empty())
        sync.send_display_add(first, int(fresh.size()), fresh.data());
    platform::debug_log(QStringLiteral("after display show add"));
}

void resend_display_items(DisplayList& list, const DesignContext& context, DisplayListSync& sync,
                          const std::vector<int>& rows)
{
    const int old_length = list.size();
    int first = old_length;
    const std::vector<uint16_t> fresh = list.add(meter_addresses(context, rows), &first);
    platform::debug_log(QStringLiteral("add command: item=%1  len=%2").arg(fresh.size()).arg(old_length));
    for (uint16_t a : fresh)
        platform::debug_log(hex4(a));
    platform::debug_log(QStringLiteral("show length = ") + QString::number(list.size()));
    dump(list);
    if (!fresh.empty())
        sync.send_display_add(first, static_cast<int>(fresh.size()), fresh.data());
    platform::debug_log(QStringLiteral("after display show add"));
}

void del_display_items(DisplayList& list, const DesignContext& context, const OnlineState& online,
                       DisplayListSync& sync, const std::vector<int>& rows)
{
    // Off line the counts are not lowered, so the list keeps these addresses until it is emptied.
    if (!online.device_on_line())
        return;
    const std::vector<uint16_t> addresses = meter_addresses(context, rows);
    platform::debug_log(QStringLiteral("before shirnk show length = ") + QString::number(list.size()));
    dump(list);
    const std::vector<DisplayList::Range> ranges = list.release(addresses);
    platform::debug_log(QStringLiteral("length = ") + QString::number(ranges.size()));
    // The ranges go out as flat bytes start, length, start, length, with positions as they were
    // before compaction.
    std::vector<uint8_t> pairs;
    for (const auto& r : ranges) {
        platform::debug_log(QStringLiteral("del command: %1 %2").arg(r.start).arg(r.length));
        pairs.push_back(r.start);
        pairs.push_back(r.length);
    }
    platform::debug_log(QStringLiteral("show length = ") + QString::number(list.size()));
    dump(list);
    if (!ranges.empty())
        sync.send_display_delete(int(ranges.size()), pairs.data());
    platform::debug_log(QStringLiteral("after display show del"));
}
