/*
 * Remembers, per row, the word last written to the processor and decides whether a reported word
 * may overwrite the row. A row waiting in the queue always keeps its value. Otherwise the row is
 * confirmed, held, or released to the report, as the header describes.
 */
#include "core/unconfirmed_writes.h"

#include <algorithm>

void UnconfirmedWrites::written(int row, uint16_t address, uint16_t word)
{
    sent_[row] = sent_s{address, word, 0};
}

bool UnconfirmedWrites::keeps(int row, uint16_t mask, uint16_t word)
{
    if (queue_.holds(row))
        return true;
    const auto it = sent_.find(row);
    if (it == sent_.end())
        return false;
    sent_s& s = it->second;
    if ((word & mask) == (s.word & mask)) {
        sent_.erase(it);
        return true;
    }
    if (write_waiting_ && write_waiting_(s.address))
        return true;
    // With kReportsOlderThanWrite 2, the first and second differing reports after acknowledgement
    // keep the row; the third erases it and lets the report win.
    if (++s.older_reports <= kReportsOlderThanWrite)
        return true;
    sent_.erase(it);
    return false;
}

bool UnconfirmedWrites::unconfirmed(int row) const
{
    return queue_.holds(row) || sent_.count(row) != 0;
}

void UnconfirmedWrites::renumber(const std::function<int(int)>& map)
{
    // Rows the map sends below 0 are dropped; when two rows map to the same target, the later old
    // row wins.
    std::map<int, sent_s> moved;
    for (const auto& [row, s] : sent_)
        if (const int to = map(row); to >= 0)
            moved[to] = s;
    sent_.swap(moved);
}
