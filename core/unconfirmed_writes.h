#pragma once
// Rows the user set whose value the processor has not confirmed yet: a row waiting in the 50 ms
// output queue, or written and not yet seen back in a word the processor reported. A reported
// word (a meter report of a display-list word, a word read back) does not overwrite such a row:
// the report was taken before the processor had the user's value, so it would undo the press
// and the queue would then send the old value back. The other fields of the word (a lamp beside
// a button) still take what the processor reports.
//
// A written row is confirmed by the first report whose field equals what was written. While the
// link still holds the write unacknowledged, a report that differs is older than the write;
// after that only a few more reports may still be older (the processor may answer a write
// ahead of a report it built before). A row that the processor then still reports otherwise
// takes the processor's value. The shell owns one beside the output queue.
#include "core/output_queue.h"

#include <cstdint>
#include <functional>
#include <map>

class UnconfirmedWrites {
public:
    // Reports that may still be older than a write the processor acknowledged.
    static constexpr int kReportsOlderThanWrite = 2;

    // Rows waiting in `queue` are the user's newest values: no report overwrites them.
    explicit UnconfirmedWrites(const OutputQueue& queue) : queue_(queue) {}

    // Whether the link still holds a write of this DSP word address that the processor has
    // not acknowledged (unset: taken as acknowledged once written).
    void set_write_waiting(std::function<bool(uint16_t address)> f) { write_waiting_ = std::move(f); }

    // The row went out as `word` to DSP word `address`: it waits for the processor to report it.
    void written(int row, uint16_t address, uint16_t word);
    // Nothing went out for the row (off line, or a value its word cannot hold).
    void forget(int row) { sent_.erase(row); }

    // A reported `word` for the row's field (`mask`): true when the row keeps its own value
    // (waiting in the queue, or written and not confirmed by this report yet); a report equal
    // to what was written confirms the row (true: the row holds it already).
    bool keeps(int row, uint16_t mask, uint16_t word);
    // Whether the row waits to be sent or confirmed.
    bool unconfirmed(int row) const;

    // Rows moved after a module's rows were removed (-1: removed).
    void renumber(const std::function<int(int old_row)>& map);
    // The link went off line, or the design was replaced: nothing waits any more.
    void clear() { sent_.clear(); }

private:
    struct sent_s {
        uint16_t address = 0;
        uint16_t word = 0;
        int older_reports = 0; // reports that differed once the write was acknowledged
    };

    const OutputQueue& queue_;
    std::function<bool(uint16_t)> write_waiting_;
    std::map<int, sent_s> sent_;
};
