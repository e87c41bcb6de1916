#pragma once
// The buckets of an address hash table, kept in one contiguous store: every entry is a slot
// of one array and each bucket a chain of slot numbers through it, so filling the table
// allocates no node per entry, and emptying it keeps the array for the next fill.
//
// A bucket reads like a list: iterated from its first entry to its last, appended to, or
// given an entry behind the last one a predicate accepts. Entries of a bucket keep their
// places; references to them hold until the table grows (an insertion) or is cleared.
// Plain code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

template <class Entry, size_t Buckets>
class HashBuckets {
    static constexpr int32_t kEnd = -1;
    struct slot_s {
        Entry entry;
        int32_t next = kEnd;
    };
    struct chain_s {
        int32_t first = kEnd;
        int32_t last = kEnd;
        int32_t count = 0;
    };

public:
    // Walks one bucket's chain.
    template <bool Const>
    class entry_iterator {
        using table_t = std::conditional_t<Const, const HashBuckets, HashBuckets>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const Entry*, Entry*>;
        using reference = std::conditional_t<Const, const Entry&, Entry&>;

        entry_iterator() = default;
        entry_iterator(table_t* table, int32_t slot) : table_(table), slot_(slot) {}
        reference operator*() const { return table_->slots_[size_t(slot_)].entry; }
        pointer operator->() const { return &**this; }
        entry_iterator& operator++()
        {
            slot_ = table_->slots_[size_t(slot_)].next;
            return *this;
        }
        entry_iterator operator++(int)
        {
            entry_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const entry_iterator& o) const { return slot_ == o.slot_; }

    private:
        table_t* table_ = nullptr;
        int32_t slot_ = kEnd;
    };

    // One bucket, as a list of its entries.
    template <bool Const>
    class bucket_view {
        using table_t = std::conditional_t<Const, const HashBuckets, HashBuckets>;

    public:
        using iterator = entry_iterator<Const>;
        using reference = typename iterator::reference;

        bucket_view(table_t* table, size_t bucket) : table_(table), bucket_(bucket) {}
        iterator begin() const { return {table_, chain().first}; }
        iterator end() const { return {table_, kEnd}; }
        size_t size() const { return size_t(chain().count); }
        bool empty() const { return chain().count == 0; }
        reference front() const { return *begin(); }
        reference back() const { return table_->slots_[size_t(chain().last)].entry; }
        // Appends an entry; returns it.
        Entry& push_back(const Entry& e) const
            requires(!Const)
        {
            return table_->insert_behind(bucket_, chain().last, e);
        }
        // Puts an entry behind the last entry for which `comes_before(entry)` holds (at the
        // front when there is none); returns it.
        template <class Pred>
        Entry& insert_behind_last(const Entry& e, Pred comes_before) const
            requires(!Const)
        {
            const chain_s& c = chain();
            if (c.last != kEnd && comes_before(table_->slots_[size_t(c.last)].entry))
                return table_->insert_behind(bucket_, c.last, e);
            int32_t behind = kEnd;
            for (int32_t s = c.first; s != kEnd; s = table_->slots_[size_t(s)].next)
                if (comes_before(table_->slots_[size_t(s)].entry))
                    behind = s;
            return table_->insert_behind(bucket_, behind, e);
        }

    private:
        const chain_s& chain() const { return table_->chains_[bucket_]; }
        table_t* table_;
        size_t bucket_;
    };

    // Walks the buckets in order.
    template <bool Const>
    class bucket_iterator {
        using table_t = std::conditional_t<Const, const HashBuckets, HashBuckets>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = bucket_view<Const>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = bucket_view<Const>;

        bucket_iterator(table_t* table, size_t bucket) : table_(table), bucket_(bucket) {}
        bucket_view<Const> operator*() const { return {table_, bucket_}; }
        bucket_iterator& operator++()
        {
            ++bucket_;
            return *this;
        }
        bool operator==(const bucket_iterator& o) const { return bucket_ == o.bucket_; }

    private:
        table_t* table_;
        size_t bucket_;
    };

    bucket_view<false> operator[](size_t bucket) { return {this, bucket}; }
    bucket_view<true> operator[](size_t bucket) const { return {this, bucket}; }
    bucket_iterator<false> begin() { return {this, 0}; }
    bucket_iterator<false> end() { return {this, Buckets}; }
    bucket_iterator<true> begin() const { return {this, 0}; }
    bucket_iterator<true> end() const { return {this, Buckets}; }
    static constexpr size_t size() { return Buckets; }

    // Entries in all buckets.
    size_t entry_count() const { return slots_.size(); }
    // Empties every bucket; the store keeps its room.
    void clear()
    {
        slots_.clear();
        chains_.fill(chain_s{});
    }
    // Room for `entries` entries in all.
    void reserve(size_t entries) { slots_.reserve(entries); }
    size_t capacity() const { return slots_.capacity(); }

private:
    // Links a new slot behind slot `behind` of the bucket's chain (first when kEnd).
    Entry& insert_behind(size_t bucket, int32_t behind, const Entry& e)
    {
        chain_s& c = chains_[bucket];
        const int32_t slot = int32_t(slots_.size());
        int32_t& link = behind == kEnd ? c.first : slots_[size_t(behind)].next;
        const int32_t next = link;
        link = slot;
        slots_.push_back({e, next});
        if (next == kEnd)
            c.last = slot;
        ++c.count;
        return slots_.back().entry;
    }

    std::vector<slot_s> slots_;
    std::array<chain_s, Buckets> chains_{};
};
