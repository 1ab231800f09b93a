#pragma once
// What the lobby shows and asks of a networked tournament binding: its
// status line, the last pool's results and today's leaderboard, and a deal
// of a match by the server. The lobby finds it on its platform with a
// dynamic_cast (NetworkPlatform implements it), so the lobby builds without
// the networked binding and the HTTP library it needs.

#include <cstdint>
#include <string>
#include <vector>

namespace pegfall {

// One line of a pool's results or of a leaderboard: a verified score, or a
// claimed one still marked pending.
struct OnlineResult {
    int64_t player = 0;
    std::string name;
    int64_t match = 0;
    int score = 0;
    bool pending = false;
};

class OnlineLobby {
public:
    virtual ~OnlineLobby() = default;

    // Asks the server to deal a match; the game scene loads once it has.
    // False (with the reason in Status()) before registration or while a
    // deal is being asked for.
    virtual bool RequestMatch() = 0;
    // Fetches the last pool's results and today's leaderboard now.
    virtual void RefreshResults() = 0;
    // A line for the lobby: online, offline and why, a deal being asked for.
    virtual const std::string& Status() const = 0;
    virtual int64_t LastPool() const = 0;
    virtual const std::vector<OnlineResult>& PoolResults() const = 0;
    virtual const std::vector<OnlineResult>& Leaderboard() const = 0;
    // Grows whenever the results, the status or a submission changed.
    virtual int OnlineRevision() const = 0;
    // Submissions not yet taken by the server.
    virtual int WaitingSubmissions() const = 0;
};

}  // namespace pegfall
