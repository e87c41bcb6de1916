// The buckets of the address hash tables: list order under appends and ordered insertions
// (into sorted and unsorted buckets), buckets kept apart in one store, entries that can be
// changed in place, and emptying that keeps the store's room.
#include "dsp/hash_buckets.h"
#include "dsp/memory_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct bucket_entry_s {
    uint32_t address = 0;
    int id = 0;
};

using TestBuckets = HashBuckets<bucket_entry_s, 4>;

// The ids of a bucket from its first entry to its last.
std::vector<int> bucket_ids(const TestBuckets& b, size_t bucket)
{
    std::vector<int> out;
    for (const bucket_entry_s& e : b[bucket])
        out.push_back(e.id);
    return out;
}

// Puts an entry behind the last one whose address is lower or equal (the DSP table's rule).
void insert_by_address(TestBuckets& b, size_t bucket, uint32_t address, int id)
{
    b[bucket].insert_behind_last({address, id}, [address](const bucket_entry_s& x) { return x.address <= address; });
}

} // namespace

TEST(HashBuckets, OrderOfABucket)
{
    // Each step: true appends, false inserts in address order; all into bucket 1.
    struct step_s {
        bool append;
        uint32_t address;
    };
    struct order_case {
        const char* what;
        std::vector<step_s> steps;
        std::vector<int> order; // ids (step numbers) from first to last
    };
    const std::vector<order_case> cases = {
        {"rising addresses", {{false, 1}, {false, 5}, {false, 9}}, {0, 1, 2}},
        {"falling addresses", {{false, 9}, {false, 5}, {false, 1}}, {2, 1, 0}},
        {"equal addresses keep their creation order", {{false, 5}, {false, 5}, {false, 1}, {false, 5}}, {2, 0, 1, 3}},
        {"into the middle", {{false, 1}, {false, 9}, {false, 5}, {false, 7}, {false, 0}}, {4, 0, 2, 3, 1}},
        {"appends keep their order", {{true, 9}, {true, 1}, {true, 5}}, {0, 1, 2}},
        // An unsorted bucket: behind the last entry that is lower or equal, counted from the end.
        {"into an unsorted bucket", {{true, 9}, {true, 2}, {true, 7}, {false, 5}}, {0, 1, 3, 2}},
        {"before everything in an unsorted bucket", {{true, 9}, {true, 7}, {false, 3}}, {2, 0, 1}},
        {"behind the last lower one in an unsorted bucket", {{true, 3}, {true, 9}, {true, 2}, {false, 8}}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestBuckets b;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const bucket_entry_s e{c.steps[i].address, int(i)};
            if (c.steps[i].append)
                b[1].push_back(e);
            else
                insert_by_address(b, 1, e.address, e.id);
        }
        EXPECT_EQ(bucket_ids(b, 1), c.order);
        EXPECT_EQ(b[1].size(), c.order.size());
        EXPECT_EQ(b[1].front().id, c.order.front());
        EXPECT_EQ(b[1].back().id, c.order.back());
        for (size_t other : {size_t(0), size_t(2), size_t(3)})
            EXPECT_TRUE(b[other].empty()) << other;
    }
}

TEST(HashBuckets, BucketsShareOneStoreAndKeepItWhenEmptied)
{
    TestBuckets b;
    b.reserve(3);
    const size_t room = b.capacity();
    // Interleaved fills of several buckets, more than the room reserved (the store grows).
    for (int i = 0; i < 40; ++i)
        insert_by_address(b, size_t(i % 3), uint32_t(100 - i), i);
    EXPECT_EQ(b.entry_count(), 40u);
    std::vector<int> expected_0;
    for (int i = 39; i >= 0; --i)
        if (i % 3 == 0)
            expected_0.push_back(i);
    EXPECT_EQ(bucket_ids(b, 0), expected_0);
    EXPECT_TRUE(b[3].empty());

    // Entries are changed in place through a bucket, and walked bucket after bucket.
    for (bucket_entry_s& e : b[2])
        e.address = 7;
    size_t walked = 0, buckets = 0;
    for (const auto& bucket : b) {
        ++buckets;
        for (const bucket_entry_s& e : bucket) {
            ++walked;
            if (e.id % 3 == 2) {
                EXPECT_EQ(e.address, 7u);
            }
        }
    }
    EXPECT_EQ(buckets, 4u);
    EXPECT_EQ(walked, 40u);

    const size_t grown = b.capacity();
    EXPECT_GE(grown, std::max<size_t>(room, 40));
    b.clear();
    EXPECT_EQ(b.entry_count(), 0u);
    for (size_t k = 0; k < TestBuckets::size(); ++k)
        EXPECT_TRUE(b[k].empty()) << k;
    EXPECT_EQ(b.capacity(), grown) << "emptied, the store keeps its room for the next fill";
    b[0].push_back({1, 1});
    EXPECT_EQ(bucket_ids(b, 0), std::vector<int>{1});
}

TEST(HashBuckets, DspTableAfterBeingEmptiedOrderedAsNew)
{
    // A refill of the design's tables gives the same buckets as a fill of new tables.
    auto fill = [](address_hash_tables_s& h) {
        for (uint32_t i = 0; i < 300; ++i) {
            const uint32_t word = (i * 37) % 450;
            h.add_dsp_entry(word * 16 + i % 16, 1 + i % 16, int32_t(i), uint8_t(i % 2), i);
            if (i % 7 == 0)
                h.add_mcu_entry(word, int32_t(i), float(i));
        }
    };
    address_hash_tables_s fresh, reused;
    fill(fresh);
    reused.reserve(10, 1);
    fill(reused);
    reused.clear();
    fill(reused);
    EXPECT_EQ(hash_table_dump(reused), hash_table_dump(fresh));
    EXPECT_EQ(reused.dsp_entry_count(), 300);
    EXPECT_EQ(reused.mcu_entry_count(), 43);
    for (size_t k = 0; k < size_t(kHashBuckets); ++k) {
        uint32_t last = 0;
        for (const dsp_hash_entry_s& e : reused.dsp[k]) {
            EXPECT_EQ(e.address % kHashBuckets, k);
            EXPECT_LE(last, e.address) << "bucket " << k;
            last = e.address;
        }
    }
}
