// pegfall-load-test: the tournament service under load, on loopback, bounded
// in count and time. Run by scripts/load-test, which starts the database and
// the server and hands their addresses in.
//
//  1. registers P players and deals each M matches (pools of the server's
//     size), and plays every match headless with the random bot in a style of
//     its player's own, so each submission is a real, verifiable replay;
//  2. sends every submission from C client threads at once, with no worker
//     running: submissions per second, p50 and p99 latency of one submission;
//  3. for 1, 2, 4 and 8 workers: puts every submission back in the queue,
//     starts that many pegfall-verify-worker processes and samples the queue
//     depth until it is empty: verifications per second and the depth over
//     the run.
//
// One "name: value unit" line per figure, then the depth samples.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "engine/core/Log.h"
#include "game/replay/AimBots.h"
#include "game/replay/MatchSession.h"
#include "game/replay/Simulation.h"
#include "server/Options.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One submission ready to send. The body is built before the timed phase, so playing and
// serialising a match do not count towards submission latency.
struct Prepared {
    std::string token;
    int64_t match = 0;
    std::string body;
};

// A whole match on the seed, played by the random bot in the player's style.
pegfall::MatchReplay Play(uint64_t seed, uint64_t style) {
    pegfall::MatchSessionDef def;
    def.seed = seed;
    def.cosmeticSeed = style;
    pegfall::MatchSession session(def);
    // Players in one pool share a seed, so the style is mixed in to give each its own bot seed.
    // The caller passes styles from 1, since 0 would cancel the product and leave the bare match
    // seed.
    session.Start(pegfall::MakeRandomBot(seed ^ (style * 0x9E3779B97F4A7C15ull)));
    float played = 0.0f;
    while (!session.Ended() && played < pegfall::kMaxMatchSeconds) {
        session.Frame(1.0f / 60.0f);
        played += 1.0f / 60.0f;
    }
    session.Frame(1.0f / 60.0f);
    return session.replay().value_or(pegfall::MatchReplay{});
}

// Nearest rank on a sorted copy, so the caller's order stays as it was. With 192 values and p =
// 0.99, 0.99 * 191 + 0.5 = 189.59 picks index 189; p = 0.50 picks 96. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

pid_t Spawn(const std::vector<std::string>& argv) {
    // The child must not print what this process has not yet written out.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // execv wants a null-terminated array of char pointers; these borrow the strings in argv,
        // which stay alive up to the call.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio flushing
        // inherited from the parent, and 127 is the shell's usual code for a command not found.
        _exit(127);
    }
    return pid;
}

}  // namespace

// Returns 2 for bad options, 1 when a registration, a deal or a submission fails, and 0 otherwise;
// rejected or unverified submissions do not change the code.
int main(int argc, char** argv) {
    std::string url;
    std::string db;
    std::string workerBinary;
    int players = 0;
    int perPlayer = 0;
    int clients = 0;
    double limit = 0.0;
    try {
        const pegserver::Options options(argc, argv,
                                         {{"port", "0"},
                                          {"db", ""},
                                          {"worker", ""},
                                          {"players", "48"},
                                          {"matches", "4"},
                                          {"clients", "16"},
                                          {"phase-limit", "120"}});
        // Holds just the port as text, range-checked here and turned back into a number below.
        url = std::to_string(options.Whole("port", 1, 65535));
        db = options.Text("db");
        workerBinary = options.Text("worker");
        players = options.Whole("players", 1, 1000);
        perPlayer = options.Whole("matches", 1, 100);
        clients = options.Whole("clients", 1, 64);
        limit = options.Number("phase-limit", 1.0, 600.0);
        if (db.empty() || workerBinary.empty()) throw std::invalid_argument("--db and --worker are needed");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pegfall-load-test: %s\n", error.what());
        return 2;
    }
    const int port = std::stoi(url);
    eng::Log::SetStderrEnabled(false);

    // 1. Players, deals and their replays.
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    // Without this, small writes could wait on earlier acknowledgements and inflate the measured
    // latencies.
    client.set_tcp_nodelay(true);
    std::vector<Prepared> work;
    std::vector<double> dealLatency;
    const auto prepareStart = Clock::now();
    for (int p = 0; p < players; ++p) {
        auto reg = client.Post("/v1/players", json{{"name", "Load" + std::to_string(p)}}.dump(), "application/json");
        if (!reg || reg->status != 201) {
            std::fprintf(stderr, "pegfall-load-test: registration failed\n");
            return 1;
        }
        const std::string token = json::parse(reg->body)["token"].get<std::string>();
        const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
        for (int m = 0; m < perPlayer; ++m) {
            const auto dealStart = Clock::now();
            auto deal = client.Post("/v1/matches", headers, "{}", "application/json");
            // Taken before the match is played, so it times the request alone.
            dealLatency.push_back(Since(dealStart));
            if (!deal || deal->status != 201) {
                std::fprintf(stderr, "pegfall-load-test: a deal failed\n");
                return 1;
            }
            const json dealt = json::parse(deal->body);
            const uint64_t seed = std::stoull(dealt["seed"].get<std::string>(), nullptr, 16);
            const pegfall::MatchReplay replay = Play(seed, static_cast<uint64_t>(p) + 1);
            work.push_back({token, dealt["match"].get<int64_t>(),
                            json{{"score", std::to_string(replay.finalScore)}, {"replay", replay.ToText()}}.dump()});
        }
    }
    const double prepareSeconds = Since(prepareStart);
    size_t replayBytes = 0;
    for (const Prepared& w : work) replayBytes += w.body.size();

    // 2. Every submission at once from the client threads.
    std::vector<double> latency(work.size(), 0.0);
    // Each index is handed out once by the atomic increment, so the threads share `work` and write
    // separate `latency` slots without a lock.
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    const auto submitStart = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // A client per thread gives each its own kept-alive connection, so requests can
            // overlap.
            httplib::Client own("127.0.0.1", port);
            own.set_read_timeout(30, 0);
            own.set_keep_alive(true);
            own.set_tcp_nodelay(true);
            for (size_t i = next++; i < work.size() && Since(submitStart) < limit; i = next++) {
                const auto start = Clock::now();
                auto res = own.Post(("/v1/matches/" + std::to_string(work[i].match) + "/submission").c_str(),
                                    httplib::Headers{{"Authorization", "Bearer " + work[i].token}}, work[i].body,
                                    "application/json");
                latency[i] = Since(start);
                // Only 202 counts as success; a 200 for a duplicate is a failure here too, because
                // each prepared match is meant to be new to the server.
                if (!res || res->status != 202) ++failures;
            }
        });
    for (std::thread& t : threads) t.join();
    const double submitSeconds = Since(submitStart);

    std::printf("load.machine: %u hardware threads\n", std::thread::hardware_concurrency());
    std::printf("load.players: %d\n", players);
    std::printf("load.submissions: %zu\n", work.size());
    std::printf("load.clients: %d\n", clients);
    // `replayBytes` sums whole JSON bodies, so this mean includes the score field and string
    // escaping.
    std::printf("load.replay_bytes_mean: %.0f bytes\n", static_cast<double>(replayBytes) / static_cast<double>(work.size()));
    std::printf("load.prepare: %.2f s (register, deal, play every match headless)\n", prepareSeconds);
    std::printf("load.deal_p50: %.2f ms\n", 1000.0 * Percentile(dealLatency, 0.50));
    std::printf("load.deal_p99: %.2f ms\n", 1000.0 * Percentile(dealLatency, 0.99));
    std::printf("load.submit_failures: %d\n", failures.load());
    std::printf("load.submissions_per_second: %.1f /s\n", static_cast<double>(work.size()) / submitSeconds);
    std::printf("load.submit_p50: %.2f ms\n", 1000.0 * Percentile(latency, 0.50));
    std::printf("load.submit_p99: %.2f ms\n", 1000.0 * Percentile(latency, 0.99));

    // 3. Verification with 1, 2, 4 and 8 workers.
    pqxx::connection records(db);
    // The connection allows one open transaction at a time, so this one lives only for the count,
    // and the blocks below close theirs before depth runs again.
    auto depth = [&] {
        pqxx::nontransaction tx(records);
        return tx.exec("SELECT count(*) FROM submissions WHERE state = 'pending'")[0][0].as<long>();
    };
    std::vector<std::string> samples;
    for (int workers : {1, 2, 4, 8}) {
        {
            pqxx::work tx(records);
            // The condition holds for every row, so the whole table is requeued, not just this
            // run's submissions. Clearing verdict, lease and attempts starts each worker count
            // from the same state.
            tx.exec("UPDATE submissions SET state = 'pending', verified_score = NULL, reason = NULL, finished = NULL, "
                    "lease_owner = NULL, lease_until = NULL, attempts = 0 WHERE state <> 'pending' OR true");
            tx.commit();
        }
        const long queued = depth();
        std::vector<pid_t> pids;
        // Started before the spawning, so worker start-up time is part of the rate.
        const auto start = Clock::now();
        for (int w = 0; w < workers; ++w)
            pids.push_back(Spawn({workerBinary, "--db", db, "--review-candidates", "0"}));
        std::string line = "load.queue_depth_" + std::to_string(workers) + "_workers:";
        double nextSample = 0.0;
        long left = queued;
        while (left > 0 && Since(start) < limit) {
            // Polling makes the measured end about 50 ms late at worst, plus the query's own time,
            // which matters more the shorter the run.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = depth();
            if (Since(start) >= nextSample) {
                char sample[48];
                std::snprintf(sample, sizeof sample, " %.1fs=%ld", Since(start), left);
                line += sample;
                // Advancing the schedule rather than adding to the current time keeps late polls
                // from drifting: a sample taken at 0.54 s still leaves the next due at 1.0 s.
                nextSample += 0.5;
            }
        }
        // Read before the workers are stopped, so their shutdown is not counted.
        const double seconds = Since(start);
        for (pid_t pid : pids) kill(pid, SIGTERM);
        // Waiting matters: a worker still running could take submissions from the next round after
        // the reset.
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
        long rejected = 0;
        {
            pqxx::nontransaction tx(records);
            rejected = tx.exec("SELECT count(*) FROM submissions WHERE state = 'rejected'")[0][0].as<long>();
        }
        // Only what left the queue counts: 192 queued with 12 left after 6 s is 180 / 6 = 30.0 /s,
        // so a round cut off by the limit still gives a rate.
        std::printf("load.verifications_per_second_%d_workers: %.1f /s (%ld in %.2f s, %ld rejected, %ld left)\n",
                    workers, static_cast<double>(queued - left) / seconds, queued - left, seconds, rejected, left);
        // Closes the line with the final depth. The time is cut to four characters, so 12.345678
        // prints as 12.3.
        samples.push_back(line + " " + std::to_string(seconds).substr(0, 4) + "s=" + std::to_string(left));
    }
    for (const std::string& s : samples) std::printf("%s\n", s.c_str());
    return failures.load() == 0 ? 0 : 1;
}
