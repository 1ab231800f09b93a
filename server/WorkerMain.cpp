// pegfall-verify-worker: claims pending submissions from the records, plays
// each replay again with the game's headless code and records the verdict.
// Stateless: run as many as needed, on as many machines, against one
// database. A claim carries a lease; a worker that dies or stalls past it
// loses the claim, and the next worker to look takes the submission again.
// Only the holder of the current lease can record a verdict, and only once,
// so every submission ends verified or rejected exactly once.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include <pqxx/pqxx>

#include "engine/core/Log.h"
#include "server/Options.h"
#include "server/Tokens.h"
#include "server/Verifier.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
extern "C" void OnStop(int) { stopping = 1; }

constexpr const char* kUsage =
    "usage: pegfall-verify-worker --db CONNINFO [--lease 30] [--max-attempts 5] [--review-candidates 6]\n"
    "                             [--idle-exit 0] [--hold-after-claim 0]\n";

struct Job {
    int64_t match = 0;
    uint64_t seed = 0;
    int claimed = 0;
    std::string replay;
};

struct WorkerDef {
    double leaseSeconds = 30.0;
    int maxAttempts = 5;
    int reviewCandidates = 6;
    double holdAfterClaim = 0.0;
};

// Closes submissions whose verification has failed too often (a replay that
// brings every worker down), then claims the oldest free one.
std::optional<Job> Claim(pqxx::connection& db, const std::string& owner, const WorkerDef& def) {
    pqxx::work tx(db);
    tx.exec_params(
        "UPDATE submissions SET state = 'rejected', finished = now(), lease_owner = NULL, lease_until = NULL, "
        "reason = 'its verification did not finish after ' || attempts || ' attempts' "
        "WHERE state = 'pending' AND attempts >= $1 AND lease_until < now()",
        def.maxAttempts);
    const pqxx::result row = tx.exec_params(
        "UPDATE submissions s SET lease_owner = $1, lease_until = now() + make_interval(secs => $2), "
        "attempts = attempts + 1 "
        "FROM matches m JOIN pools p ON p.id = m.pool_id "
        "WHERE m.id = s.match_id AND s.match_id = (SELECT match_id FROM submissions WHERE state = 'pending' "
        "AND (lease_until IS NULL OR lease_until < now()) ORDER BY received LIMIT 1 FOR UPDATE SKIP LOCKED) "
        "RETURNING s.match_id, p.seed, s.claimed_score, s.replay",
        owner, def.leaseSeconds);
    tx.commit();
    if (row.empty()) return std::nullopt;
    Job job;
    job.match = row[0][0].as<int64_t>();
    job.seed = static_cast<uint64_t>(row[0][1].as<int64_t>());
    job.claimed = row[0][2].as<int>();
    job.replay = row[0][3].as<std::string>();
    return job;
}

// The strong bot's score on the seed, worked out once and kept.
int Benchmark(pqxx::connection& db, uint64_t seed, int candidates) {
    const int64_t stored = static_cast<int64_t>(seed);
    {
        pqxx::nontransaction read(db);
        const pqxx::result row = read.exec_params("SELECT bot_score FROM seed_benchmarks WHERE seed = $1", stored);
        if (!row.empty()) return row[0][0].as<int>();
    }
    const int score = pegserver::StrongBotScore(seed, candidates);
    pqxx::nontransaction write(db);
    write.exec_params("INSERT INTO seed_benchmarks (seed, bot_score) VALUES ($1, $2) ON CONFLICT DO NOTHING", stored,
                      score);
    return score;
}

// Records the verdict while the lease is still this worker's; false when it
// was lost (another worker has the submission now).
bool Finish(pqxx::connection& db, const Job& job, const std::string& owner, const pegserver::Verdict& verdict,
            bool review) {
    pqxx::work tx(db);
    const pqxx::result done = tx.exec_params(
        "UPDATE submissions SET state = $3, verified_score = $4, reason = $5, review = $6, finished = now(), "
        "lease_owner = NULL, lease_until = NULL "
        "WHERE match_id = $1 AND lease_owner = $2 AND state = 'pending' RETURNING match_id",
        job.match, owner, verdict.verified ? "verified" : "rejected",
        verdict.verified ? std::optional<int>(verdict.score) : std::nullopt,
        verdict.verified ? std::optional<std::string>() : std::optional<std::string>(verdict.reason), review);
    tx.commit();
    return !done.empty();
}

}  // namespace

int main(int argc, char** argv) {
    WorkerDef def;
    double idleExit = 0.0;
    std::string conninfo;
    try {
        const pegserver::Options options(argc, argv,
                                         {{"db", ""},
                                          {"lease", "30"},
                                          {"max-attempts", "5"},
                                          {"review-candidates", "6"},
                                          {"idle-exit", "0"},
                                          {"hold-after-claim", "0"}});
        conninfo = options.Text("db");
        if (conninfo.empty()) throw std::invalid_argument("--db (or PEGFALL_DB) names the database");
        def.leaseSeconds = options.Number("lease", 1.0, 3600.0);
        def.maxAttempts = options.Whole("max-attempts", 1, 100);
        def.reviewCandidates = options.Whole("review-candidates", 0, 64);
        def.holdAfterClaim = options.Number("hold-after-claim", 0.0, 3600.0);
        idleExit = options.Number("idle-exit", 0.0, 86400.0);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "pegfall-verify-worker: %s\n%s", error.what(), kUsage);
        return 2;
    }
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
    // The game's own log lines of each re-simulation are not the worker's.
    eng::Log::SetStderrEnabled(false);

    const std::string worker = "worker-" + std::to_string(getpid()) + "-" + std::to_string(pegserver::RandomU64() % 100000);
    std::printf("pegfall-verify-worker %s started\n", worker.c_str());
    std::fflush(stdout);
    std::unique_ptr<pqxx::connection> db;
    auto idleSince = std::chrono::steady_clock::now();
    int verified = 0;
    int rejected = 0;
    while (!stopping) {
        try {
            if (!db || !db->is_open()) db = std::make_unique<pqxx::connection>(conninfo);
            // Each claim has an owner of its own, so a late verdict from a
            // lost lease never lands on a later claim of the same worker.
            const std::string owner = worker + "-" + std::to_string(pegserver::RandomU64());
            std::optional<Job> job = Claim(*db, owner, def);
            if (!job) {
                const double idle =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - idleSince).count();
                if (idleExit > 0.0 && idle >= idleExit) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (def.holdAfterClaim > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(def.holdAfterClaim));
            const pegserver::Verdict verdict = pegserver::VerifySubmission(job->replay, job->seed, job->claimed);
            bool review = false;
            if (verdict.verified && def.reviewCandidates > 0)
                review = verdict.score > Benchmark(*db, job->seed, def.reviewCandidates);
            if (Finish(*db, *job, owner, verdict, review)) {
                ++(verdict.verified ? verified : rejected);
                std::printf("match %lld %s%s%s\n", static_cast<long long>(job->match),
                            verdict.verified ? "verified, score " : "rejected: ",
                            verdict.verified ? std::to_string(verdict.score).c_str() : verdict.reason.c_str(),
                            review ? " (flagged for review)" : "");
            } else {
                std::printf("match %lld: the lease ran out before the verdict; another worker has it\n",
                            static_cast<long long>(job->match));
            }
            std::fflush(stdout);
            idleSince = std::chrono::steady_clock::now();
        } catch (const pqxx::broken_connection& error) {
            // The database went away: try again shortly with a new connection.
            db.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pegfall-verify-worker: %s\n", error.what());
            db.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    std::printf("pegfall-verify-worker %s stopped: %d verified, %d rejected\n", worker.c_str(), verified, rejected);
    return 0;
}
