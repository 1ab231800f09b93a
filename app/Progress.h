#pragma once
// The progress of a long run on standard error: matches done, the rate and
// the time left, rewritten in place a few times a second. Only when standard
// error is a terminal: piped or redirected, nothing is written at all, so
// logs and test output stay clean.

#include <chrono>
#include <cstddef>
#include <string>

namespace app {

class Progress {
public:
    // `what` names the things counted ("matches", "replays").
    Progress(size_t total, std::string what);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // One more is done.
    void Step();

private:
    // The line shown after `done` of `total` in `seconds`.
    static std::string Line(size_t done, size_t total, const std::string& what, double seconds);
    void Show(bool force);

    size_t total_ = 0;
    size_t done_ = 0;
    std::string what_;
    bool shown_ = false;
    bool written_ = false;
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace app
