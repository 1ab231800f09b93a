/*
 * Holds the schema as an ordered list of SQL texts and brings a database up to the length of that
 * list. Migrate first makes sure the table schema_migrations exists, then walks the versions from
 * 1 upwards and runs those that have no row there. A step's SQL and its row commit together, so a
 * step that throws leaves neither behind. SchemaVersion and Migrate read the same list, so a text
 * added at its end is all that a new version needs.
 */
#include "server/Schema.h"

#include <string>
#include <vector>

namespace pegserver {

namespace {

// A fixed key for the advisory lock that serialises migrations.
constexpr long long kMigrationLock = 0x7065676661'6c6cLL;

// One step per schema version; a released step is never edited, only followed.
const std::vector<std::string>& Steps() {
    // The position is the version: the first text is version 1. A text put anywhere but at the end
    // would shift the later numbers, and databases that already have those rows would skip it.
    static const std::vector<std::string> steps = {
        // 1: players, pools of one seed, matches dealt from them, submissions
        // with their verification state and lease, the strong bot's score per
        // seed.
        R"sql(
CREATE TABLE players (
    id          bigserial PRIMARY KEY,
    name        text NOT NULL,
    token_hash  text NOT NULL UNIQUE,
    created     timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE pools (
    id       bigserial PRIMARY KEY,
    seed     bigint NOT NULL,
    size     integer NOT NULL CHECK (size > 0),
    dealt    integer NOT NULL DEFAULT 0,
    created  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX pools_open ON pools (id) WHERE dealt < size;
CREATE TABLE matches (
    id         bigserial PRIMARY KEY,
    pool_id    bigint NOT NULL REFERENCES pools (id),
    player_id  bigint NOT NULL REFERENCES players (id),
    started    timestamptz NOT NULL DEFAULT now(),
    UNIQUE (pool_id, player_id)
);
CREATE INDEX matches_player ON matches (player_id, id);
CREATE TABLE submissions (
    match_id        bigint PRIMARY KEY REFERENCES matches (id),
    body_hash       text NOT NULL,
    claimed_score   integer NOT NULL,
    replay          text NOT NULL,
    inputs_hash     text NOT NULL,
    received        timestamptz NOT NULL DEFAULT now(),
    state           text NOT NULL CHECK (state IN ('pending', 'verified', 'rejected')),
    verified_score  integer,
    reason          text,
    lease_owner     text,
    lease_until     timestamptz,
    attempts        integer NOT NULL DEFAULT 0,
    finished        timestamptz,
    review          boolean NOT NULL DEFAULT false,
    frames          integer NOT NULL,
    game_seconds    double precision NOT NULL,
    real_seconds    double precision NOT NULL,
    touches         integer NOT NULL,
    min_touch_gap   double precision,
    mean_touch_gap  double precision
);
CREATE INDEX submissions_queue ON submissions (received) WHERE state = 'pending';
CREATE INDEX submissions_inputs ON submissions (inputs_hash);
CREATE TABLE seed_benchmarks (
    seed       bigint PRIMARY KEY,
    bot_score  integer NOT NULL,
    computed   timestamptz NOT NULL DEFAULT now()
);
)sql",
        // 2: the day's leaderboard picks its matches by the time of the deal.
        R"sql(
CREATE INDEX matches_started ON matches (started);
)sql",
    };
    return steps;
}

}  // namespace

int SchemaVersion() { return static_cast<int>(Steps().size()); }

// A failed step ends the call with its exception; the versions before it stay committed, and the
// next call goes on from there.
int Migrate(pqxx::connection& connection) {
    {
        // A pqxx connection runs one transaction at a time, so the block ends this one before the
        // loop opens its own.
        pqxx::work tx(connection);
        tx.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, "
                "applied timestamptz NOT NULL DEFAULT now())");
        tx.commit();
    }
    int reached = 0;
    for (int version = 1; version <= SchemaVersion(); ++version) {
        pqxx::work tx(connection);
        // Taken before the look at the table: a second server waits here until the first commits,
        // and then finds the row. PostgreSQL drops this lock when the transaction ends.
        tx.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        const pqxx::result done = tx.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", version);
        if (done.empty()) {
            // A step may hold several statements, which exec without parameters accepts.
            tx.exec(Steps()[static_cast<size_t>(version - 1)]);
            tx.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", version);
        }
        tx.commit();
        reached = version;
    }
    return reached;
}

}  // namespace pegserver
