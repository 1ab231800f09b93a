/*
 * Owns a block of floats, kept in an anonymous shared mapping or on the heap depending on its byte
 * size. Allocate records in mapped_ which one it got, and Release reads that flag to free the
 * block the matching way. Moves hand over pointer, size and flag together, so a block has one
 * owner.
 */
#include "engine/audio/SharedSamples.h"

#include <cstring>
#include <new>
#include <utility>

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace eng {

SharedSamples::SharedSamples(std::span<const float> samples) {
    Allocate(samples.size());
    if (size_ > 0) std::memcpy(data_, samples.data(), size_ * sizeof(float));
}

SharedSamples::SharedSamples(size_t count) { Allocate(count); }

// Zeroed either way: a fresh mapping is, and the heap's is cleared.
void SharedSamples::Allocate(size_t count) {
    size_ = count;
    if (size_ == 0) return;
    const size_t bytes = size_ * sizeof(float);
#if !defined(__EMSCRIPTEN__)
    // With 4-byte floats, 65,536 samples are the first count to be mapped; 65,535 go to the heap.
    if (bytes >= kMappedFrom) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED) {
            data_ = static_cast<float*>(at);
            mapped_ = true;
            return;
        }
    }
#endif
    // Small samples, or no mapping to be had: the heap.
    data_ = new float[size_]();
}

SharedSamples::~SharedSamples() { Release(); }

SharedSamples::SharedSamples(SharedSamples&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

SharedSamples& SharedSamples::operator=(SharedSamples&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void SharedSamples::Release() {
#if !defined(__EMSCRIPTEN__)
    // munmap needs the block's length, so size_ must keep its value until after this call.
    if (mapped_) munmap(data_, size_ * sizeof(float));
    else delete[] data_;
#else
    delete[] data_;
#endif
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

}  // namespace eng
