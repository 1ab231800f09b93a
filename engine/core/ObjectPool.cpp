#include "engine/core/ObjectPool.h"

#include <cstdlib>

namespace eng::object_pool {

namespace {

constexpr std::size_t kClasses = kLargestPooled / kGranule;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data, so a thread's lists need no construction before their first
// use and stay readable until the thread ends.
struct Lists {
    FreeBlock* head[kClasses];
    std::size_t count[kClasses];
    bool closed;
};
thread_local Lists lists{};

// Gives a thread's free blocks back to the heap when the thread ends; blocks
// released after that go straight to the heap.
struct Closer {
    bool armed = false;
    Closer() = default;
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer() {
        lists.closed = true;
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeBlock* block = lists.head[c]) {
                lists.head[c] = block->next;
                std::free(block);
            }
            lists.count[c] = 0;
        }
    }
};
thread_local Closer closer;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

void* Heap(std::size_t bytes) {
    if (void* p = std::malloc(bytes)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (!kPooling || size > kLargestPooled) return Heap(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* block = lists.head[c]) {
        lists.head[c] = block->next;
        --lists.count[c];
        return block;
    }
    // Its lists are to be given back when the thread ends.
    closer.armed = true;
    return Heap((c + 1) * kGranule);
}

void Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (!kPooling || size > kLargestPooled || lists.closed) {
        std::free(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    if (lists.count[c] >= kMaxFreeBlocksPerClass) {
        std::free(block);
        return;
    }
    closer.armed = true;
    auto* free = static_cast<FreeBlock*>(block);
    free->next = lists.head[c];
    lists.head[c] = free;
    ++lists.count[c];
}

std::size_t FreeBlocks() {
    std::size_t total = 0;
    for (std::size_t c = 0; c < kClasses; ++c) total += lists.count[c];
    return total;
}

}  // namespace eng::object_pool
