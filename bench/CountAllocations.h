#pragma once
// Counts heap allocations for the benchmarks that report "allocations per
// frame": replaces the global operator new and delete of the program that
// includes it. Include it from exactly one file of a benchmark program (each
// bench/*.cpp is a program of its own).
//
//     const long long before = bench::AllocationCount();
//     RunSteadyFrames();
//     const long long made = bench::AllocationCount() - before;

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> g_allocations{0};
inline long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench

// The replacements pair malloc with free on purpose; GCC cannot see that
// every operator new here is the one below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
