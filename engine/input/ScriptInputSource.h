#pragma once
// Plays an input script into the Input service: each frame feeds the events of
// the script's next frame. The loop that drives the engine asks for the
// frame time first (nextFrameTime), so the frame runs with the script's time.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace eng {

class ScriptInputSource : public InputSource {
public:
    explicit ScriptInputSource(InputScript script) : script_(std::move(script)) {}

    bool finished() const { return next_ >= script_.frames.size(); }
    // The frame time of the frame the next Poll plays (0 once finished).
    float nextFrameTime() const { return finished() ? 0.0f : script_.frames[next_].frameTime; }
    // Frames played so far.
    size_t framesPlayed() const { return next_; }
    const InputScript& script() const { return script_; }
    // The screenshot names of the frames played since the last call, in
    // order: the loop takes these pictures once the frame has been drawn.
    std::vector<std::string> TakeDueScreenshots();

    void Poll(Engine& engine, Input& input) override;

private:
    InputScript script_;
    size_t next_ = 0;
    size_t nextShot_ = 0;
};

// Installs the script as the engine's input source and runs one engine frame
// per script frame, each with its recorded frame time. Stops early when a quit
// is requested. Returns the number of frames run.
size_t PlayInputScript(Engine& engine, InputScript script);

}  // namespace eng
