/*
 * Walks the program's own loaded segments, asks the kernel to back the executable ones with 2 MB
 * pages and returns how many it got; off Linux the answer is a constant 0.
 */
#include "engine/platform/LargeCodePages.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <link.h>
#include <sys/mman.h>

#include <cstdint>
#endif

namespace eng {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

// The whole 2 MB pages of one executable segment, advised and collapsed.
long CollapseSegment(uintptr_t start, uintptr_t size) {
    // Rounding the start up and the end down keeps the advice inside the segment: start 0x201000
    // with size 0x500000 gives 0x400000 to 0x600000, one page.
    const uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (start + size) & ~(kLargePage - 1);
    if (to <= from) return 0;
    void* at = reinterpret_cast<void*>(from);
    // A refusal of either call counts as no pages; the code stays mapped and runs as before.
    if (madvise(at, to - from, MADV_HUGEPAGE) != 0 || madvise(at, to - from, MADV_COLLAPSE) != 0) return 0;
    return static_cast<long>((to - from) / kLargePage);
}

}  // namespace

long PutCodeOnLargePages() {
    long pages = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* total) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X))
                    *static_cast<long*>(total) += CollapseSegment(info->dlpi_addr + segment.p_vaddr, segment.p_memsz);
            }
            // The program's own segments come first; its libraries' are left.
            return 1;
        },
        &pages);
    return pages;
}

#else

long PutCodeOnLargePages() { return 0; }

#endif

}  // namespace eng
