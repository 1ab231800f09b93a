#pragma once
// The local platform's records in one SQLite file in the data folder: the
// player, every match (seed, board, start and finish in local time, score,
// submission state, replay) and every submission attempt with its outcome.
//
// The schema is versioned with SQLite's user_version. Opening a file runs the
// migrations it lacks, in order, inside one transaction, so a file is always at
// one known version. A file written by a newer build (a higher version than
// this one knows) is left untouched and the store stays closed. A file that is
// not a database at all is set aside as "<name>.corrupt" (".corrupt.1", ...)
// and a fresh one is started, so nothing readable is ever overwritten; so is
// a database that fails SQLite's integrity check (its player is kept in the
// fresh file where it can still be read).
//
// Every failure is kept as LastError() and the connection is reopened on the
// next call, so once a locked or unwritable file is writable again the next
// write lands. Statements are prepared and their values bound; no text from
// outside is ever pasted into SQL.
//
// Main thread only; a lock held by another process is waited for at most
// busyTimeoutMs before the call fails.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/DateTime.h"

struct sqlite3;

namespace pegfall {

enum class SubmissionState { Pending, Submitted, Failed };

// "pending", "submitted" or "failed", as stored and as the lobby shows it.
const char* SubmissionStateName(SubmissionState state);
std::optional<SubmissionState> ParseSubmissionState(const std::string& text);

// Times are stored as local "YYYY-MM-DD HH:MM:SS": sortable, and the same
// text under every culture. The lobby shows them in the player's culture.
std::string RecordTimeText(const eng::DateTime& moment);
std::optional<eng::DateTime> ParseRecordTime(const std::string& text);

struct MatchRecord {
    // 0 until the record has been written.
    int64_t id = 0;
    // Absent for a score submitted outside a match begun by the lobby.
    std::optional<uint64_t> seed;
    std::string board;
    // Local date and time, "YYYY-MM-DD HH:MM:SS".
    std::string started;
    // Empty until a submission has succeeded.
    std::string finished;
    // The last score text submitted, empty before the first.
    std::string score;
    SubmissionState state = SubmissionState::Pending;
    std::string player;
};

struct SubmissionRecord {
    int64_t id = 0;
    int64_t matchId = 0;
    std::string scoreText;
    std::string time;
    bool succeeded = false;
    // Why it failed; empty on success.
    std::string reason;
};

struct StoredPlayer {
    int64_t id = 1;
    std::string name;
    float musicVolume = 1.0f;
    float sfxVolume = 1.0f;
};

class MatchStore {
public:
    static constexpr const char* defaultFileName = "matches.sqlite";
    // The file name of records kept in memory only, for as long as the
    // store is open (a headless match's scratch records).
    static constexpr const char* inMemory = ":memory:";
    // The version this build writes; see the migrations in MatchStore.cpp.
    static constexpr int schemaVersion = 3;
    static constexpr int busyTimeoutMs = 50;
    // In-memory connections of this thread kept, emptied, for its next
    // in-memory store: that store skips opening and building the schema.
    static size_t IdleInMemoryConnections();

    explicit MatchStore(std::filesystem::path file);
    ~MatchStore();
    MatchStore(const MatchStore&) = delete;
    MatchStore& operator=(const MatchStore&) = delete;

    // Opens the file (creating it when absent) and brings its schema up to
    // date; does nothing when already open. False when that fails; see LastError().
    bool Open();
    void Close();
    bool IsOpen() const { return db != nullptr; }
    const std::filesystem::path& FilePath() const { return file; }
    // Why the last call failed; empty once the file is opened or written.
    const std::string& LastError() const { return lastError; }
    // The file's user_version, or nothing when it cannot be read.
    std::optional<int> FileSchemaVersion();

    // Writes a new match record and sets its id. False leaves the id at 0.
    bool InsertMatch(MatchRecord& match);
    bool SetBoard(int64_t matchId, const std::string& board);
    // Writes one submission attempt and the match's new state in one
    // transaction: a success sets the score, the finish time and "submitted";
    // a failure sets "failed" unless the match was already submitted. A match
    // whose record was never written (id 0), or that the file no longer holds
    // (set aside and started afresh since), is written first and its id set.
    // `replay`, when given, is kept with the match in the same transaction
    // (as SetReplay keeps it).
    bool RecordSubmission(MatchRecord& match, SubmissionRecord& submission, const std::string* replay = nullptr);

    // Keeps the match's replay (an input script's text, see MatchReplay.h).
    bool SetReplay(int64_t matchId, const std::string& replay);
    // The match's replay: empty when none was recorded, nothing when there
    // is no such match or the records cannot be read.
    std::optional<std::string> Replay(int64_t matchId);

    std::optional<MatchRecord> FindMatch(int64_t matchId);
    // The newest matches first, at most `limit`.
    std::vector<MatchRecord> RecentMatches(int limit);
    std::vector<SubmissionRecord> Submissions(int64_t matchId);

    std::optional<StoredPlayer> LoadPlayer();
    bool SavePlayer(const StoredPlayer& player);

private:
    bool Migrate();
    // Open(), with a connection that may write: one SQLite opened read-only
    // (the file could not be written then) is opened afresh.
    bool OpenForWriting();
    // Writes the match's state (and the replay, when given) into its record
    // where the file holds this match (its id, start and seed); `held` says
    // whether it did. False when the update itself failed.
    bool UpdateHeldMatch(const MatchRecord& match, const std::string* replay, bool& held);
    // Keeps the failure and decides whether the connection must be reopened
    // (or the file set aside) before the next call.
    bool Fail(const std::string& what, int code);
    // A write that landed: the failure kept before it is over (LastError
    // empties, the next failure is logged afresh). Returns true.
    bool Written();
    bool Exec(const char* sql);
    // SQLite's quick integrity check; a damaged file is marked to be set
    // aside, with what can still be read of the player kept for the fresh one.
    bool CheckIntegrity();
    void SetAside();
    // Deletes every row of every table, keeping the schema.
    bool Empty();

    std::filesystem::path file;
    sqlite3* db = nullptr;
    std::string lastError;
    // The problem last logged (SQLite's own text), so a problem met again by
    // every retry, whatever it was doing, is logged once.
    std::string lastLogged;
    bool notADatabase = false;
    // Set when the file is a database that failed its integrity check.
    bool damaged = false;
    // The player read from a damaged file before it was set aside, written
    // into the fresh one.
    std::optional<StoredPlayer> rescuedPlayer;
};

}  // namespace pegfall
