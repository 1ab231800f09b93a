#pragma once
// Recycled memory for the scene's objects: GameObjects, components and their
// life tokens are created and destroyed all through a match (a shot's ball,
// a peg's particles), and each of those used to be a trip to the heap. Their
// blocks come from free lists of this thread, by size class, filled as
// objects are destroyed and drawn on as new ones are made; after the first
// shot of a match the same blocks serve the next ones.
//
// The lists are per thread (engines on several threads share nothing); a
// block freed on another thread than the one that made it joins that
// thread's lists. Each list keeps at most kMaxFreeBlocksPerClass blocks,
// the rest go back to the heap, and a thread's lists are given back when it
// ends. Under AddressSanitizer every block is the heap's own, so a use
// after destruction is still reported.

#include <cstddef>
#include <new>

namespace eng::object_pool {

inline constexpr std::size_t kGranule = alignof(std::max_align_t);
// Blocks above this size are the heap's.
inline constexpr std::size_t kLargestPooled = 1024;
inline constexpr std::size_t kMaxFreeBlocksPerClass = 4096;

void* Allocate(std::size_t size);
void Release(void* block, std::size_t size) noexcept;

// The free blocks this thread holds now, of all classes (for tests).
std::size_t FreeBlocks();

// An allocator over the pool, for the shared life tokens of objects.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Release(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>&) const { return true; }
};

}  // namespace eng::object_pool
