// The start-up heap reserve: where the kernel gives transparent huge pages on request, the
// heap grows at once, its whole 2 MiB stretches are asked to be huge pages, and blocks up to
// the reserve's size come from it; elsewhere, and for a reserve too small to hold a huge
// page, nothing is done.
#include "platform/heap_reserve.h"
#include "support/memory_maps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {
constexpr std::size_t kMiB = std::size_t(1) << 20;

// Bytes of this process's heap in mappings that ask for huge pages.
std::size_t huge_page_heap()
{
    std::size_t bytes = 0;
    for (const MemoryMapping& m : memory_mappings())
        if (m.name == "[heap]" && m.flags.contains("hg"))
            bytes += m.end - m.begin;
    return bytes;
}
} // namespace

TEST(HeapReserve, TheHeapGrowsOnHugePagesWhereTheKernelGivesThemOnRequest)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no such heap";
#endif
    EXPECT_FALSE(platform::reserve_heap_in_huge_pages(3 * kMiB)) << "too small for a whole huge page past its ends";
    if (std::strcmp(platform::transparent_huge_page_mode(), "madvise") != 0) {
        EXPECT_FALSE(platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve));
        GTEST_SKIP() << "the kernel's huge pages are \"" << platform::transparent_huge_page_mode()
                     << "\", not given on request: nothing to reserve";
    }
    ASSERT_EQ(huge_page_heap(), 0u);
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    ASSERT_TRUE(platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve));
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_GE(after - before, platform::kStartupHeapReserve - 2 * kMiB);
    // Less the unaligned stretches at both ends (the first may begin in the heap's old top).
    EXPECT_GE(huge_page_heap(), platform::kStartupHeapReserve - 6 * kMiB);

    // A block of several MiB, mapped on its own before, now comes from the reserved heap.
    char* block = static_cast<char*>(std::malloc(4 * kMiB));
    ASSERT_NE(block, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_LT(at + 4 * kMiB, after);
    bool in_heap = false;
    for (const MemoryMapping& m : memory_mappings())
        in_heap = in_heap || (m.name == "[heap]" && m.begin <= at && at < m.end);
    EXPECT_TRUE(in_heap);
    std::memset(block, 0x5a, 4 * kMiB);
    EXPECT_EQ(block[4 * kMiB - 1], 0x5a);
    std::free(block);
}
