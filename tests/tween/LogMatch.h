#pragma once
// Partial matching of captured log lines: the tests check the reason a call
// was refused, not the whole wording.

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"

inline int ErrorsContaining(const eng::CaptureSink& sink, std::string_view part) {
    return static_cast<int>(std::count_if(sink.lines.begin(), sink.lines.end(), [&](const eng::LogLine& line) {
        return line.level == eng::LogLevel::Error && line.text.find(part) != std::string::npos;
    }));
}
