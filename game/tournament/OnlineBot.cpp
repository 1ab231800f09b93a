/*
 * Plays whole online matches with no window and no person, from registration to the server's
 * verdicts. It builds an engine on a null renderer, installs the networked platform, then repeats:
 * ask for a deal, play it with a bot as the input source, return to the lobby. Server answers are
 * taken in only when a frame runs, so each wait here keeps calling the engine's Frame. One
 * real-time deadline bounds the whole run. The result's rows are read back from the outbox at the
 * end, so a timeout before then returns a problem and no rows.
 */
#include "game/tournament/OnlineBot.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "game/replay/AimBots.h"
#include "game/replay/Simulation.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/NetworkPlatform.h"

namespace pegfall {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

OnlineBotResult RunOnlineBot(const OnlineBotDef& def) {
    OnlineBotResult result;
    const double deadline = Seconds() + def.deadlineSeconds;
    eng::Engine engine;
    eng::StoredSettings::Install(engine, def.dataFolder);
    engine.Service<eng::Input>();
    engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{540.0f, 960.0f}));
    NetworkPlatformDef platformDef;
    platformDef.server = def.server;
    platformDef.local.dataFolder = def.dataFolder;
    platformDef.local.defaultPlayerName = def.name;
    platformDef.firstRetrySeconds = def.firstRetrySeconds;
    platformDef.maxRetrySeconds = def.maxRetrySeconds;
    platformDef.statusPollSeconds = 0.05;
    // About thirty years between polls, so a run of minutes does not keep asking for the lobby's
    // results.
    platformDef.resultsPollSeconds = 1e9;
    NetworkPlatform& platform = NetworkPlatform::Install(engine, platformDef);
    RegisterScenes(engine.scenes);

    // Idle frames while the server is asked: time passes for the back-off,
    // without spinning the processor.
    auto idle = [&] {
        if (def.onIdle) def.onIdle(platform);
        engine.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    while (!platform.Registered()) {
        if (Seconds() > deadline) {
            result.problem = "not registered before the deadline: " + platform.Status();
            return result;
        }
        idle();
    }
    result.player = platform.OnlinePlayer();

    for (int m = 0; m < def.matches; ++m) {
        // A new deal is recognised by its match id differing from the previous one, since the
        // platform still holds the last match when the next is asked for.
        int64_t before = platform.CurrentOnlineMatch() ? platform.CurrentOnlineMatch()->match : 0;
        while (!platform.CurrentOnlineMatch() || platform.CurrentOnlineMatch()->match == before) {
            if (Seconds() > deadline) {
                result.problem = "no match dealt before the deadline: " + platform.Status();
                return result;
            }
            // Asking again on each pass is harmless, as the call returns false while a deal is
            // already under way. When the status begins with "Offline" the loop slows by 50 ms a
            // pass.
            if (!platform.RequestMatch() && platform.Status().rfind("Offline", 0) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            idle();
        }
        // The deal started the match and its game scene loaded at the end of
        // that frame: the bot plays from the match's first frame.
        const OnlineMatch dealt = *platform.CurrentOnlineMatch();
        if (def.onDealt) def.onDealt(platform);
        // The multiplier is odd, so different styles give different products modulo 2^64, and bots
        // dealt the same seed start from different random states. Style 0 would use the dealt seed
        // unchanged.
        engine.Service<eng::Input>().SetSource(MakeRandomBot(dealt.seed ^ (def.style * 0x9E3779B97F4A7C15ull)));
        float played = 0.0f;
        const double began = Seconds();
        while (!platform.CurrentOnlineMatch()->queued) {
            if (def.realTime) {
                // After 60 frames `played` is about 1.0; if only 0.4 s have really passed, the bot
                // sleeps 0.6 s. When it is behind it does not sleep, and so catches up.
                const double ahead = began + played - Seconds();
                if (ahead > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
            }
            if (played > kMaxMatchSeconds || Seconds() > deadline) {
                result.problem = "match " + std::to_string(dealt.match) + " did not end";
                return result;
            }
            engine.Frame(kFrame);
            played += kFrame;
        }
        // One more frame carries out the game's own submission.
        engine.Frame(kFrame);
        // Dropped before leaving, so this bot plays no frame of the lobby or of the next deal.
        engine.Service<eng::Input>().SetSource(nullptr);
        platform.ReturnToLobby();
        engine.Frame(kFrame);
    }

    auto done = [&] {
        return platform.WaitingSubmissions() == 0 && (!def.waitVerdicts || platform.UnverifiedSubmissions() == 0);
    };
    // The settle time can only shorten the wait: with 100 s left, 5 means 5 s from now and 300
    // still means 100 s.
    const double settleBy = def.settleSeconds < 0.0 ? deadline : std::min(deadline, Seconds() + def.settleSeconds);
    while (!done()) {
        if (Seconds() > settleBy) {
            result.problem = "submissions not settled before the deadline: " + platform.Status();
            // Leaves the loop without returning, so the rows below are reported even when some are
            // unsettled; `finished` is therefore asked afresh from done().
            break;
        }
        idle();
    }
    result.finished = done();
    for (const OutboxEntry& entry : platform.Submissions()) {
        OnlineBotMatch row;
        row.match = entry.match;
        row.pool = entry.pool;
        row.seed = entry.seed;
        row.claimed = std::atoi(entry.score.c_str());
        row.state = entry.state;
        row.serverState = entry.serverState;
        row.verifiedScore = entry.verifiedScore.value_or(-1);
        row.reason = entry.lastError;
        // Submissions come newest first, so inserting at the front puts them in the order they
        // were queued. Rows from earlier runs in the same data folder are included.
        result.matches.insert(result.matches.begin(), row);
    }
    return result;
}

}  // namespace pegfall
