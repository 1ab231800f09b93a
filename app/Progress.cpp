#include "app/Progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace app {

namespace {
// The line is rewritten at most this often.
constexpr std::chrono::milliseconds kInterval{250};
}  // namespace

Progress::Progress(size_t total, std::string what)
    : total_(total),
      what_(std::move(what)),
      shown_(total > 1 && isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
    // The last state stays on its line; what follows starts on a new one.
    if (written_) {
        Show(true);
        std::fputc('\n', stderr);
    }
}

void Progress::Step() {
    ++done_;
    Show(false);
}

std::string Progress::Line(size_t done, size_t total, const std::string& what, double seconds) {
    char text[160] = {};
    const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
    if (done == 0 || rate <= 0.0) {
        std::snprintf(text, sizeof(text), "%zu/%zu %s", done, total, what.c_str());
    } else {
        const double left = static_cast<double>(total - done) / rate;
        std::snprintf(text, sizeof(text), "%zu/%zu %s, %.1f/s, %.0f s left", done, total, what.c_str(), rate,
                      std::ceil(left));
    }
    return text;
}

void Progress::Show(bool force) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && written_ && now - lastShown_ < kInterval) return;
    lastShown_ = now;
    written_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, the new text, the rest of the old one cleared.
    std::fprintf(stderr, "\r%s\033[K", Line(done_, total_, what_, seconds).c_str());
    std::fflush(stderr);
}

}  // namespace app
