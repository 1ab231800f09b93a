#pragma once
// How many threads this process has, from the kernel's own count (0 where
// it cannot be read). A process forks safely only while it has one: a copy
// of a process with other threads can inherit a lock one of them held.
#include <cstdlib>
#include <fstream>
#include <string>

namespace eng {

inline int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

}  // namespace eng
