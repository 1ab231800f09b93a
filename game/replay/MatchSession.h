#pragma once
// One match played headless in the real game scene: an engine of its own with
// the stored settings and the local platform's records kept in memory,
// the null renderer at the match's screen size, every scene registered, and
// the input fed by a source (a replay's frames, a bot). The match begins with
// the given seed; its replay is finished at the end of the frame of its
// first submission, which is where the match counts as over.
//
//   MatchSession session({.seed = 42});
//   session.Start(std::make_unique<eng::ScriptInputSource>(script));
//   while (!session.Ended()) session.Frame(1.0f / 60.0f);

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "game/replay/MatchReplay.h"
#include "game/tournament/LocalPlatform.h"

namespace pegfall {

struct MatchSessionDef {
    uint64_t seed = 0;
    eng::Vec2 screen{540.0f, 960.0f};
    // The ordinary random source's seed for the match.
    uint64_t cosmeticSeed = 0;
    // The clocks to restore at the game scene's load (a re-simulation).
    std::optional<ReplayClock> clock;
    // Keep the settings and match records here; empty keeps them in memory,
    // gone with the session.
    std::filesystem::path dataFolder{};
};

class MatchSession {
public:
    explicit MatchSession(MatchSessionDef def);
    ~MatchSession();
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;

    // Begins the match and runs the frame that loads the game scene; the
    // source feeds the input from the match's first frame on.
    void Start(std::unique_ptr<eng::InputSource> source);
    void Frame(float delta);

    // The match's first submission has been made and its replay finished.
    bool Ended() const { return replay().has_value(); }
    // The replay the platform finished last (read where it keeps it, not
    // copied at the match's end).
    const std::optional<MatchReplay>& replay() const { return platform_->LastReplay(); }
    // Hands the replay over without copying its frames, for a caller done
    // with the session: the session has none afterwards (and no longer
    // counts as Ended).
    std::optional<MatchReplay> TakeReplay() { return platform_->TakeLastReplay(); }
    eng::Engine& engine() { return *engine_; }
    LocalPlatform& platform() { return *platform_; }
    // The game scene, or nullptr before it loads.
    eng::Scene* GameScene() const;
    // Where the session's settings and records are kept; empty when they
    // are kept in memory.
    const std::filesystem::path& DataFolder() const;

private:
    MatchSessionDef def_;
    std::unique_ptr<eng::Engine> engine_;
    LocalPlatform* platform_ = nullptr;
};

}  // namespace pegfall
