#pragma once
// This program's code in 2 MB pages, for a process that forks many copies
// of itself (the aim bot's planner): a fork copies no page table of a file
// mapping, so every copy maps the code it runs afresh, one fault for each
// 16-page window it touches in 4 kB pages, one fault for each 2 MB page
// here. The program must be linked with its segments aligned to 2 MB
// (-Wl,-z,max-page-size=0x200000), so that its code's offsets in the file
// and in memory agree to the 2 MB. The first process after the program is
// written collapses the file's pages (a few ms, once: the large pages stay
// in the page cache); where the system keeps no large file pages, nothing
// changes.

namespace eng {

// The 2 MB of code that now sit in large pages (0: none).
long PutCodeOnLargePages();

}  // namespace eng
