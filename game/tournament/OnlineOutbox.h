#pragma once
// The networked platform's own records, in one SQLite file in the data
// folder ("online.sqlite", readable by its owner only, since it holds the
// player's token for each server): who the player is on each server, and
// every online match's submission from the moment its replay is finished
// until the server has it. A submission is written here before the game
// hears that its score was taken, so a crash, a closed game or a server that
// cannot be reached loses nothing; the match id is the key, so it is never
// queued twice.
//
// Main thread only. Statements are prepared and their values bound.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace pegfall {

struct OnlineIdentity {
    int64_t player = 0;
    std::string name;
    std::string token;
};

// "waiting" to be sent, "sent" (the server has it) or "refused" (the server
// turned it down for good, with the reason).
struct OutboxEntry {
    int64_t match = 0;
    int64_t pool = 0;
    std::string seed;
    std::string score;
    std::string replay;
    std::string state = "waiting";
    int attempts = 0;
    std::string lastError;
    // The server's word on it: "pending", "verified" or "rejected" (empty
    // before it was sent).
    std::string serverState;
    std::optional<int> verifiedScore;
};

class OnlineOutbox {
public:
    static constexpr const char* defaultFileName = "online.sqlite";

    explicit OnlineOutbox(std::filesystem::path file);
    ~OnlineOutbox();
    OnlineOutbox(const OnlineOutbox&) = delete;
    OnlineOutbox& operator=(const OnlineOutbox&) = delete;

    bool IsOpen() const { return db != nullptr; }
    const std::string& LastError() const { return lastError; }

    std::optional<OnlineIdentity> Identity(const std::string& server);
    bool SaveIdentity(const std::string& server, const OnlineIdentity& identity);

    // Queues the submission; false when it cannot be written. A match
    // already queued is left as it is (true).
    bool Add(const std::string& server, const OutboxEntry& entry);
    // The submissions not yet sent, oldest first.
    std::vector<OutboxEntry> Waiting(const std::string& server);
    // Every submission, newest first.
    std::vector<OutboxEntry> All(const std::string& server, int limit = 50);
    std::optional<OutboxEntry> Find(const std::string& server, int64_t match);
    bool MarkSent(const std::string& server, int64_t match, const std::string& serverState);
    bool MarkRefused(const std::string& server, int64_t match, const std::string& reason);
    bool NoteFailure(const std::string& server, int64_t match, const std::string& error);
    bool SetServerState(const std::string& server, int64_t match, const std::string& state,
                        std::optional<int> verifiedScore, const std::string& reason);

private:
    bool Exec(const char* sql);
    std::vector<OutboxEntry> Select(const char* sql, const std::string& server, int64_t value);

    sqlite3* db = nullptr;
    std::string lastError;
};

}  // namespace pegfall
