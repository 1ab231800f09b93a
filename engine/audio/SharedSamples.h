#pragma once
// A clip's samples, in memory of their own that is mapped shared when they
// are large (the music loops). A process forked later (the aim bot's tries
// fork many) then holds them without a copy of their page tables and reads
// them, should it ever read them, from the same pages. Samples are never
// written once made, so sharing their pages changes nothing else.

#include <cstddef>
#include <span>

namespace eng {

class SharedSamples {
public:
    // Samples from this many bytes on get a shared mapping; smaller ones
    // (the effects) stay on the heap beside the rest.
    static constexpr size_t kMappedFrom = 256 * 1024;

    SharedSamples() = default;
    explicit SharedSamples(std::span<const float> samples);
    // `count` samples of silence, to be written (Writable) while the clip
    // is made, before anything shares them.
    explicit SharedSamples(size_t count);
    ~SharedSamples();
    SharedSamples(SharedSamples&& other) noexcept;
    SharedSamples& operator=(SharedSamples&& other) noexcept;
    SharedSamples(const SharedSamples&) = delete;
    SharedSamples& operator=(const SharedSamples&) = delete;

    std::span<const float> span() const { return {data_, size_}; }
    std::span<float> Writable() { return {data_, size_}; }
    size_t size() const { return size_; }
    const float& operator[](size_t i) const { return data_[i]; }
    const float* begin() const { return data_; }
    const float* end() const { return data_ + size_; }
    // Whether the samples have a mapping of their own.
    bool mapped() const { return mapped_; }

private:
    void Allocate(size_t count);
    void Release();

    float* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

}  // namespace eng
