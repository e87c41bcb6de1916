#pragma once
// The display list of a design window: the DSP addresses of the meters and lamps shown in
// open panel windows, in the order the processor knows them, each with the number of
// visible controls showing it. Registering appends the new addresses; releasing drops the
// positions whose count reaches 0 and closes the list up. The positions in the processor's
// meter reports refer to this list.
#include <cstddef>
#include <cstdint>
#include <vector>

class DesignContext;
class DisplayListSync;
class OnlineState;

class DisplayList {
public:
    static constexpr int kMaxAddresses = 512;
    static constexpr uint16_t kNoAddress = 0xFFFF;
    // The display-list frames name positions in one byte: positions from 256 on could not
    // be told to the processor, so the list takes no more than 256 addresses.
    static constexpr int kFramePositions = 256;

    struct Range {
        uint8_t start = 0;
        uint8_t length = 0;
        bool operator==(const Range& o) const { return start == o.start && length == o.length; }
    };

    // Counts each address: known ones gain a count, new ones are appended in order (at most
    // kFramePositions in all; the others are logged and not shown). *first gets the position of the first new address; returns the
    // new addresses.
    std::vector<uint16_t> add(const std::vector<uint16_t>& addresses, int* first = nullptr);
    // Lowers the count of each address at every position holding it; positions reaching 0
    // are removed. Returns the released runs of positions (as before the removal), ascending.
    std::vector<Range> release(const std::vector<uint16_t>& addresses);
    // Empties the list (after the port was closed).
    void clear();
    // Empties the list before every showing window registers again.
    void reset_for_resend();

    int size() const { return show_len_; }
    uint16_t address(int position) const { return addresses_[std::size_t(position)]; }
    uint16_t count(int position) const { return counts_[std::size_t(position)]; }
    int position_of(uint16_t address) const;

private:
    uint16_t addresses_[kMaxAddresses] = {};
    uint16_t counts_[kMaxAddresses] = {};
    int show_len_ = 0;
};

// Registers the meters of a panel window with the processor: the DSP addresses of the rows of
// its "TBrix_imled" and "TLedBar" controls (`rows`, in component order) that are bound to the
// DSP; the new addresses go out through `sync`. Nothing unless the sync may register meters
// (on line, no synchronisation running, no preset change of going on line pending).
void add_display_items(DisplayList& list, const DesignContext& context, DisplayListSync& sync,
                       const std::vector<int>& rows);
// The registration of the resend after the list was cleared: the same without the sync's
// test (the link asked for it).
void resend_display_items(DisplayList& list, const DesignContext& context, DisplayListSync& sync,
                          const std::vector<int>& rows);
// Releases them and sends the released ranges through `sync` (nothing while off line).
void del_display_items(DisplayList& list, const DesignContext& context, const OnlineState& online,
                       DisplayListSync& sync, const std::vector<int>& rows);
