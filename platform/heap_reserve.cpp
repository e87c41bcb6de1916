#include "platform/heap_reserve.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

char* align_down(char* p)
{
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kHugePage - 1));
}

char* align_up(char* p)
{
    return align_down(p + (kHugePage - 1));
}

// Keeps the compiler from eliding an allocation whose block is never used.
void* kept(void* block)
{
    asm volatile("" : : "r"(block) : "memory");
    return block;
}
} // namespace

const char* transparent_huge_page_mode()
{
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f)
        return "";
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read)
        return "";
    // The selected mode is the bracketed one: "always [madvise] never".
    for (const char* mode : {"always", "madvise", "never"}) {
        char bracketed[16];
        std::snprintf(bracketed, sizeof bracketed, "[%s]", mode);
        if (std::strstr(line, bracketed))
            return mode;
    }
    return "";
}

bool reserve_heap_in_huge_pages(std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    return false; // the sanitizer's allocator has no such heap
#else
    if (bytes < 2 * kHugePage || std::strcmp(transparent_huge_page_mode(), "madvise") != 0)
        return false;
    // A mapped block of `bytes`, freed, raises the allocator's mapping threshold to `bytes`
    // (and its trim threshold to twice that), so that the next block of that size comes from
    // the heap, which grows for it.
    std::free(kept(std::malloc(bytes)));
    char* const before = static_cast<char*>(sbrk(0));
    char* const block = static_cast<char*>(kept(std::malloc(bytes - kHugePage)));
    char* const after = static_cast<char*>(sbrk(0));
    if (!block || after <= before) {
        std::free(block);
        return false;
    }
    // Only the block's header has been written; the pages above it are still untouched.
    char* const from = align_up(block);
    char* const to = align_down(after);
    const bool marked = to > from && madvise(from, std::size_t(to - from), MADV_HUGEPAGE) == 0;
    const std::size_t below = std::size_t(from - block);
    std::free(block); // back into the heap's top, below the trim threshold
    // The stretch from the block's place up to the first 2 MiB boundary is taken and never
    // touched, so that the allocations that follow start on huge pages rather than on small
    // ones below them; it costs address space only.
    // (The block asked for is two chunk headers smaller, so that the next one starts at the
    // boundary.)
    if (marked && below > 64)
        kept(std::malloc(below - 32));
    return marked;
#endif
}

} // namespace platform
