#include "engine/platform/LibraryNoise.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace eng {

LibraryNoise::LibraryNoise(std::string& said) : said_(said) {
    said_.clear();
    // The log's lines, from any thread, stay on the terminal meanwhile.
    Log::KeepTerminal();
    std::fflush(stderr);
    char name[] = "/tmp/pegfall-noise-XXXXXX";
    capture_ = ::mkstemp(name);
    if (capture_ < 0) return;
    // The name is not needed: the file goes away with its last descriptor.
    ::unlink(name);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(capture_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(capture_);
        saved_ = capture_ = -1;
    }
}

LibraryNoise::~LibraryNoise() {
    if (capture_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    // What was written, up to a bound (a library would not print more).
    constexpr std::size_t kMaxKept = 64 * 1024;
    char buffer[4096];
    ::lseek(capture_, 0, SEEK_SET);
    for (;;) {
        const ssize_t count = ::read(capture_, buffer, sizeof buffer);
        if (count <= 0 || said_.size() >= kMaxKept) break;
        said_.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(capture_);
}

std::string LibraryNoise::LastLine(const std::string& said) {
    std::size_t end = said.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return {};
    const std::size_t begin = said.find_last_of('\n', end);
    return said.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
}

}  // namespace eng
