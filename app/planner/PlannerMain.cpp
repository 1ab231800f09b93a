// pegfall-planner: the aim bot's planning process (game/replay/AimPlanner.h).
// The bot starts it with a socket as its standard input and output and asks
// it for whole planned matches until it closes the socket.

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "game/replay/AimPlanner.h"

namespace {

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// This program's code in 2 MB pages where the system keeps file pages so:
// every copy the planner forks maps its code afresh (a fork copies no page
// table of a file mapping), one fault a 4 kB page's 16-page window before,
// one fault a 2 MB page now. The program is linked with its segments
// aligned to 2 MB (app/CMakeLists.txt), so that its code's offsets in the
// file and in memory agree to the 2 MB. The first planner after the
// program is written collapses its pages (tens of ms, once: the large pages
// stay in the page cache); where the system cannot, nothing changes.
void CodeOnHugePages() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
                const uintptr_t to = (start + segment.p_memsz) & ~(kHugePage - 1);
                if (to <= from) continue;
                void* at = reinterpret_cast<void*>(from);
                if (madvise(at, to - from, MADV_HUGEPAGE) == 0) madvise(at, to - from, MADV_COLLAPSE);
            }
            // The program's own segments come first; its libraries' are left.
            return 1;
        },
        nullptr);
}

}  // namespace

int main() {
    CodeOnHugePages();
    return pegfall::ServePlans(STDIN_FILENO, STDOUT_FILENO);
}
