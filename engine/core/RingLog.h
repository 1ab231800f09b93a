#pragma once
// A log of the last N records that never allocates once made: the storage for
// all N records is taken when the log is made, and a full log overwrites its
// oldest record in place. The audio and haptic play logs use it so that
// starting a sound in a steady frame costs no heap allocation.
//
// LogName is a name copied into a fixed buffer (longer names are cut at
// LogName::kCapacity bytes, and say so by cut()), so a record holding names
// stays fixed-size.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class LogName {
public:
    static constexpr std::size_t kCapacity = 63;

    LogName() = default;
    LogName(std::string_view text) { Assign(text); }  // NOLINT: reads like the string it holds
    LogName& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    std::string_view view() const { return std::string_view(chars_, length_); }
    operator std::string_view() const { return view(); }  // NOLINT: reads like the string it holds
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    // Whether the name given was longer than the buffer and lost its end.
    bool cut() const { return cut_; }

    friend bool operator==(const LogName& a, const LogName& b) { return a.view() == b.view(); }
    friend bool operator==(const LogName& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const LogName& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const LogName& a, const char* b) { return a.view() == std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& out, const LogName& name) { return out << name.view(); }

private:
    void Assign(std::string_view text) {
        length_ = static_cast<uint8_t>(std::min(text.size(), kCapacity));
        cut_ = text.size() > kCapacity;
        std::copy_n(text.data(), length_, chars_);
    }

    char chars_[kCapacity] = {};
    uint8_t length_ = 0;
    bool cut_ = false;
};

template <typename Record>
class RingLog {
public:
    explicit RingLog(int capacity) : capacity_(capacity > 0 ? static_cast<std::size_t>(capacity) : 1) {
        records_.reserve(capacity_);
    }

    // Adds a record, dropping the oldest when the log is full.
    void push_back(const Record& record) {
        if (records_.size() < capacity_) {
            records_.push_back(record);
            return;
        }
        records_[oldest_] = record;
        oldest_ = (oldest_ + 1) % capacity_;
    }
    void clear() {
        records_.clear();
        oldest_ = 0;
    }

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    std::size_t capacity() const { return capacity_; }
    // The i-th record, oldest first.
    const Record& operator[](std::size_t i) const {
        assert(i < records_.size() && "RingLog index past the last record");
        return records_[(oldest_ + i) % records_.size()];
    }
    const Record& front() const { return (*this)[0]; }
    const Record& back() const { return (*this)[records_.size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = const Record*;
        using reference = const Record&;

        const_iterator() = default;
        const_iterator(const RingLog* log, std::size_t index) : log_(log), index_(index) {}
        reference operator*() const { return (*log_)[index_]; }
        pointer operator->() const { return &(*log_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.log_ == b.log_ && a.index_ == b.index_;
        }

    private:
        const RingLog* log_ = nullptr;
        std::size_t index_ = 0;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, records_.size()); }

private:
    std::size_t capacity_ = 1;
    std::vector<Record> records_;
    // Where the oldest record sits once the log is full.
    std::size_t oldest_ = 0;
};

}  // namespace eng
