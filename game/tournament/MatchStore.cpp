#include "game/tournament/MatchStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <system_error>

#include "engine/storage/FileReader.h"
#include "engine/core/Log.h"

namespace pegfall {

namespace {

// The schema, one step per version. A fresh file runs every step; an older
// file runs the steps above its version. Steps are never edited once shipped:
// a change of schema is a new step.
struct Migration {
    int version = 0;
    const char* sql = nullptr;
};

constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE player ("
     "  id INTEGER PRIMARY KEY CHECK (id = 1),"
     "  name TEXT NOT NULL);"
     "CREATE TABLE matches ("
     "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
     "  seed INTEGER,"
     "  board TEXT NOT NULL DEFAULT '',"
     "  started TEXT NOT NULL,"
     "  finished TEXT NOT NULL DEFAULT '',"
     "  score TEXT NOT NULL DEFAULT '',"
     "  state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'submitted', 'failed')),"
     "  player TEXT NOT NULL);"},
    {2,
     "CREATE TABLE submissions ("
     "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
     "  match_id INTEGER NOT NULL REFERENCES matches(id),"
     "  score_text TEXT NOT NULL,"
     "  time TEXT NOT NULL,"
     "  outcome TEXT NOT NULL CHECK (outcome IN ('submitted', 'failed')),"
     "  reason TEXT NOT NULL DEFAULT '');"
     "CREATE INDEX submissions_by_match ON submissions(match_id);"
     "ALTER TABLE player ADD COLUMN music_volume REAL NOT NULL DEFAULT 1;"
     "ALTER TABLE player ADD COLUMN sfx_volume REAL NOT NULL DEFAULT 1;"},
    // The match's replay, read on its own so the history stays light.
    {3, "ALTER TABLE matches ADD COLUMN replay TEXT NOT NULL DEFAULT '';"},
};

static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == MatchStore::schemaVersion,
              "MatchStore: one migration per schema version, numbered 1 to schemaVersion");

// The statements prepared on each open connection of this thread, by their
// text: a statement is prepared once per connection and then reset and used
// again, where preparing costs more than running most of them. A store is
// used on one thread, so its connection's statements are that thread's.
// Looking a kept statement up, taking it and giving it back allocate nothing.
struct KeptStatement {
    sqlite3_stmt* stmt = nullptr;
    // Handed out and not yet given back.
    bool inUse = false;
};

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct PreparedStatements {
    std::unordered_map<std::string, KeptStatement, TextHash, std::equal_to<>> byText;
    // The same entries by statement, for giving one back (entries of an
    // unordered map stay where they are until erased).
    std::unordered_map<sqlite3_stmt*, KeptStatement*> byStatement;
};

std::unordered_map<sqlite3*, PreparedStatements>& Prepared() {
    thread_local std::unordered_map<sqlite3*, PreparedStatements> prepared;
    return prepared;
}

// Finalises every statement kept for a connection about to close; one still
// running is finalised when it is given back.
void ForgetStatements(sqlite3* db) {
    auto& prepared = Prepared();
    const auto found = prepared.find(db);
    if (found == prepared.end()) return;
    for (auto& [text, kept] : found->second.byText)
        if (!kept.inUse) sqlite3_finalize(kept.stmt);
    prepared.erase(found);
}

// Connections to in-memory records, already brought to this build's schema
// and emptied, kept for the next store of this thread: a headless match
// opens one in a few microseconds instead of building the schema again.
struct MemoryConnections {
    std::vector<sqlite3*> idle;
    ~MemoryConnections() {
        for (sqlite3* db : idle) {
            ForgetStatements(db);
            sqlite3_close_v2(db);
        }
    }
};

MemoryConnections& IdleMemoryConnections() {
    // The statements' map is made first, so it outlives the connections,
    // whose end finalises their statements in it (thread-locals end in the
    // reverse order of their making): otherwise a thread whose first store
    // was in memory closed its connections with their statements still
    // open, and SQLite kept them for ever.
    Prepared();
    thread_local MemoryConnections connections;
    return connections;
}

// At most this many idle in-memory connections are kept per thread.
constexpr size_t kMaxIdleMemoryConnections = 4;

// A prepared statement, given back (reset, its values cleared) or finalised
// when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db(db) {
        PreparedStatements& kept = Prepared()[db];
        const auto found = kept.byText.find(std::string_view(sql));
        if (found != kept.byText.end() && !found->second.inUse) {
            stmt = found->second.stmt;
            found->second.inUse = true;
            return;
        }
        code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        // The first statement of a text is kept; a second use of a text
        // while the first is running gets one of its own, finalised after use.
        owned = found != kept.byText.end() || code != SQLITE_OK || stmt == nullptr;
        if (owned) return;
        KeptStatement& entry = kept.byText.emplace(sql, KeptStatement{stmt, true}).first->second;
        kept.byStatement.emplace(stmt, &entry);
    }
    ~Statement() {
        if (owned) {
            sqlite3_finalize(stmt);
            return;
        }
        // A connection closed while this statement ran left it to be
        // finalised here.
        KeptStatement* entry = nullptr;
        auto& prepared = Prepared();
        if (const auto kept = prepared.find(db); kept != prepared.end()) {
            const auto found = kept->second.byStatement.find(stmt);
            if (found != kept->second.byStatement.end()) entry = found->second;
        }
        if (!entry || !entry->inUse) {
            sqlite3_finalize(stmt);
            return;
        }
        entry->inUse = false;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE; }
    int result() const { return code; }

    Statement& Bind(int index, int64_t value) { return Check(sqlite3_bind_int64(stmt, index, value)); }
    Statement& Bind(int index, double value) { return Check(sqlite3_bind_double(stmt, index, value)); }
    Statement& Bind(int index, std::string_view value) {
        return Check(sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    }
    Statement& BindSeed(int index, const std::optional<uint64_t>& seed) {
        // SQLite integers are signed 64-bit: the seed's bits are kept as they are.
        if (!seed) return Check(sqlite3_bind_null(stmt, index));
        return Bind(index, static_cast<int64_t>(*seed));
    }

    // One step: true while a row is ready. A failure leaves result() set.
    bool Step() {
        if (!ok()) return false;
        code = sqlite3_step(stmt);
        return code == SQLITE_ROW;
    }
    // Steps a statement that returns no rows; true when it ran to its end.
    bool Run() {
        Step();
        return code == SQLITE_DONE;
    }

    int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    double Real(int column) const { return sqlite3_column_double(stmt, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
    std::optional<uint64_t> Seed(int column) const {
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
        return static_cast<uint64_t>(sqlite3_column_int64(stmt, column));
    }

private:
    Statement& Check(int bindCode) {
        if (ok() && bindCode != SQLITE_OK) code = bindCode;
        return *this;
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int code = SQLITE_OK;
    // Prepared for this use alone, not kept.
    bool owned = false;
};

// The two reads of whole match records, their columns in the order
// ReadMatch reads them; texts written out whole, so a read builds no text.
constexpr const char* kFindMatch =
    "SELECT id, seed, board, started, finished, score, state, player FROM matches WHERE id = ?1";
constexpr const char* kRecentMatches =
    "SELECT id, seed, board, started, finished, score, state, player FROM matches ORDER BY id DESC LIMIT ?1";

MatchRecord ReadMatch(const Statement& s) {
    MatchRecord match;
    match.id = s.Int(0);
    match.seed = s.Seed(1);
    match.board = s.Text(2);
    match.started = s.Text(3);
    match.finished = s.Text(4);
    match.score = s.Text(5);
    match.state = ParseSubmissionState(s.Text(6)).value_or(SubmissionState::Pending);
    match.player = s.Text(7);
    return match;
}

// The primary result code, without the extended bits.
int Primary(int code) { return code & 0xff; }

}  // namespace

std::string RecordTimeText(const eng::DateTime& moment) {
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", moment.year, moment.month, moment.day,
                  moment.hour, moment.minute, moment.second);
    return text;
}

std::optional<eng::DateTime> ParseRecordTime(const std::string& text) {
    int fields[6] = {};
    char tail = 0;
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &fields[0], &fields[1],
                                         &fields[2], &fields[3], &fields[4], &fields[5], &tail) != 6)
        return std::nullopt;
    return eng::DateTime::FromFields(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

const char* SubmissionStateName(SubmissionState state) {
    switch (state) {
        case SubmissionState::Pending: return "pending";
        case SubmissionState::Submitted: return "submitted";
        case SubmissionState::Failed: return "failed";
    }
    return "pending";
}

std::optional<SubmissionState> ParseSubmissionState(const std::string& text) {
    for (SubmissionState state : {SubmissionState::Pending, SubmissionState::Submitted, SubmissionState::Failed})
        if (text == SubmissionStateName(state)) return state;
    return std::nullopt;
}

MatchStore::MatchStore(std::filesystem::path file) : file(std::move(file)) {}

MatchStore::~MatchStore() {
    // Records in memory end with the store; their connection, emptied, is
    // kept for the next store of this thread.
    if (db && file == inMemory && lastError.empty()) {
        MemoryConnections& connections = IdleMemoryConnections();
        if (connections.idle.size() < kMaxIdleMemoryConnections && Empty()) {
            connections.idle.push_back(db);
            db = nullptr;
            return;
        }
    }
    Close();
}

void MatchStore::Close() {
    if (!db) return;
    ForgetStatements(db);
    sqlite3_close_v2(db);
    db = nullptr;
}

size_t MatchStore::IdleInMemoryConnections() { return IdleMemoryConnections().idle.size(); }

bool MatchStore::Empty() {
    // Newest table first: a table that refers to another (a submission's
    // match) is made by a later migration than the table it refers to, so
    // its rows go before the rows they refer to and every delete passes the
    // references' checks as it runs. No pragma is changed for this: setting
    // one would expire every statement kept for the connection, and the
    // next store would prepare them all again.
    std::vector<std::string> tables;
    {
        Statement s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' "
                        "ORDER BY rowid DESC");
        while (s.Step()) tables.push_back(s.Text(0));
        if (s.result() != SQLITE_DONE) return false;
    }
    auto run = [this](const std::string& sql) {
        Statement s(db, sql.c_str());
        return s.Run();
    };
    if (!run("BEGIN")) return false;
    bool ok = true;
    // The names come from the schema itself, never from outside.
    for (const std::string& table : tables) ok = ok && run("DELETE FROM \"" + table + "\"");
    // Ids start again from 1, as in a new file.
    ok = ok && run("DELETE FROM sqlite_sequence") && run("COMMIT");
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool MatchStore::Fail(const std::string& what, int code) {
    const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const std::string problem = detail ? detail : sqlite3_errstr(code);
    lastError = what + ": " + problem;
    const int primary = Primary(code);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) notADatabase = true;
    // One problem is logged once, whichever use ran into it, until a write lands.
    if (problem != lastLogged) {
        eng::Log::Error("Match records {0} cannot be used ({1}); matches still play, and submissions fail until "
                        "the records can be written",
                        file.string(), lastError);
        lastLogged = problem;
    }
    // A lock held elsewhere passes; anything else may need a fresh connection
    // (the file may have been replaced, unlocked, or made writable meanwhile).
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_CONSTRAINT) Close();
    return false;
}

bool MatchStore::Written() {
    // A failure kept on a connection that stayed open (a lock held
    // elsewhere) is over once a write lands: it is no longer reported, and
    // the next failure is logged afresh.
    if (!lastLogged.empty()) eng::Log::Info("Match records {0} can be written again", file.string());
    lastLogged.clear();
    lastError.clear();
    return true;
}

bool MatchStore::Exec(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return code == SQLITE_OK ? true : Fail("statement failed", code);
}

bool MatchStore::CheckIntegrity() {
    std::string verdict;
    {
        Statement s(db, "PRAGMA quick_check(1)");
        if (!s.Step()) return Fail("cannot check the file", s.result());
        verdict = s.Text(0);
    }
    if (verdict == "ok") return true;
    // What can still be read of the player outlives the damaged file.
    {
        Statement s(db, "SELECT id, name, music_volume, sfx_volume FROM player WHERE id = 1");
        if (s.Step()) {
            StoredPlayer player;
            player.id = s.Int(0);
            player.name = s.Text(1);
            player.musicVolume = static_cast<float>(s.Real(2));
            player.sfxVolume = static_cast<float>(s.Real(3));
            rescuedPlayer = player;
        }
    }
    lastError = "the integrity check failed: " + verdict;
    notADatabase = true;
    damaged = true;
    return false;
}

void MatchStore::SetAside() {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code error;
    for (int n = 1; std::filesystem::exists(aside, error); ++n) {
        aside = file;
        aside += ".corrupt." + std::to_string(n);
    }
    std::filesystem::rename(file, aside, error);
    if (error) {
        eng::Log::Error("Match records {0} are not a database and cannot be set aside ({1})", file.string(),
                        error.message());
        return;
    }
    if (damaged)
        eng::Log::Warning("Match records {0} are damaged ({1}); the file was set aside as {2} and new records are "
                          "started",
                          file.string(), lastError, aside.string());
    else
        eng::Log::Warning("Match records {0} are not a database ({1}); the file was set aside as {2} and new "
                          "records are started",
                          file.string(), lastError, aside.string());
    notADatabase = false;
    damaged = false;
}

bool MatchStore::Open() {
    if (db) return true;
    if (file.empty()) {
        lastError = "no data folder is known";
        if (lastLogged != lastError)
            eng::Log::Error("Match records cannot be kept: no data folder is known; give one with --data-dir");
        lastLogged = lastError;
        return false;
    }
    // Memory statistics would take one lock for every allocation of every
    // connection in the process; a process forked while another thread held
    // it (the aim bot's candidates) could never allocate again. They are
    // not used: off before SQLite starts (refused, harmlessly, if it has).
    static const bool withoutMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)withoutMemoryStatistics;
    if (file == inMemory && !IdleMemoryConnections().idle.empty()) {
        db = IdleMemoryConnections().idle.back();
        IdleMemoryConnections().idle.pop_back();
        return true;
    }
    // A pipe or a device where the records should be would stall or feed
    // the library endless bytes: refused before it is opened.
    if (const std::string problem = file == inMemory ? std::string() : eng::RegularFileProblem(file);
        !problem.empty()) {
        lastError = "the records file " + problem;
        if (lastLogged != lastError)
            eng::Log::Error("Match records {0} cannot be used ({1}); matches still play, and submissions fail until "
                            "the records can be written",
                            file.string(), lastError);
        lastLogged = lastError;
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::error_code error;
        if (file != inMemory && file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
        const int code = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                         nullptr);
        if (code != SQLITE_OK) {
            Fail("cannot open the file", code);
            Close();
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        if (Exec("PRAGMA foreign_keys = ON") && Exec("PRAGMA journal_mode = TRUNCATE") && CheckIntegrity() &&
            Migrate()) {
            // The failure logged before is over only once a write lands
            // (Written): a file that opens may still refuse every write.
            lastError.clear();
            if (rescuedPlayer) {
                const StoredPlayer player = *rescuedPlayer;
                rescuedPlayer.reset();
                if (SavePlayer(player))
                    eng::Log::Info("The player \"{0}\" was kept in the new match records", player.name);
            }
            return true;
        }
        Close();
        // Only a file that is not a database is replaced, and only once.
        if (!notADatabase) return false;
        SetAside();
        if (notADatabase) return false;
    }
    return false;
}

bool MatchStore::OpenForWriting() {
    // SQLite opens a file it may not write read-only; once the file can be
    // written again, a fresh connection writes where that one would refuse.
    if (db && sqlite3_db_readonly(db, "main") == 1) Close();
    return Open();
}

std::optional<int> MatchStore::FileSchemaVersion() {
    if (!db) return std::nullopt;
    Statement s(db, "PRAGMA user_version");
    if (!s.Step()) {
        Fail("cannot read the schema version", s.result());
        return std::nullopt;
    }
    return static_cast<int>(s.Int(0));
}

bool MatchStore::Migrate() {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    std::optional<int> version = FileSchemaVersion();
    bool ok = version.has_value();
    if (ok && *version > schemaVersion) {
        lastError = eng::Format("the file has schema version {0}, newer than this build knows ({1})", *version,
                                schemaVersion);
        if (lastLogged != lastError)
            eng::Log::Error("Match records {0} were written by a newer build ({1}); they are left untouched",
                            file.string(), lastError);
        lastLogged = lastError;
        ok = false;
    }
    for (const Migration& step : kMigrations) {
        if (!ok || step.version <= *version) continue;
        ok = Exec(step.sql);
        // The version is this build's own constant, never outside text.
        if (ok) ok = Exec(eng::Format("PRAGMA user_version = {0}", step.version).c_str());
        if (ok && *version > 0) eng::Log::Info("Match records {0} moved to schema version {1}", file.string(), step.version);
    }
    if (ok) ok = Exec("COMMIT");
    if (!ok && db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool MatchStore::InsertMatch(MatchRecord& match) {
    if (!OpenForWriting()) return false;
    Statement s(db, "INSERT INTO matches (seed, board, started, finished, score, state, player) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.BindSeed(1, match.seed).Bind(2, match.board).Bind(3, match.started).Bind(4, match.finished);
    s.Bind(5, match.score).Bind(6, std::string_view(SubmissionStateName(match.state))).Bind(7, match.player);
    if (!s.Run()) return Fail("cannot write the match", s.result());
    match.id = sqlite3_last_insert_rowid(db);
    return Written();
}

bool MatchStore::SetBoard(int64_t matchId, const std::string& board) {
    if (!OpenForWriting()) return false;
    Statement s(db, "UPDATE matches SET board = ?1 WHERE id = ?2");
    s.Bind(1, board).Bind(2, matchId);
    return s.Run() ? Written() : Fail("cannot write the board", s.result());
}

bool MatchStore::UpdateHeldMatch(const MatchRecord& match, const std::string* replay, bool& held) {
    // Only the record of this very match (its id, start and seed) is changed.
    Statement s(db, replay ? "UPDATE matches SET state = ?1, score = ?2, finished = ?3, replay = ?7 "
                             "WHERE id = ?4 AND started = ?5 AND seed IS ?6"
                           : "UPDATE matches SET state = ?1, score = ?2, finished = ?3 "
                             "WHERE id = ?4 AND started = ?5 AND seed IS ?6");
    s.Bind(1, std::string_view(SubmissionStateName(match.state))).Bind(2, match.score).Bind(3, match.finished);
    s.Bind(4, match.id).Bind(5, match.started).BindSeed(6, match.seed);
    if (replay) s.Bind(7, std::string_view(*replay));
    if (!s.Run()) return Fail("cannot update the match", s.result());
    held = sqlite3_changes(db) == 1;
    return true;
}

bool MatchStore::RecordSubmission(MatchRecord& match, SubmissionRecord& submission, const std::string* replay) {
    if (!OpenForWriting()) return false;
    if (!Exec("BEGIN IMMEDIATE")) return false;
    MatchRecord written = match;
    if (submission.succeeded) {
        written.state = SubmissionState::Submitted;
        written.score = submission.scoreText;
        written.finished = submission.time;
    } else if (written.state != SubmissionState::Submitted) {
        written.state = SubmissionState::Failed;
    }
    // The match's new state goes where the file holds this match. A record
    // written to a file that has since been set aside (it stopped being a
    // database) is not in this one: the match is written again, then updated.
    bool held = false;
    bool ok = written.id == 0 || UpdateHeldMatch(written, replay, held);
    if (ok && !held) {
        Statement s(db, "INSERT INTO matches (seed, board, started, player) VALUES (?1, ?2, ?3, ?4)");
        s.BindSeed(1, written.seed).Bind(2, written.board).Bind(3, written.started).Bind(4, written.player);
        ok = s.Run() || Fail("cannot write the match", s.result());
        if (ok) written.id = sqlite3_last_insert_rowid(db);
        ok = ok && UpdateHeldMatch(written, replay, held);
    }
    if (ok) {
        Statement s(db, "INSERT INTO submissions (match_id, score_text, time, outcome, reason) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)");
        s.Bind(1, written.id).Bind(2, submission.scoreText).Bind(3, submission.time);
        s.Bind(4, std::string_view(submission.succeeded ? "submitted" : "failed")).Bind(5, submission.reason);
        ok = s.Run() || Fail("cannot write the submission", s.result());
        if (ok) submission.id = sqlite3_last_insert_rowid(db);
    }
    if (ok) ok = Exec("COMMIT");
    if (!ok) {
        if (db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    submission.matchId = written.id;
    match = written;
    return Written();
}

bool MatchStore::SetReplay(int64_t matchId, const std::string& replay) {
    if (!OpenForWriting()) return false;
    Statement s(db, "UPDATE matches SET replay = ?1 WHERE id = ?2");
    s.Bind(1, replay).Bind(2, matchId);
    return s.Run() ? Written() : Fail("cannot write the replay", s.result());
}

std::optional<std::string> MatchStore::Replay(int64_t matchId) {
    if (!Open()) return std::nullopt;
    Statement s(db, "SELECT replay FROM matches WHERE id = ?1");
    s.Bind(1, matchId);
    if (s.Step()) return s.Text(0);
    if (s.result() != SQLITE_DONE) Fail("cannot read the replay", s.result());
    return std::nullopt;
}

std::optional<MatchRecord> MatchStore::FindMatch(int64_t matchId) {
    if (!Open()) return std::nullopt;
    Statement s(db, kFindMatch);
    s.Bind(1, matchId);
    if (s.Step()) return ReadMatch(s);
    if (s.result() != SQLITE_DONE) Fail("cannot read the match", s.result());
    return std::nullopt;
}

std::vector<MatchRecord> MatchStore::RecentMatches(int limit) {
    std::vector<MatchRecord> matches;
    if (!Open()) return matches;
    Statement s(db, kRecentMatches);
    s.Bind(1, static_cast<int64_t>(limit));
    while (s.Step()) matches.push_back(ReadMatch(s));
    if (s.result() != SQLITE_DONE) Fail("cannot read the match history", s.result());
    return matches;
}

std::vector<SubmissionRecord> MatchStore::Submissions(int64_t matchId) {
    std::vector<SubmissionRecord> out;
    if (!Open()) return out;
    Statement s(db, "SELECT id, match_id, score_text, time, outcome, reason FROM submissions "
                    "WHERE match_id = ?1 ORDER BY id");
    s.Bind(1, matchId);
    while (s.Step()) {
        SubmissionRecord r;
        r.id = s.Int(0);
        r.matchId = s.Int(1);
        r.scoreText = s.Text(2);
        r.time = s.Text(3);
        r.succeeded = s.Text(4) == "submitted";
        r.reason = s.Text(5);
        out.push_back(std::move(r));
    }
    if (s.result() != SQLITE_DONE) Fail("cannot read the submissions", s.result());
    return out;
}

std::optional<StoredPlayer> MatchStore::LoadPlayer() {
    if (!Open()) return std::nullopt;
    Statement s(db, "SELECT id, name, music_volume, sfx_volume FROM player WHERE id = 1");
    if (s.Step()) {
        StoredPlayer player;
        player.id = s.Int(0);
        player.name = s.Text(1);
        player.musicVolume = static_cast<float>(s.Real(2));
        player.sfxVolume = static_cast<float>(s.Real(3));
        return player;
    }
    if (s.result() != SQLITE_DONE) Fail("cannot read the player", s.result());
    return std::nullopt;
}

bool MatchStore::SavePlayer(const StoredPlayer& player) {
    if (!OpenForWriting()) return false;
    Statement s(db, "INSERT INTO player (id, name, music_volume, sfx_volume) VALUES (1, ?1, ?2, ?3) "
                    "ON CONFLICT(id) DO UPDATE SET name = excluded.name, music_volume = excluded.music_volume, "
                    "sfx_volume = excluded.sfx_volume");
    s.Bind(1, player.name).Bind(2, static_cast<double>(player.musicVolume)).Bind(3, static_cast<double>(player.sfxVolume));
    return s.Run() ? Written() : Fail("cannot write the player", s.result());
}

}  // namespace pegfall
