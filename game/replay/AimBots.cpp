/*
 * Plans an aimed match by replaying: each candidate angle gets a fresh session that plays the
 * frames chosen so far, fires one shot and runs on to the next choice or the match's end. The best
 * try's frames reach back to the match's first frame and become the prefix of the next shot's
 * tries, so a try takes longer as the match goes on. This relies on a session repeating itself
 * from the same definition and frames. The random bot shares the seeding but plays directly,
 * without tries.
 */
#include "game/replay/AimBots.h"

#include <algorithm>

#include "engine/platform/Interrupt.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/GameManager.h"
#include "game/replay/AimTries.h"
#include "game/replay/MatchOutcome.h"

namespace pegfall {

namespace {

// Feeds the frames chosen so far, then lets a bot fire one shot at the
// candidate angle; the bot's next choice marks the next decision.
class TrySource : public eng::InputSource {
public:
    TrySource(const std::vector<eng::ScriptFrame>& prefix, float angle)
        : prefix(prefix), bot([this, angle](eng::Engine&, const CannonControllerMobile&) {
              // The first call is the try's own shot; a second means the cannon is ready again,
              // and the flag ends the loop in TryShot. The lambda holds this, so the source must
              // stay at one address.
              if (chosen) nextDecision = true;
              chosen = true;
              return angle;
          }) {}

    void Poll(eng::Engine& engine, eng::Input& input) override {
        // One recorded frame a poll. The bot is not polled meanwhile, since the prefix already
        // holds the earlier shots.
        if (next < prefix.size()) {
            for (const eng::InputEvent& event : prefix[next].events) input.Feed(event);
            ++next;
            return;
        }
        bot.Poll(engine, input);
    }

    const std::vector<eng::ScriptFrame>& prefix;
    size_t next = 0;
    bool chosen = false;
    bool nextDecision = false;
    ShotBot bot;
};

struct Try {
    double value = -1.0;
    // The match's frames up to the next decision (that frame left out), or
    // to its end.
    std::vector<eng::ScriptFrame> frames;
    bool ended = false;
};

Try TryShot(const BotDef& def, const std::vector<eng::ScriptFrame>& prefix, float angle) {
    // The try's lines are not the match's.
    eng::ScopedLogMute mute;
    MatchSession session(def.session);
    auto owned = std::make_unique<TrySource>(prefix, angle);
    TrySource& source = *owned;
    session.Start(std::move(owned));
    for (const eng::ScriptFrame& frame : prefix) session.Frame(frame.frameTime);
    // A try that reaches neither a decision nor the end within this many frames keeps the value -1
    // and cannot be chosen.
    const int limit = static_cast<int>(kMaxTrySeconds / def.frameTime);
    for (int i = 0; i < limit && !session.Ended() && !source.nextDecision; ++i) session.Frame(def.frameTime);

    Try result;
    result.ended = session.Ended();
    if (result.ended) {
        result.frames = session.replay()->frames;
    } else if (source.nextDecision) {
        result.frames = session.platform().Recorder().FramesSoFar(session.engine());
        // The decision's own frame is played again by the next try.
        if (!result.frames.empty()) result.frames.pop_back();
    } else {
        return result;
    }
    if (const eng::Scene* scene = session.GameScene()) result.value = ValueOfTry(*scene);
    return result;
}

}  // namespace

double ValueOfTry(const eng::Scene& scene) {
    const MatchOutcome outcome = ReadMatchOutcome(scene);
    if (outcome.summaryShown) return outcome.finalScore + (outcome.end == "board-cleared" ? kClearedBonus : 0.0);
    const GameManager* match = scene.FindObjectOfType<GameManager>();
    // A score of 1200 with 3 balls left is worth 1500.
    return (match ? match->currentScore : 0) + 100.0 * outcome.ballsRemaining;
}

std::optional<BotKind> ParseBotKind(const std::string& name) {
    if (name == "random") return BotKind::Random;
    if (name == "aim") return BotKind::Aim;
    return std::nullopt;
}

const char* BotKindName(BotKind kind) { return kind == BotKind::Aim ? "aim" : "random"; }

std::unique_ptr<ShotBot> MakeRandomBot(uint64_t matchSeed) {
    // Shared, so the generator outlives this call and its sequence runs on from shot to shot.
    auto generator = std::make_shared<eng::Pcg32>(matchSeed ^ kAimBotStream);
    return std::make_unique<ShotBot>([generator](eng::Engine&, const CannonControllerMobile& cannon) {
        return cannon.minRotation + generator->NextFloat() * (cannon.maxRotation - cannon.minRotation);
    });
}

std::optional<std::vector<eng::ScriptFrame>> PlanAimedMatchByReplaying(const BotDef& def) {
    eng::Pcg32 generator(def.session.seed ^ kAimBotStream);
    constexpr float kMin = kAimMin;
    constexpr float kMax = kAimMax;
    const int count = std::max(1, def.candidates);
    // With 6 candidates and an offset of half a spacing, the angles lie at 1/12, 3/12 and so on to
    // 11/12 of the range.
    const float spacing = (kMax - kMin) / static_cast<float>(count);
    std::vector<eng::ScriptFrame> frames;
    for (int shot = 0; shot < kMaxAimedShots; ++shot) {
        // A stop signal ends the planning: no plan, and the caller says so.
        if (eng::Interrupt::Requested()) return std::nullopt;
        const float offset = generator.NextFloat() * spacing;
        Try best;
        for (int i = 0; i < count; ++i) {
            Try attempt = TryShot(def, frames, kMin + offset + spacing * static_cast<float>(i));
            if (attempt.value > best.value) best = std::move(attempt);
        }
        if (best.value < 0.0) return std::nullopt;
        // Replaces the prefix instead of adding to it, as the try's frames already include the old
        // ones.
        frames = std::move(best.frames);
        if (best.ended) return frames;
    }
    return std::nullopt;
}

}  // namespace pegfall
