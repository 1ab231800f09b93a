/*
 * Serves matches over HTTP from a PostgreSQL database: a player registers, is dealt a match in a
 * seeded pool, submits one replay for it and reads the results. Route gives each request a leased
 * connection and one transaction, which commits when the handler returns and rolls back when it
 * throws. The handlers share their state through the database alone, where row locks put rival
 * requests in order. Submissions are stored here as pending or rejected, while verified scores are
 * only read.
 */
#include "server/Api.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <regex>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "server/DbPool.h"
#include "server/Intake.h"
#include "server/Tokens.h"

namespace pegserver {

namespace {

using nlohmann::json;

// Counted in code points, not bytes.
constexpr int kMaxNameLength = 24;
constexpr int kMaxBoardRows = 100;

// A refusal carried out of a handler as its answer.
struct Refusal {
    int status = 400;
    std::string reason;
};

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The column is signed, but the seed is 64 plain bits, so the cast shows a stored -1 as
// ffffffffffffffff. It travels as text because many JSON readers lose precision in numbers above
// 2^53. The buffer holds 16 digits and the terminator.
std::string SeedText(int64_t stored) {
    char text[17] = {};
    std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<uint64_t>(stored));
    return text;
}

json ParseBody(const httplib::Request& req) {
    // The false turns off exceptions, so malformed text comes back as a discarded value and is
    // answered with a 400 instead of Route's 500.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw Refusal{400, "the body is not a JSON object"};
    return body;
}

// A path id: 1 to 18 digits.
int64_t PathId(const httplib::Request& req) {
    const std::string text = req.matches[1];
    // Eighteen digits always fit an int64_t, so stoll cannot overflow here. The routes' patterns
    // let only digits through.
    if (text.empty() || text.size() > 18) throw Refusal{404, "no such record"};
    return std::stoll(text);
}

// The trimmed name, or a refusal: 1 to 24 characters, valid UTF-8, no
// control characters.
std::string CheckName(const json& body) {
    if (!body.contains("name") || !body["name"].is_string()) throw Refusal{400, "a player needs a name"};
    std::string name = body["name"].get<std::string>();
    // Only spaces and tabs are trimmed. For "  Al " begin is 2 and end is 3, so two characters are
    // kept; a blank name finds no begin and becomes empty.
    const size_t begin = name.find_first_not_of(" \t");
    const size_t end = name.find_last_not_of(" \t");
    name = begin == std::string::npos ? std::string() : name.substr(begin, end - begin + 1);
    if (name.empty()) throw Refusal{400, "a player needs a name"};
    int points = 0;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20u || c == 0x7Fu) throw Refusal{400, "a name cannot hold control characters"};
        // The lead byte's high bits give the sequence length: 0xC3 shifted right by 5 is 6, so two
        // bytes. A stray continuation byte such as 0x80 matches no form and gets 0.
        const size_t length = c < 0x80u ? 1 : (c >> 5) == 0x6u ? 2 : (c >> 4) == 0xEu ? 3 : (c >> 3) == 0x1Eu ? 4 : 0;
        // The length is checked against the end first, so that the loop below cannot read past the
        // name.
        if (length == 0 || i + length > name.size()) throw Refusal{400, "a name must be UTF-8 text"};
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0u) != 0x80u)
                throw Refusal{400, "a name must be UTF-8 text"};
        i += length;
        ++points;
    }
    if (points > kMaxNameLength) throw Refusal{400, "a name has at most 24 characters"};
    return name;
}

// The player the request's token belongs to.
int64_t Authenticate(pqxx::work& tx, const httplib::Request& req) {
    const std::optional<std::string> token = BearerToken(req.get_header_value("Authorization"));
    if (!token) throw Refusal{401, "the request carries no valid player token"};
    // The table holds only hashes, so the presented token is hashed before the lookup.
    const pqxx::result row = tx.exec_params("SELECT id FROM players WHERE token_hash = $1", Sha256Hex(*token));
    if (row.empty()) throw Refusal{401, "the player token is not known"};
    return row[0][0].as<int64_t>();
}

json SubmissionState(const pqxx::row& row) {
    json out;
    out["match"] = row["match_id"].as<int64_t>();
    out["state"] = row["state"].as<std::string>();
    out["claimedScore"] = row["claimed_score"].as<int>();
    // Columns that are null are left out of the answer, so a client has to treat "score" and
    // "reason" as optional.
    if (!row["verified_score"].is_null()) out["score"] = row["verified_score"].as<int>();
    if (!row["reason"].is_null()) out["reason"] = row["reason"].as<std::string>();
    out["review"] = row["review"].as<bool>();
    return out;
}

// Runs a handler in one transaction, turning refusals and a lost database
// into answers. The request line is logged; its headers (the token) never.
template <typename Handler>
httplib::Server::Handler Route(DbPool& db, Handler handler) {
    return [&db, handler](const httplib::Request& req, httplib::Response& res) {
        try {
            // The lease sits outside the inner try so that the catch below can still reach it. By
            // then the transaction has been destroyed, and the connection can be discarded.
            DbPool::Lease connection = db.Acquire();
            try {
                pqxx::work tx(*connection);
                handler(req, res, tx);
                // The handler has already filled in its answer. If the commit throws, the catches
                // below overwrite it, so a client is not told of a success that was not stored. A
                // thrown Refusal skips this line, and whatever the handler wrote is rolled back.
                tx.commit();
            } catch (const pqxx::broken_connection&) {
                connection.Discard();
                throw;
            }
        } catch (const Refusal& refusal) {
            Reply(res, refusal.status, {{"error", refusal.reason}});
        } catch (const pqxx::broken_connection&) {
            Reply(res, 503, {{"error", "the records are unavailable; try again"}});
        } catch (const pqxx::serialization_failure&) {
            Reply(res, 503, {{"error", "the records are busy; try again"}});
        } catch (const std::exception& error) {
            // This catch has to stay last, as the libpqxx exceptions above derive from
            // std::exception. The detail goes to stderr, and the client gets a fixed sentence.
            std::fprintf(stderr, "pegfall-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                         error.what());
            Reply(res, 500, {{"error", "the server failed to handle the request"}});
        }
    };
}

void Register(const httplib::Request& req, httplib::Response& res, pqxx::work& tx) {
    const std::string name = CheckName(ParseBody(req));
    const std::string token = NewToken();
    const pqxx::result row =
        tx.exec_params("INSERT INTO players (name, token_hash) VALUES ($1, $2) RETURNING id", name, Sha256Hex(token));
    // The one time the token is sent: only its hash is stored, so it cannot be looked up again.
    Reply(res, 201, {{"player", row[0][0].as<int64_t>()}, {"name", name}, {"token", token}});
}

void Deal(const httplib::Request& req, httplib::Response& res, pqxx::work& tx, const ApiDef& def) {
    const int64_t player = Authenticate(tx, req);
    // The oldest pool with a free place that this player has not played yet.
    pqxx::result pool = tx.exec_params(
        "SELECT id, seed, size FROM pools p WHERE dealt < size AND NOT EXISTS "
        "(SELECT 1 FROM matches m WHERE m.pool_id = p.id AND m.player_id = $1) "
        "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED",
        player);
    // Empty when no pool has a free place for this player, but also when the fitting ones are
    // locked by other deals, since SKIP LOCKED passes over them. Simultaneous deals may therefore
    // open several pools instead of waiting for each other.
    if (pool.empty())
        pool = tx.exec_params("INSERT INTO pools (seed, size) VALUES ($1, $2) RETURNING id, seed, size",
                              static_cast<int64_t>(RandomU64()), def.poolSize);
    const int64_t poolId = pool[0]["id"].as<int64_t>();
    // The pool row is either locked by the query above or new in this transaction, so no other
    // deal changes the count in between. With a size of 2, the second deal brings dealt to 2 and
    // the pool is no longer picked.
    tx.exec_params("UPDATE pools SET dealt = dealt + 1 WHERE id = $1", poolId);
    const pqxx::result match = tx.exec_params(
        "INSERT INTO matches (pool_id, player_id) VALUES ($1, $2) RETURNING id", poolId, player);
    // Each match of a pool carries the pool's seed, so its players are dealt the same one. The
    // size comes from the row, so an older pool keeps the size it was opened with.
    Reply(res, 201,
          {{"match", match[0][0].as<int64_t>()},
           {"pool", poolId},
           {"seed", SeedText(pool[0]["seed"].as<int64_t>())},
           {"poolSize", pool[0]["size"].as<int>()}});
}

// Records a refusal that ends the match for good (it was played or sent
// dishonestly), and answers with it.
void RecordRejection(pqxx::work& tx, httplib::Response& res, int64_t matchId, const std::string& bodyHash,
                     int claimed, const std::string& replay, const ReplayFacts& facts, double realSeconds,
                     const std::string& reason) {
    // The caller must return normally after this, because a thrown Refusal would roll the row
    // back. Once committed the row closes the match: Submit answers the same body with the
    // rejected state and any other body with a 409.
    tx.exec_params(
        "INSERT INTO submissions (match_id, body_hash, claimed_score, replay, inputs_hash, state, reason, finished, "
        "frames, game_seconds, real_seconds, touches, min_touch_gap, mean_touch_gap) "
        "VALUES ($1, $2, $3, $4, $5, 'rejected', $6, now(), $7, $8, $9, $10, $11, $12)",
        matchId, bodyHash, claimed, replay, facts.inputsHash, reason, static_cast<int>(facts.replay.frames.size()),
        facts.gameSeconds, realSeconds, facts.timing.touches, facts.timing.minGap, facts.timing.meanGap);
    Reply(res, 422, {{"match", matchId}, {"state", "rejected"}, {"error", reason}});
}

// Checks ownership first, then a repeat, then the body's form, then the replay against the match.
// A fault in the form throws and leaves no row, so the match can still be submitted. A mismatch
// with the match is recorded as a rejection and is final. What passes is stored as pending.
void Submit(const httplib::Request& req, httplib::Response& res, pqxx::work& tx, const ApiDef& def) {
    const int64_t player = Authenticate(tx, req);
    const int64_t matchId = PathId(req);
    // The lock on the match makes two submissions of it take turns, so the second finds the first
    // one's row below. The age comes from the database's clock, and now() is the start of the
    // transaction, so waiting for the lock does not add to it.
    const pqxx::result match = tx.exec_params(
        "SELECT m.player_id, p.seed, extract(epoch FROM now() - m.started)::float8 AS age "
        "FROM matches m JOIN pools p ON p.id = m.pool_id WHERE m.id = $1 FOR UPDATE OF m",
        matchId);
    if (match.empty()) throw Refusal{404, "no such match"};
    if (match[0]["player_id"].as<int64_t>() != player)
        throw Refusal{403, "only the player who started a match may submit it"};

    // Taken over the raw bytes, so a client that lost the answer has to resend the body exactly;
    // the same JSON with its keys reordered gets a 409. The comparison comes before the time
    // checks, so a late resend still gets its stored state.
    const std::string bodyHash = Sha256Hex(req.body);
    const pqxx::result existing =
        tx.exec_params("SELECT * FROM submissions WHERE match_id = $1", matchId);
    if (!existing.empty()) {
        if (existing[0]["body_hash"].as<std::string>() != bodyHash)
            throw Refusal{409, "match " + std::to_string(matchId) + " was already submitted"};
        json state = SubmissionState(existing[0]);
        state["duplicate"] = true;
        Reply(res, 200, state);
        return;
    }

    const json body = ParseBody(req);
    std::optional<int> claimed;
    // A number is turned into text so that 770 and "770" pass through the same parser and limits.
    // 770.0 is not an integer to the JSON library and is refused.
    if (body.contains("score") && body["score"].is_number_integer())
        claimed = ParseClaimedScore(std::to_string(body["score"].get<long long>()));
    else if (body.contains("score") && body["score"].is_string())
        claimed = ParseClaimedScore(body["score"].get<std::string>());
    if (!claimed) throw Refusal{400, "the score must be a whole number from 0 to 100000000"};
    if (!body.contains("replay") || !body["replay"].is_string()) throw Refusal{400, "the submission has no replay"};
    const std::string replay = body["replay"].get<std::string>();
    std::string problem;
    std::optional<ReplayFacts> facts = ReadSubmittedReplay(replay, problem);
    if (!facts) throw Refusal{422, problem};

    const int64_t seed = match[0]["seed"].as<int64_t>();
    const double age = match[0]["age"].as<double>();
    // Both sides are the same 64 bits read as signed, so seeds of 2^63 and above compare correctly
    // too.
    if (static_cast<int64_t>(facts->replay.seed) != seed)
        return RecordRejection(tx, res, matchId, bodyHash, *claimed, replay, *facts, age,
                               "the replay is of seed " + SeedText(static_cast<int64_t>(facts->replay.seed)) +
                                   ", not of this match's seed " + SeedText(seed));
    // The time since the deal, plus the slack, has to cover the replay's play time scaled by the
    // pace. With a slack of 5 and a pace of 0.5, for example, 100 s of play needs an age of at
    // least 45 s.
    if (age + def.slackSeconds < facts->gameSeconds * def.pace) {
        char why[200];
        std::snprintf(why, sizeof why,
                      "submitted %.1f s after the match was dealt, but its replay holds %.1f s of play", age,
                      facts->gameSeconds);
        return RecordRejection(tx, res, matchId, bodyHash, *claimed, replay, *facts, age, why);
    }
    if (age > def.maxAgeSeconds)
        return RecordRejection(tx, res, matchId, bodyHash, *claimed, replay, *facts, age,
                               "submitted after the match had closed");
    // The copy is of the first submission of these inputs: later ones (copies
    // refused before this one) hold the same hash but are not the original.
    const pqxx::result copied = tx.exec_params(
        "SELECT match_id FROM submissions WHERE inputs_hash = $1 AND match_id <> $2 "
        "ORDER BY received, match_id LIMIT 1",
        facts->inputsHash, matchId);
    // The lookup also takes in rejected submissions and the same player's other matches, so a
    // replay counts for one match only, even when its first use was refused.
    if (!copied.empty())
        return RecordRejection(tx, res, matchId, bodyHash, *claimed, replay, *facts, age,
                               "the replay is the one submitted for match " + copied[0][0].as<std::string>());

    tx.exec_params(
        "INSERT INTO submissions (match_id, body_hash, claimed_score, replay, inputs_hash, state, frames, "
        "game_seconds, real_seconds, touches, min_touch_gap, mean_touch_gap) "
        "VALUES ($1, $2, $3, $4, $5, 'pending', $6, $7, $8, $9, $10, $11)",
        matchId, bodyHash, *claimed, replay, facts->inputsHash, static_cast<int>(facts->replay.frames.size()),
        facts->gameSeconds, age, facts->timing.touches, facts->timing.minGap, facts->timing.meanGap);
    // Answered with 202 because the score is still only a claim; the client asks MatchState for
    // the outcome.
    Reply(res, 202, {{"match", matchId}, {"state", "pending"}, {"claimedScore", *claimed}});
}

void MatchState(const httplib::Request& req, httplib::Response& res, pqxx::work& tx) {
    const int64_t player = Authenticate(tx, req);
    const int64_t matchId = PathId(req);
    const pqxx::result match = tx.exec_params(
        "SELECT m.player_id, m.pool_id, p.seed FROM matches m JOIN pools p ON p.id = m.pool_id WHERE m.id = $1",
        matchId);
    if (match.empty()) throw Refusal{404, "no such match"};
    if (match[0]["player_id"].as<int64_t>() != player) throw Refusal{403, "this match is another player's"};
    const pqxx::result row = tx.exec_params("SELECT * FROM submissions WHERE match_id = $1", matchId);
    // A match counts as open until a submission row exists, which includes one whose body was
    // refused for its form.
    json out = row.empty() ? json{{"match", matchId}, {"state", "open"}} : SubmissionState(row[0]);
    out["pool"] = match[0]["pool_id"].as<int64_t>();
    out["seed"] = SeedText(match[0]["seed"].as<int64_t>());
    Reply(res, 200, out);
}

// One results row: a verified score, or a pending claim marked pending. A
// rejected submission is never listed.
json ResultRow(const pqxx::row& row) {
    json out;
    out["player"] = row["player_id"].as<int64_t>();
    out["name"] = row["name"].as<std::string>();
    out["match"] = row["match_id"].as<int64_t>();
    out["state"] = row["state"].as<std::string>();
    // A verified row must have its verified score set: as<int>() throws on a null, and the whole
    // list would then be answered with a 500.
    out["score"] = row["state"].as<std::string>() == "verified" ? row["verified_score"].as<int>()
                                                                 : row["claimed_score"].as<int>();
    out["pending"] = row["state"].as<std::string>() == "pending";
    return out;
}

// Verified rows come first whatever their score, so a verified 500 stands above a pending 900.
// Equal scores go to the lower match id, which keeps the order stable between requests.
constexpr const char* kResultOrder =
    " ORDER BY (s.state = 'verified') DESC, COALESCE(s.verified_score, s.claimed_score) DESC, s.match_id";

void PoolResults(const httplib::Request& req, httplib::Response& res, pqxx::work& tx) {
    // Called only as a gate: any known player may read any pool, so the id is dropped.
    Authenticate(tx, req);
    const int64_t poolId = PathId(req);
    const pqxx::result pool = tx.exec_params("SELECT seed, size, dealt FROM pools WHERE id = $1", poolId);
    if (pool.empty()) throw Refusal{404, "no such pool"};
    const pqxx::result rows = tx.exec_params(
        std::string("SELECT s.match_id, s.state, s.claimed_score, s.verified_score, m.player_id, pl.name "
                    "FROM submissions s JOIN matches m ON m.id = s.match_id JOIN players pl ON pl.id = m.player_id "
                    "WHERE m.pool_id = $1 AND s.state <> 'rejected'") +
            kResultOrder,
        poolId);
    json results = json::array();
    for (const pqxx::row& row : rows) results.push_back(ResultRow(row));
    // "dealt" can exceed the number of results, since open matches and rejected submissions are
    // not listed.
    Reply(res, 200,
          {{"pool", poolId},
           {"seed", SeedText(pool[0]["seed"].as<int64_t>())},
           {"size", pool[0]["size"].as<int>()},
           {"dealt", pool[0]["dealt"].as<int>()},
           {"results", results}});
}

void Leaderboard(const httplib::Request& req, httplib::Response& res, pqxx::work& tx) {
    Authenticate(tx, req);
    std::string day = req.get_param_value("day");
    // Checks the form only: 2023-02-30 passes here and is caught by the cast below.
    static const std::regex dayForm("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    if (day.empty()) day = tx.exec("SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD')")[0][0].as<std::string>();
    else if (!std::regex_match(day, dayForm)) throw Refusal{400, "the day must be written YYYY-MM-DD"};
    int limit = 20;
    if (req.has_param("limit")) {
        const std::string text = req.get_param_value("limit");
        // Borrows the score parser for reading a whole number, then narrows the range, so 0 and
        // 101 are refused.
        const std::optional<int> value = ParseClaimedScore(text);
        if (!value || *value < 1 || *value > kMaxBoardRows) throw Refusal{400, "the limit must be from 1 to 100"};
        limit = *value;
    }
    pqxx::result rows;
    try {
        // A failed statement spoils the PostgreSQL transaction it runs in, so the trial cast gets
        // a savepoint of its own. Catching its error here gives a 400 instead of Route's 500.
        pqxx::subtransaction check(tx, "day");
        check.exec_params("SELECT $1::date", day);
        check.commit();
    } catch (const pqxx::data_exception&) {
        throw Refusal{400, "the day is not a date"};
    }
    // The day is a half-open UTC window on the match's start, not on its submission: a match dealt
    // at 23:59 and submitted after midnight belongs to the day it was dealt.
    rows = tx.exec_params(
        std::string("SELECT s.match_id, s.state, s.claimed_score, s.verified_score, m.player_id, pl.name "
                    "FROM submissions s JOIN matches m ON m.id = s.match_id JOIN players pl ON pl.id = m.player_id "
                    "WHERE s.state <> 'rejected' AND m.started >= ($1::date AT TIME ZONE 'UTC') "
                    "AND m.started < (($1::date + 1) AT TIME ZONE 'UTC')") +
            kResultOrder + " LIMIT $2",
        day, limit);
    json results = json::array();
    for (const pqxx::row& row : rows) results.push_back(ResultRow(row));
    Reply(res, 200, {{"day", day}, {"results", results}});
}

void Evidence(const httplib::Request& req, httplib::Response& res, pqxx::work& tx) {
    const int64_t player = Authenticate(tx, req);
    // The id in the path selects nothing; it only has to agree with the token's player.
    if (PathId(req) != player) throw Refusal{403, "a player's evidence is shown to that player only"};
    // Unlike the results lists, this one keeps rejected submissions, and it stops at the 200
    // highest match ids.
    const pqxx::result rows = tx.exec_params(
        "SELECT s.*, m.pool_id, m.started::text AS started FROM submissions s JOIN matches m ON m.id = s.match_id "
        "WHERE m.player_id = $1 ORDER BY s.match_id DESC LIMIT 200",
        player);
    json history = json::array();
    for (const pqxx::row& row : rows) {
        json item = SubmissionState(row);
        item["pool"] = row["pool_id"].as<int64_t>();
        item["started"] = row["started"].as<std::string>();
        item["frames"] = row["frames"].as<int>();
        item["gameSeconds"] = row["game_seconds"].as<double>();
        item["realSeconds"] = row["real_seconds"].as<double>();
        item["touches"] = row["touches"].as<int>();
        // A missing gap is left out rather than sent as 0, which would read as touches at the same
        // instant.
        if (!row["min_touch_gap"].is_null()) item["minTouchGap"] = row["min_touch_gap"].as<double>();
        if (!row["mean_touch_gap"].is_null()) item["meanTouchGap"] = row["mean_touch_gap"].as<double>();
        history.push_back(item);
    }
    Reply(res, 200, {{"player", player}, {"history", history}});
}

}  // namespace

// The handlers keep a copy of def but only a reference to db, so the pool has to outlive the
// server. In the patterns below the first group must be the id, because PathId reads matches[1].
void InstallApi(httplib::Server& server, DbPool& db, const ApiDef& def) {
    server.Post("/v1/players", Route(db, Register));
    server.Post("/v1/matches", Route(db, [def](const auto& req, auto& res, auto& tx) { Deal(req, res, tx, def); }));
    server.Post(R"(/v1/matches/(\d+)/submission)",
                Route(db, [def](const auto& req, auto& res, auto& tx) { Submit(req, res, tx, def); }));
    server.Get(R"(/v1/matches/(\d+))", Route(db, MatchState));
    server.Get(R"(/v1/pools/(\d+))", Route(db, PoolResults));
    server.Get("/v1/leaderboard", Route(db, Leaderboard));
    server.Get(R"(/v1/players/(\d+)/evidence)", Route(db, Evidence));
    // Goes through Route like the rest, so it needs a working connection and answers 503 when the
    // database is lost. An empty schema_migrations table gives a null maximum, which throws and
    // becomes a 500.
    server.Get("/v1/health", Route(db, [](const auto&, auto& res, auto& tx) {
                   const int version = tx.exec("SELECT max(version) FROM schema_migrations")[0][0].template as<int>();
                   Reply(res, 200, {{"ok", true}, {"schema", version}});
               }));
}

}  // namespace pegserver
