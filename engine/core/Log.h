#pragma once
// The console log with three levels. Messages are the game's own texts with
// {0}-style placeholders (see Format.h). Sinks receive every line; tests attach
// a CaptureSink and read the lines back.
//
// The log is the calling thread's own: its sinks, its file, its prefix and
// whether it writes to standard error are set per thread, so an engine
// running on one thread logs apart from engines running on others. A new
// thread starts with standard error on and nothing else.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Keeps every line in memory; for tests.
class CaptureSink : public LogSink {
public:
    void Write(const LogLine& line) override { lines.push_back(line); }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines.clear(); }

    std::vector<LogLine> lines;
};

class Log {
public:
    // A line nobody would read (no sink, standard error off, no file or
    // stream, or muted) is not even formatted.
    template <typename... Args>
    static void Info(std::string_view format, const Args&... args) {
        if (Heard()) Write(LogLevel::Info, Format(format, args...));
    }
    template <typename... Args>
    static void Warning(std::string_view format, const Args&... args) {
        if (Heard()) Write(LogLevel::Warning, Format(format, args...));
    }
    template <typename... Args>
    static void Error(std::string_view format, const Args&... args) {
        if (Heard()) Write(LogLevel::Error, Format(format, args...));
    }
    // Whether a line written now reaches anything on this thread.
    static bool Heard();

    static void Write(LogLevel level, std::string text);

    // Sinks are shared so a test can keep its CaptureSink alive and read it.
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Standard error is a sink like the others; simulations switch it off.
    static void SetStderrEnabled(bool enabled);
    // Takes the log's own copy of the standard error now, if not yet taken:
    // called before descriptor 2 is pointed elsewhere for a while
    // (LibraryNoise), so the log keeps writing to the terminal meanwhile.
    static void KeepTerminal();
    // Appends every line to a file (empty path closes it). Returns false when
    // the file cannot be opened.
    static bool SetFile(const std::string& path);
    // Also writes every line, as the file gets it, to a stream the caller
    // owns (nullptr stops): a match run on a worker thread keeps its lines
    // so they can be written out in the order of the matches.
    static void SetStream(std::ostream* stream);
    // A prefix provider, e.g. the current frame time, written before each line
    // in the file and stderr sinks (not in captured lines).
    static void SetPrefix(std::function<std::string()> prefix);
};

// Attaches a CaptureSink for the lifetime of the object (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureSink& operator*() { return *sink; }
    CaptureSink* operator->() { return sink.get(); }

    std::shared_ptr<CaptureSink> sink;
};

// Drops every line, on every sink, for the lifetime of the object: a trial
// run inside a simulation (a bot trying a shot) must not write into the log
// of the match it serves.
class ScopedLogMute {
public:
    ScopedLogMute();
    ~ScopedLogMute();
    ScopedLogMute(const ScopedLogMute&) = delete;
    ScopedLogMute& operator=(const ScopedLogMute&) = delete;
};

}  // namespace eng
