#pragma once
// The networked binding of TournamentService: the local platform's scenes,
// shared stream, replays and records, with the match dealt by the
// tournament server and its score sent there for verification.
//
//   pegfall::NetworkPlatformDef def;
//   def.server = "http://127.0.0.1:8080";
//   auto& online = pegfall::NetworkPlatform::Install(engine, def);
//   online.RequestMatch();          // the server deals seed and pool; the game loads
//
// On its first use of a server it registers the player there (a name in, a
// token back, kept in OnlineOutbox). Everything it asks of the server goes
// through HttpWorker, on a background thread; the answers are taken in at
// the start of a frame (BeginFrame), so every callback, the game's
// submission callbacks included, runs on the main thread as it does with
// the local binding.
//
// A submission: the game's SubmitScore is recorded by the local platform as
// always, and at the end of that frame the match's finished replay, with
// the score the game claimed, is written to the outbox before the game's
// success callback runs (at the start of the next frame). The outbox sends
// it to the server one at a time, oldest first; an answer that says the
// server has it (accepted, or the same submission already there) marks it
// sent, a refusal for good (the server rejected it) marks it refused with
// the reason, and anything else (no connection, a timeout, a 5xx) leaves it
// waiting, sent again after 1, 2, 4 … seconds up to the back-off's ceiling.
// The server takes a submission once per match, so a re-send after a lost
// answer is recorded once. Submissions still waiting when the game closes
// are sent at the next start.
//
// Sent submissions are asked after until the server's verdict is in, and the
// lobby's view (the last pool's results and today's leaderboard) is fetched
// every few seconds while the lobby is open.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/tournament/HttpWorker.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/OnlineLobby.h"
#include "game/tournament/OnlineOutbox.h"

namespace pegfall {

struct NetworkPlatformDef {
    LocalPlatformDef local;
    // The server's base address, "http://host:port".
    std::string server;
    double firstRetrySeconds = 1.0;
    double maxRetrySeconds = 60.0;
    // How often the server's verdict on a sent submission is asked for.
    double statusPollSeconds = 1.0;
    // How often the lobby's results are fetched while the lobby is open.
    double resultsPollSeconds = 5.0;
    // Seconds on a steady clock; empty uses std::chrono::steady_clock.
    std::function<double()> clock;
    long requestTimeoutSeconds = 10;
};

// The match the server dealt and the game is playing.
struct OnlineMatch {
    int64_t match = 0;
    int64_t pool = 0;
    uint64_t seed = 0;
    // The score text the game submitted, once it did.
    std::optional<std::string> claim;
    bool queued = false;
};

class NetworkPlatform : public LocalPlatform, public OnlineLobby {
public:
    NetworkPlatform(eng::Engine& engine, NetworkPlatformDef def);
    ~NetworkPlatform() override;

    // Creates the platform as the engine's LocalPlatform service (so the
    // lobby and the scenes find it as they find the local one) and binds it.
    static NetworkPlatform& Install(eng::Engine& engine, NetworkPlatformDef def);
    // The networked platform the engine has, or nullptr.
    static NetworkPlatform* Find(eng::Engine& engine);

    void SubmitScore(const std::string& scoreText, SuccessCallback onSuccess, FailureCallback onFailure) override;
    void BeginFrame(eng::Engine& engine) override;

    // Asks the server to deal a match; the game scene loads once it has.
    // False (with the reason in Status()) before registration or while a
    // deal is being asked for.
    bool RequestMatch() override;
    // Fetches the last pool's results and today's leaderboard now.
    void RefreshResults() override;

    bool Registered() const { return identity.has_value(); }
    // The last exchange with the server succeeded.
    bool Online() const { return online; }
    // A line for the lobby: online, offline and why, a deal being asked for.
    const std::string& Status() const override { return status; }
    int64_t OnlinePlayer() const { return identity ? identity->player : 0; }
    const std::optional<OnlineMatch>& CurrentOnlineMatch() const { return dealt; }
    int64_t LastPool() const override { return lastPool; }
    const std::vector<OnlineResult>& PoolResults() const override { return poolResults; }
    const std::vector<OnlineResult>& Leaderboard() const override { return leaderboard; }
    // Grows whenever the results, the status or a submission changed.
    int OnlineRevision() const override { return revision; }
    // Submissions not yet taken by the server.
    int WaitingSubmissions() const override { return static_cast<int>(waiting.size()); }
    // Sent submissions whose verdict is not yet known.
    int UnverifiedSubmissions() const { return static_cast<int>(unverified.size()); }
    std::vector<OutboxEntry> Submissions() { return outbox.All(def.server, 10000); }
    const std::string& Server() const { return def.server; }
    HttpWorker& Http() { return http; }

private:
    static LocalPlatformDef WithReplayHook(NetworkPlatformDef& def, NetworkPlatform* self);
    void OnReplayFinished(const MatchReplay& replay);
    void Register();
    void SendNext();
    void AskVerdict();
    void Changed(const std::string& line, bool reachable);
    double Now() const;
    double Backoff(int failures) const;

    NetworkPlatformDef def;
    OnlineOutbox outbox;
    HttpWorker http;
    std::optional<OnlineIdentity> identity;
    bool registering = false;
    int registerFailures = 0;
    double nextRegisterAt = 0.0;
    bool dealing = false;
    std::optional<OnlineMatch> dealt;
    // Match ids in the outbox still to be sent, oldest first.
    std::deque<int64_t> waiting;
    bool sending = false;
    int sendFailures = 0;
    double nextSendAt = 0.0;
    std::deque<int64_t> unverified;
    bool asking = false;
    double nextAskAt = 0.0;
    int64_t lastPool = 0;
    std::vector<OnlineResult> poolResults;
    std::vector<OnlineResult> leaderboard;
    int resultsInFlight = 0;
    double nextResultsAt = 0.0;
    bool online = false;
    std::string status = "Connecting to the tournament server…";
    int revision = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace pegfall
