#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace eng {

namespace {
struct LogState {
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool stderrEnabled = true;
    std::unique_ptr<std::ofstream> file;
    std::ostream* stream = nullptr;
    std::function<std::string()> prefix;
    // Open ScopedLogMute objects.
    int muted = 0;
};

// Each thread has its own log: an engine runs on one thread, so the lines of
// matches run side by side on several threads never mix, and a sink, a mute
// or a prefix set for one of them leaves the others alone.
LogState& State() {
    thread_local LogState state;
    return state;
}

// The log's own copy of the standard error, taken once per process. While a
// device opens, LibraryNoise points descriptor 2 at a file for a moment, on
// whichever thread opens it; lines logged meanwhile on another thread must
// still reach the terminal, not that file. (The browser has no such moment.)
std::FILE* Terminal() {
#if defined(__EMSCRIPTEN__)
    return stderr;
#else
    static std::FILE* const terminal = [] {
        const int fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
        if (!file) {
            if (fd >= 0) ::close(fd);
            return stderr;
        }
        // Unbuffered like stderr, so its lines and stderr's keep their order.
        std::setvbuf(file, nullptr, _IONBF, 0);
        return file;
    }();
    return terminal;
#endif
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

bool CaptureSink::Contains(std::string_view text, LogLevel level) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool CaptureSink::Contains(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
}

int CaptureSink::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

bool Log::Heard() {
    const LogState& state = State();
    return state.muted == 0 && (state.stderrEnabled || state.file || state.stream || !state.sinks.empty());
}

void Log::Write(LogLevel level, std::string text) {
    LogState& state = State();
    if (state.muted > 0) return;
    const LogLine line{level, std::move(text)};
    const std::string prefix = state.prefix ? state.prefix() : std::string();
    if (state.stderrEnabled) {
        std::fprintf(Terminal(), "%s[%s] %s\n", prefix.c_str(), LogLevelName(level), line.text.c_str());
    }
    if (state.file) {
        *state.file << prefix << '[' << LogLevelName(level) << "] " << line.text << '\n';
        state.file->flush();
    }
    if (state.stream) *state.stream << prefix << '[' << LogLevelName(level) << "] " << line.text << '\n';
    // Copy: a sink may remove itself while writing.
    const auto sinks = state.sinks;
    for (const auto& sink : sinks) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) { State().sinks.push_back(std::move(sink)); }

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

void Log::KeepTerminal() { (void)Terminal(); }

bool Log::SetFile(const std::string& path) {
    LogState& state = State();
    state.file.reset();
    if (path.empty()) return true;
    auto file = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*file) return false;
    state.file = std::move(file);
    return true;
}

void Log::SetStream(std::ostream* stream) { State().stream = stream; }

void Log::SetPrefix(std::function<std::string()> prefix) { State().prefix = std::move(prefix); }

ScopedLogCapture::ScopedLogCapture() : sink(std::make_shared<CaptureSink>()) { Log::AddSink(sink); }
ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink); }

}  // namespace eng

namespace eng {

ScopedLogMute::ScopedLogMute() { ++State().muted; }
ScopedLogMute::~ScopedLogMute() { --State().muted; }

}  // namespace eng
