#pragma once
// Whole reads and writes on a pipe or socket between this process and its
// copies or helpers: a short read or write is carried on until every byte
// has gone, and an interrupted call is tried again.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "engine/platform/Interrupt.h"

namespace eng {

// How a whole read ended.
enum class ReadEnd { Done, Closed, Stopped, Error };

// How long a read that watches for a stop waits between looks at the stop
// note (the wait ends at once when bytes come).
inline constexpr int kStopWatchSliceMs = 20;

// Reads exactly `size` bytes. With `watchStop`, a stop request ends the
// wait. A peer that closed, or reset the socket by closing with bytes of
// ours unread, is Closed.
inline ReadEnd ReadExactly(int fd, void* data, size_t size, bool watchStop) {
    char* at = static_cast<char*>(data);
    pollfd ready{fd, POLLIN, 0};
    while (size > 0) {
        if (watchStop && Interrupt::Requested()) return ReadEnd::Stopped;
        const int polled = poll(&ready, 1, watchStop ? kStopWatchSliceMs : -1);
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
