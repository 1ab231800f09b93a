/*
 * Stores the player's identity and the submissions in two SQLite tables, both keyed by server. The
 * constructor either leaves a usable database or sets `db` to null, and the public reads and
 * writes then return nothing or false. A submission enters as 'waiting', stays so through noted
 * failures, and leaves that state when marked sent or refused; the server's verdict is kept in
 * separate columns. Reads of submissions share one query builder, and each statement lives only
 * within its call, so none is open when the destructor closes the database.
 */
#include "game/tournament/OnlineOutbox.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/Log.h"

namespace pegfall {

namespace {

// A prepared statement, finalised when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves the pointer null, which ok() reports. SQLite answers a bind on a
    // null statement with an error code and ignores finalising one, so callers may bind first and
    // check ok() after.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~Statement() { sqlite3_finalize(statement); }
    // A copy would finalise the same SQLite handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return statement != nullptr; }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go away before the
        // step. Parameters count from 1, while result columns count from 0.
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(statement, index, value);
        return *this;
    }
    // An empty optional is stored as NULL, which keeps "no score" apart from a score of 0.
    Statement& Bind(int index, std::optional<int> value) {
        if (value) sqlite3_bind_int64(statement, index, *value);
        else sqlite3_bind_null(statement, index);
        return *this;
    }
    int Step() { return sqlite3_step(statement); }
    std::string Text(int column) const {
        // The text is fetched before its length, because that call may convert the value and the
        // byte count must be of the converted form. A NULL column gives a null pointer and becomes
        // an empty string.
        const unsigned char* text = sqlite3_column_text(statement, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column)) : "";
    }
    int64_t Int(int column) const { return sqlite3_column_int64(statement, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* statement = nullptr;
};

// Select reads these by position, 0 for match_id to 9 for verified_score, so a change of order
// here must be made there too.
constexpr const char* kColumns =
    "match_id, pool, seed, score, replay, state, attempts, last_error, server_state, verified_score";

}  // namespace

OnlineOutbox::OnlineOutbox(std::filesystem::path file) {
    if (file.empty()) {
        lastError = "there is no data folder";
        return;
    }
    // Asked before opening, because opening creates the file; only a new file has its permissions
    // set below.
    const bool existed = std::filesystem::exists(file);
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the message and must
        // still be closed, so the text is copied first; a null handle means there was no memory
        // for one.
        lastError = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        eng::Log::Error("The online records {0} cannot be opened: {1}", file.string(), lastError);
        return;
    }
    // The file holds the player's tokens: its owner alone may read it.
    std::error_code ignored;
    if (!existed)
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ignored);
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    // The chain stops at the first failure, so `lastError` describes the statement that failed.
    // The outbox key pairs server with match id, so two servers may deal the same id.
    if (!Exec("PRAGMA journal_mode = TRUNCATE") ||
        !Exec("CREATE TABLE IF NOT EXISTS identity (server TEXT PRIMARY KEY, player INTEGER NOT NULL, "
              "name TEXT NOT NULL, token TEXT NOT NULL)") ||
        !Exec("CREATE TABLE IF NOT EXISTS outbox (server TEXT NOT NULL, match_id INTEGER NOT NULL, "
              "pool INTEGER NOT NULL, seed TEXT NOT NULL, score TEXT NOT NULL, replay TEXT NOT NULL, "
              "state TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT NOT NULL DEFAULT '', "
              "server_state TEXT NOT NULL DEFAULT '', verified_score INTEGER, PRIMARY KEY (server, match_id))")) {
        eng::Log::Error("The online records {0} cannot be used: {1}", file.string(), lastError);
        sqlite3_close(db);
        db = nullptr;
    }
}

OnlineOutbox::~OnlineOutbox() { sqlite3_close(db); }

bool OnlineOutbox::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    // SQLite allocated the message, so it is copied here and then released with sqlite3_free.
    lastError = error ? error : "unknown error";
    sqlite3_free(error);
    return false;
}

std::optional<OnlineIdentity> OnlineOutbox::Identity(const std::string& server) {
    if (!db) return std::nullopt;
    Statement s(db, "SELECT player, name, token FROM identity WHERE server = ?");
    if (!s.ok()) return std::nullopt;
    s.Bind(1, server);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return OnlineIdentity{s.Int(0), s.Text(1), s.Text(2)};
}

bool OnlineOutbox::SaveIdentity(const std::string& server, const OnlineIdentity& identity) {
    if (!db) return false;
    // The server is the primary key, so saving again replaces the old player and token instead of
    // adding a row.
    Statement s(db, "INSERT OR REPLACE INTO identity (server, player, name, token) VALUES (?, ?, ?, ?)");
    if (!s.ok()) return false;
    s.Bind(1, server).Bind(2, identity.player).Bind(3, identity.name).Bind(4, identity.token);
    if (s.Step() == SQLITE_DONE) return true;
    lastError = sqlite3_errmsg(db);
    return false;
}

// A match already queued hits the key, the insert is ignored, and the step still reports done.
// Adding match 7 with score 100 and then 200 returns true twice and keeps 100. The state is
// written as 'waiting' whatever the entry says, and its attempts and errors are not stored.
bool OnlineOutbox::Add(const std::string& server, const OutboxEntry& e) {
    if (!db) return false;
    Statement s(db,
                "INSERT OR IGNORE INTO outbox (server, match_id, pool, seed, score, replay, state) "
                "VALUES (?, ?, ?, ?, ?, ?, 'waiting')");
    if (!s.ok()) return false;
    s.Bind(1, server).Bind(2, e.match).Bind(3, e.pool).Bind(4, e.seed).Bind(5, e.score).Bind(6, e.replay);
    if (s.Step() == SQLITE_DONE) return true;
    lastError = sqlite3_errmsg(db);
    return false;
}

// `where` becomes part of the SQL text, so it must be a fixed clause from this class; outside
// values go in as ?1 and ?2. Each clause has to mention ?2, as it is bound every time.
std::vector<OutboxEntry> OnlineOutbox::Select(const char* where, const std::string& server, int64_t value) {
    std::vector<OutboxEntry> out;
    if (!db) return out;
    const std::string sql = std::string("SELECT ") + kColumns + " FROM outbox WHERE server = ?1 " + where;
    Statement s(db, sql.c_str());
    if (!s.ok()) return out;
    s.Bind(1, server).Bind(2, value);
    while (s.Step() == SQLITE_ROW) {
        OutboxEntry e;
        e.match = s.Int(0);
        e.pool = s.Int(1);
        e.seed = s.Text(2);
        e.score = s.Text(3);
        e.replay = s.Text(4);
        e.state = s.Text(5);
        e.attempts = static_cast<int>(s.Int(6));
        e.lastError = s.Text(7);
        e.serverState = s.Text(8);
        if (!s.IsNull(9)) e.verifiedScore = static_cast<int>(s.Int(9));
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<OutboxEntry> OnlineOutbox::Waiting(const std::string& server) {
    // `?2 = ?2` is always true for the 0 passed and only gives the bound value a place. Rowid
    // follows the order of insertion and updates leave it alone, so a failed send keeps its place
    // in the queue.
    return Select("AND state = 'waiting' AND ?2 = ?2 ORDER BY rowid", server, 0);
}

std::vector<OutboxEntry> OnlineOutbox::All(const std::string& server, int limit) {
    return Select("AND ?2 = ?2 ORDER BY rowid DESC LIMIT ?2", server, limit);
}

std::optional<OutboxEntry> OnlineOutbox::Find(const std::string& server, int64_t match) {
    std::vector<OutboxEntry> found = Select("AND match_id = ?2", server, match);
    if (found.empty()) return std::nullopt;
    return found.front();
}

// True means the update ran, not that a row matched: an unknown match id also ends in SQLITE_DONE.
// The same holds for the three updates below.
bool OnlineOutbox::MarkSent(const std::string& server, int64_t match, const std::string& serverState) {
    if (!db) return false;
    Statement s(db, "UPDATE outbox SET state = 'sent', server_state = ?3, last_error = '' WHERE server = ?1 AND match_id = ?2");
    s.Bind(1, server).Bind(2, match).Bind(3, serverState);
    return s.ok() && s.Step() == SQLITE_DONE;
}

bool OnlineOutbox::MarkRefused(const std::string& server, int64_t match, const std::string& reason) {
    if (!db) return false;
    Statement s(db,
                "UPDATE outbox SET state = 'refused', server_state = 'rejected', last_error = ?3 "
                "WHERE server = ?1 AND match_id = ?2");
    s.Bind(1, server).Bind(2, match).Bind(3, reason);
    return s.ok() && s.Step() == SQLITE_DONE;
}

// The state is left alone, so the submission is still returned by Waiting and can be sent again.
bool OnlineOutbox::NoteFailure(const std::string& server, int64_t match, const std::string& error) {
    if (!db) return false;
    Statement s(db, "UPDATE outbox SET attempts = attempts + 1, last_error = ?3 WHERE server = ?1 AND match_id = ?2");
    s.Bind(1, server).Bind(2, match).Bind(3, error);
    return s.ok() && s.Step() == SQLITE_DONE;
}

// Changes only the verdict columns, never `state`. An empty score writes NULL over any earlier
// one.
bool OnlineOutbox::SetServerState(const std::string& server, int64_t match, const std::string& state,
                                  std::optional<int> verifiedScore, const std::string& reason) {
    if (!db) return false;
    Statement s(db,
                "UPDATE outbox SET server_state = ?3, verified_score = ?4, last_error = ?5 "
                "WHERE server = ?1 AND match_id = ?2");
    s.Bind(1, server).Bind(2, match).Bind(3, state).Bind(4, verifiedScore).Bind(5, reason);
    return s.ok() && s.Step() == SQLITE_DONE;
}

}  // namespace pegfall
