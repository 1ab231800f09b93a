#pragma once
// A player made of code against the tournament server: its own headless
// engine with the networked platform (its identity and outbox in its own
// data folder), asking the server for matches and playing each with the
// random ShotBot through the real input path, then waiting until the server
// has every submission (and, when asked, its verdict). The bot's `style`
// seeds its shots, so bots on one pool's seed play differently.
//
// Used by `pegfall online-bot`, the integration tests and the load test.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pegfall {

class NetworkPlatform;

struct OnlineBotDef {
    std::string server;
    std::filesystem::path dataFolder;
    std::string name = "Bot";
    uint64_t style = 1;
    int matches = 1;
    // Wait for the server's verdict on every submission, not only for the
    // server to have it.
    bool waitVerdicts = true;
    // Play at the speed of a person (a frame per 1/60 s of real time), as a
    // server that holds submissions to the clock expects; otherwise as fast
    // as the frames run.
    bool realTime = false;
    // Real seconds the whole run may take.
    double deadlineSeconds = 120.0;
    // Real seconds to wait, after the last match, for the server to have
    // every submission (< 0: until the deadline).
    double settleSeconds = -1.0;
    double firstRetrySeconds = 0.2;
    double maxRetrySeconds = 2.0;
    // Called once a frame while the bot waits for the server (a test's hook
    // to break or mend the connection mid-run).
    std::function<void(NetworkPlatform&)> onIdle;
    // Called once each match is dealt, before it is played.
    std::function<void(NetworkPlatform&)> onDealt;
};

struct OnlineBotMatch {
    int64_t match = 0;
    int64_t pool = 0;
    std::string seed;
    int claimed = 0;
    // The outbox's state ("waiting", "sent", "refused") and the server's.
    std::string state;
    std::string serverState;
    int verifiedScore = -1;
    std::string reason;
};

struct OnlineBotResult {
    std::vector<OnlineBotMatch> matches;
    int64_t player = 0;
    // Everything done before the deadline.
    bool finished = false;
    std::string problem;
};

OnlineBotResult RunOnlineBot(const OnlineBotDef& def);

}  // namespace pegfall
