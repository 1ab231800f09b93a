#pragma once
// The input script: the project's one timed event format. A script is a list
// of frames, each with its frame time (seconds of real time) and the input
// events fed in that frame. Tests and end-to-end runs play scripts through the
// real input path; replays are recorded in the same format.
//
// The text form is described in docs/input-script.md. Reading is strict: the
// first fault stops it and is reported with its line number; nothing in the
// text can make the reader crash or allocate without bound.

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

struct ScriptFrame {
    float frameTime = 0.0f;
    std::vector<InputEvent> events;

    bool operator==(const ScriptFrame&) const = default;
};

// A named value written at the head of a script (a replay's match seed, the
// build that recorded it). Keys and values are single words.
struct ScriptMeta {
    std::string key;
    std::string value;

    bool operator==(const ScriptMeta&) const = default;
};

// A picture to take at the end of a frame, by plain file name: the player
// chooses the folder (see IsScreenshotName).
struct ScriptScreenshot {
    size_t frame = 0;
    std::string name;

    bool operator==(const ScriptScreenshot&) const = default;
};

struct InputScript {
    std::vector<ScriptMeta> meta;
    std::vector<ScriptFrame> frames;
    // In frame order.
    std::vector<ScriptScreenshot> screenshots;

    // The value of `key`, or nullptr when the script has none.
    const std::string* Meta(std::string_view key) const;
    // Sets `key`, replacing its value when it is there already. False (and
    // nothing set) when the key or the value would not read back: see
    // docs/input-script.md for what they may hold.
    bool SetMeta(std::string key, std::string value);

    bool operator==(const InputScript&) const = default;
};

// The version this build writes and reads.
constexpr int kInputScriptVersion = 1;
// The most frames one script may hold (over four hours at 60 frames a second).
constexpr size_t kMaxScriptFrames = 1'000'000;
// The largest script file read (a frame line takes a few tens of bytes).
constexpr size_t kMaxScriptBytes = 64 << 20;

struct InputScriptError {
    // 1-based; 0 for faults that belong to no line (a file that cannot be read).
    int line = 0;
    std::string message;

    // "<line N: >message"
    std::string ToString() const;
};

struct InputScriptReadResult {
    bool ok = false;
    InputScript script;
    InputScriptError error;
};

// A screenshot name a script may give: letters, digits, '-', '_' and '.', not
// starting with '.', ending in ".png", at most 100 characters. No folder part,
// so a script can never write outside the folder its player chose.
bool IsScreenshotName(std::string_view name);

InputScriptReadResult ParseInputScript(std::string_view text);
InputScriptReadResult LoadInputScript(const std::string& path);

// The text form; runs of event-less frames with the same frame time are
// written as one `frames` line. Floats are written in their shortest form
// that reads back to the same value, so a write / read round trip is exact.
std::string WriteInputScript(const InputScript& script);
// The same text from the script's parts, for a caller that holds its frames
// elsewhere and need not copy them into a script first.
std::string WriteInputScript(const std::vector<ScriptMeta>& meta, const std::vector<ScriptFrame>& frames,
                             const std::vector<ScriptScreenshot>& screenshots = {});
// Writes to a temporary file next to `path` and renames it over `path`.
bool SaveInputScript(const std::string& path, const InputScript& script, std::string* error = nullptr);

}  // namespace eng
