/*
 * Turns submitted text into checked values and refuses by returning nothing; ReadSubmittedReplay
 * also puts the reason in `problem`. It tests the size before parsing, then walks the frames once,
 * adding up game time and press gaps together. Parsing a claimed score is separate and gives no
 * reason.
 */
#include "server/Intake.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pegserver {

std::optional<ReplayFacts> ReadSubmittedReplay(const std::string& text, std::string& problem) {
    if (text.empty()) {
        problem = "the replay is empty";
        return std::nullopt;
    }
    if (text.size() > kMaxReplayBytes) {
        problem = "the replay is larger than " + std::to_string(kMaxReplayBytes) + " bytes";
        return std::nullopt;
    }
    pegfall::ReplayReadResult read = pegfall::ParseReplay(text);
    if (!read.replay) {
        problem = "the replay cannot be read: " + read.error;
        return std::nullopt;
    }
    ReplayFacts facts;
    facts.replay = std::move(*read.replay);
    facts.inputsEdited = read.inputsEdited;
    const auto& frames = facts.replay.frames;
    if (frames.empty() || frames.size() > kMaxFrames) {
        problem = "the replay has " + std::to_string(frames.size()) + " frames; a match has 1 to " +
                  std::to_string(kMaxFrames);
        return std::nullopt;
    }
    double time = 0.0;
    // Negative means no press has been seen yet; summed times are never below zero, so 0 stays a
    // valid press time.
    double lastPress = -1.0;
    double gapSum = 0.0;
    for (const eng::ScriptFrame& frame : frames) {
        if (!std::isfinite(frame.frameTime) || frame.frameTime < 0.0f || frame.frameTime > kMaxFrameTime) {
            problem = "the replay has a frame time outside 0 to 0.25 s";
            return std::nullopt;
        }
        time += frame.frameTime;
        for (const eng::InputEvent& event : frame.events) {
            if (event.type != eng::InputEventType::TouchDown) continue;
            ++facts.timing.touches;
            if (lastPress >= 0.0) {
                // `time` already includes this frame, so two presses in one frame have a gap of 0.
                // Presses at 0.1, 0.3 and 0.4 s give gaps of 0.2 and 0.1: minGap 0.1, meanGap 0.3
                // / 2 = 0.15.
                const double gap = time - lastPress;
                gapSum += gap;
                facts.timing.minGap = facts.timing.minGap ? std::min(*facts.timing.minGap, gap) : gap;
            }
            lastPress = time;
        }
    }
    if (time > kMaxGameSeconds) {
        problem = "the replay runs for longer than a match can";
        return std::nullopt;
    }
    if (facts.timing.touches >= 2) facts.timing.meanGap = gapSum / (facts.timing.touches - 1);
    facts.gameSeconds = time;
    // Room for sixteen zero-padded hex digits and the terminator.
    char hash[17] = {};
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pegfall::HashFrames(frames)));
    facts.inputsHash = hash;
    return facts;
}

std::optional<int> ParseClaimedScore(const std::string& text) {
    long long value = -1;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Trailing characters leave ptr short of end, so "12x" is refused; kMaxScore fits an int, so
    // the cast loses nothing.
    if (text.empty() || error != std::errc() || ptr != end || value < 0 || value > kMaxScore) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace pegserver
