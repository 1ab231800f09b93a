/*
 * Replays a script frame by frame: Poll feeds one frame's events and advances the cursor that the
 * frame time, the due screenshots and the play loop all read.
 */
#include "engine/input/ScriptInputSource.h"

namespace eng {

void ScriptInputSource::Poll(Engine& /*engine*/, Input& input) {
    if (finished()) return;
    for (const InputEvent& event : script_.frames[next_].events) input.Feed(event);
    ++next_;
}

std::vector<std::string> ScriptInputSource::TakeDueScreenshots() {
    std::vector<std::string> due;
    // Poll has already moved next_ on, so a picture for frame 0 falls due once next_ is 1.
    const auto& shots = script_.screenshots;
    while (nextShot_ < shots.size() && shots[nextShot_].frame < next_) due.push_back(shots[nextShot_++].name);
    return due;
}

size_t PlayInputScript(Engine& engine, InputScript script) {
    Input& input = engine.Service<Input>();
    auto owned = std::make_unique<ScriptInputSource>(std::move(script));
    // Taken before the move below leaves `owned` null.
    ScriptInputSource& source = *owned;
    input.SetSource(std::move(owned));
    size_t frames = 0;
    while (!source.finished() && !engine.quitRequested()) {
        engine.Frame(source.nextFrameTime());
        ++frames;
    }
    return frames;
}

}  // namespace eng
