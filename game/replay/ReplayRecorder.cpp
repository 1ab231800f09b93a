/*
 * Fills a MatchReplay while a match runs. Begin resets it, stores seeds, screen and clocks, and
 * remembers where the match starts in the input's recording; MarkEnd only sets a flag, and the
 * EndFrame that follows collects the frames, outcome and hash. The active flag gates these steps,
 * and ownsRecording decides whether the input's recording is stopped or merely copied from.
 */
#include "game/replay/ReplayRecorder.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "game/replay/MatchOutcome.h"

namespace pegfall {

namespace {

ReplayClock ClockOf(const eng::Engine& engine) {
    ReplayClock clock;
    clock.time = engine.time.time;
    clock.realTime = engine.time.unscaledTime;
    clock.frame = engine.time.frameCount;
    clock.physicsOwed = engine.time.physicsAccumulator;
    clock.focused = engine.time.focused;
    return clock;
}

void RestoreClock(eng::Engine& engine, const ReplayClock& clock) {
    engine.time.time = clock.time;
    engine.time.unscaledTime = clock.realTime;
    engine.time.frameCount = clock.frame;
    engine.time.physicsAccumulator = clock.physicsOwed;
    engine.time.focused = clock.focused;
    engine.SetFocus(clock.focused);
}

}  // namespace

void ReplayRecorder::Begin(eng::Engine& engine, uint64_t matchSeed, uint64_t cosmeticSeed,
                           const std::optional<ReplayClock>& restore) {
    // Has to come before the reset: a recording started for the previous match is stopped here, so
    // ownership below is judged afresh.
    if (active) Abandon(engine);
    replay = MatchReplay{};
    replay.build = BuildIdentity();
    replay.seed = matchSeed;
    replay.cosmeticSeed = cosmeticSeed;
    if (const eng::Renderer* renderer = engine.FindService<eng::Renderer>()) replay.screen = renderer->screenSize();
    if (restore) RestoreClock(engine, *restore);
    // Read after any restore, so the replay stores the clocks the match really starts from.
    replay.clock = ClockOf(engine);
    engine.random.Seed(cosmeticSeed);

    eng::Input& input = engine.Service<eng::Input>();
    // Asked before StartRecording, which would make the answer true in either case.
    ownsRecording = !input.recording();
    if (ownsRecording) input.StartRecording();
    firstFrame = input.recordedFrameCount();
    active = true;
    ending = false;
}

void ReplayRecorder::MarkEnd() {
    if (active) ending = true;
}

std::vector<eng::ScriptFrame> ReplayRecorder::FramesSoFar(const eng::Engine& engine, size_t after) const {
    const eng::Input* input = engine.FindService<eng::Input>();
    if (!active || !input) return {};
    // With 500 frames recorded before the match, after = 20 asks for the frames from index 520 on.
    return input->RecordedFrames(firstFrame + after);
}

std::optional<MatchReplay> ReplayRecorder::EndFrame(eng::Engine& engine, const std::string& board) {
    if (!active || !ending) return std::nullopt;
    // A recording started here began with the match: its whole script is
    // the match's frames, built once as it stops.
    if (ownsRecording) replay.frames = engine.Service<eng::Input>().StopRecording().frames;
    else replay.frames = FramesSoFar(engine);
    // Cleared only after the frames are taken, because FramesSoFar returns nothing once inactive.
    active = false;
    ending = false;
    replay.board = board.empty() ? "none" : board;
    if (const eng::Scene* scene = engine.activeScene()) {
        const MatchOutcome outcome = ReadMatchOutcome(*scene);
        replay.end = outcome.end.empty() ? "balls-gone" : outcome.end;
        replay.finalScore = outcome.finalScore;
        replay.hash = MatchHash(*scene);
    }
    return std::move(replay);
}

void ReplayRecorder::Abandon(eng::Engine& engine) {
    if (!active) return;
    if (ownsRecording) engine.Service<eng::Input>().StopRecording();
    active = false;
    ending = false;
}

}  // namespace pegfall
