#pragma once
// Start-up grows the C heap by several MiB, one 4 KiB page fault at a time; on a virtual
// machine each such fault can cost 10 us or more. Reserving the heap's growth at once and
// asking the kernel for transparent huge pages there (where it gives them on request) takes
// one fault per 2 MiB instead.
#include <cstddef>

namespace platform {

// What the program's entry reserves: the heap its start-up and first screen grow into.
constexpr std::size_t kStartupHeapReserve = std::size_t(16) << 20;

// Grows the heap of the main arena by about `bytes`, free for the allocations that follow, and
// marks its whole 2 MiB stretches for transparent huge pages. Done only where the kernel
// gives huge pages on request ("madvise" mode); false where nothing was done. Call it at the
// start of main, before other threads run. Afterwards blocks up to `bytes` come from the heap
// (the allocator's own rule after freeing a mapped block of that size), and the heap is
// given back only when more than twice `bytes` of its top is free.
bool reserve_heap_in_huge_pages(std::size_t bytes);

// The kernel's setting for transparent huge pages: "always", "madvise", "never", or empty
// where it has none.
const char* transparent_huge_page_mode();

} // namespace platform
