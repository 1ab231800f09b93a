#pragma once
// Whole reads and writes on a pipe or socket between this process and its
// copies or helpers: a short read or write is carried on until every byte
// has gone, and an interrupted call is tried again.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>

#include "engine/platform/Interrupt.h"

namespace eng {

// How a whole read ended. TimedOut: the deadline passed before every byte came.
enum class ReadEnd { Done, Closed, Stopped, Error, TimedOut };

using ReadClock = std::chrono::steady_clock;

// How long a read that watches for a stop waits between looks at the stop
// note (the wait ends at once when bytes come).
inline constexpr int kStopWatchSliceMs = 20;

// Reads exactly `size` bytes. With `watchStop`, a stop request ends the
// wait; with a `deadline`, so does its passing. A peer that closed, or reset
// the socket by closing with bytes of ours unread, is Closed.
inline ReadEnd ReadExactly(int fd, void* data, size_t size, bool watchStop,
                           ReadClock::time_point deadline = ReadClock::time_point::max()) {
    char* at = static_cast<char*>(data);
    pollfd ready{fd, POLLIN, 0};
    const bool bounded = deadline != ReadClock::time_point::max();
    while (size > 0) {
        if (watchStop && Interrupt::Requested()) return ReadEnd::Stopped;
        int waitMs = watchStop ? kStopWatchSliceMs : -1;
        if (bounded) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ReadClock::now()).count();
            if (left <= 0) return ReadEnd::TimedOut;
            waitMs = waitMs < 0 ? static_cast<int>(std::min<long long>(left, 1 << 30))
                                : static_cast<int>(std::min<long long>(left, waitMs));
        }
        const int polled = poll(&ready, 1, waitMs);
        if (polled < 0 && errno != EINTR) return ReadEnd::Error;
        if (polled <= 0) continue;
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return ReadEnd::Closed;
        if (n < 0) return ReadEnd::Error;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return ReadEnd::Done;
}

// Writes all `size` bytes; false on an error or a closed peer.
inline bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace eng
