// The online tournament end to end: a real PostgreSQL in a temporary folder,
// the real server and verify workers, the networked platform and the bots.

#include <algorithm>
#include <map>
#include <set>

#include "game/replay/Simulation.h"
#include "game/tournament/NetworkPlatform.h"
#include "game/tournament/OnlineBot.h"
#include "server/ServiceFixture.h"

namespace {

using namespace service_test;

// Plays the bot inside the test process and returns when it is done or its deadline of 90 s is
// over. The folder follows the name, so a second platform opened on the same name continues as the
// same player.
pegfall::OnlineBotResult PlayBot(Service& service, const std::string& name, uint64_t style, int matches = 1) {
    pegfall::OnlineBotDef def;
    def.server = service.Url();
    def.dataFolder = service.PlayerFolder(name);
    def.name = name;
    def.style = style;
    def.matches = matches;
    def.deadlineSeconds = 90.0;
    return pegfall::RunOnlineBot(def);
}

// Asks the server for a match; its id and seed.
std::pair<int64_t, uint64_t> Deal(int port, const Player& player) {
    const Answer answer = Call(port, "POST", "/v1/matches", player.token);
    EXPECT_EQ(answer.status, 201);
    // The seed travels as hexadecimal text, so "1f" becomes 31; it needs the full 64 bits, which
    // many JSON readers cannot keep in a number.
    return {answer.body["match"].get<int64_t>(), std::stoull(answer.body["seed"].get<std::string>(), nullptr, 16)};
}

// A real replay of a match on the seed, played by the random bot.
pegfall::MatchReplay BotReplay(uint64_t seed) {
    // Just the seed is set, the rest stays at its defaults. The edited-replay case below calls
    // this twice with one seed and relies on getting the same match both times.
    pegfall::SimulationDef def;
    def.seed = seed;
    return pegfall::Simulate(def).replay;
}

std::string SubmissionBody(int score, const std::string& replay) {
    // The score is sent as text, so 120 goes out as "120"; the refusal cases below use the same
    // helper for a negative one.
    return json{{"score", std::to_string(score)}, {"replay", replay}}.dump();
}

// Three bots exactly fill a pool of the default size 3. Their own reports are then compared with
// the pool's results, the leaderboard, the tables and finally the networked platform.
TEST(OnlineTournament, APoolOfPlayersSharesOneSeedAndIsRankedByVerifiedScore) {
    Service service;
    std::vector<pegfall::OnlineBotResult> players;
    for (const auto& [name, style] : std::vector<std::pair<std::string, uint64_t>>{{"Ann", 1}, {"Bob", 2}, {"Cid", 3}})
        players.push_back(PlayBot(service, name, style));

    // The sets collapse equal values: three players with one seed leave a size of 1.
    std::set<std::string> seeds;
    std::set<int64_t> pools;
    std::map<int64_t, int> scoreOf;
    for (const auto& player : players) {
        ASSERT_TRUE(player.finished) << player.problem;
        ASSERT_EQ(player.matches.size(), 1u);
        const pegfall::OnlineBotMatch& m = player.matches[0];
        EXPECT_EQ(m.state, "sent");
        EXPECT_EQ(m.serverState, "verified");
        EXPECT_EQ(m.verifiedScore, m.claimed);
        seeds.insert(m.seed);
        pools.insert(m.pool);
        // Kept by player id, since the pool's rows come back ordered by score and not in the order
        // the bots played.
        scoreOf[player.player] = m.verifiedScore;
    }
    EXPECT_EQ(seeds.size(), 1u) << "one pool, one seed, one board";
    EXPECT_EQ(pools.size(), 1u);
    EXPECT_EQ(service.Count("SELECT count(DISTINCT seed) FROM pools"), 1);

    // The pool's results: every verified score, best first.
    const Player reader = Register(service.port, "Reader");
    // The reader has not played in this pool; being registered is enough to read its results.
    const Answer pool = Call(service.port, "GET", "/v1/pools/" + std::to_string(*pools.begin()), reader.token);
    ASSERT_EQ(pool.status, 200);
    const json& rows = pool.body["results"];
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["state"], "verified");
        EXPECT_FALSE(rows[i]["pending"].get<bool>());
        EXPECT_EQ(rows[i]["score"].get<int>(), scoreOf[rows[i]["player"].get<int64_t>()]);
        // The first row has no row before it. Equal scores pass, because the order among ties is
        // not checked.
        if (i > 0) {
            EXPECT_GE(rows[i - 1]["score"].get<int>(), rows[i]["score"].get<int>());
        }
    }
    // The day's leaderboard holds them too; a fourth player starts a new pool.
    const Answer board = Call(service.port, "GET", "/v1/leaderboard?limit=10", reader.token);
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["results"].size(), 3u);
    // With three matches the first pool is full, so the reader has to land on another seed. Both
    // sides are compared as numbers, which makes the hexadecimal spelling irrelevant.
    EXPECT_NE(Deal(service.port, reader).second, std::stoull(*seeds.begin(), nullptr, 16));
    // The strong bot's score was worked out once for the seed, for the review flag.
    EXPECT_EQ(service.Count("SELECT count(*) FROM seed_benchmarks"), 1);

    // The networked binding shows the pool and the leaderboard in the lobby.
    eng::Engine engine;
    pegfall::NetworkPlatformDef def;
    def.server = service.Url();
    // The folder Ann's bot used holds her identity, so the platform counts as registered before a
    // single frame has run.
    def.local.dataFolder = service.PlayerFolder("Ann");
    pegfall::NetworkPlatform& ann = pegfall::NetworkPlatform::Install(engine, def);
    ASSERT_TRUE(ann.Registered()) << "the identity is kept between runs";
    ann.RefreshResults();
    // The engine advances only when Frame is called, so the wait itself has to drive it.
    ASSERT_TRUE(WaitFor([&] { engine.Frame(1.0f / 60.0f); return !ann.Leaderboard().empty(); }, 10.0));
    EXPECT_EQ(ann.Leaderboard().size(), 3u);
    EXPECT_EQ(ann.Leaderboard().front().score, rows[0]["score"].get<int>());
}

// The cases fall into three groups: refused without a trace, so the match stays open; refused on
// arrival with the match closed; and accepted, then rejected by a worker. The single honest match
// is the control that has to survive them.
TEST(OnlineTournament, DishonestAndBrokenSubmissionsAreRefusedWithAReason) {
    Service service(1);
    const int port = service.port;
    const Player ann = Register(port, "Ann");
    const Player bob = Register(port, "Bob");

    // An honest submission, then the same again: recorded once.
    const auto [honest, honestSeed] = Deal(port, ann);
    const pegfall::MatchReplay replay = BotReplay(honestSeed);
    // This path and the body are used again below, where the honest submission is sent with Bob's
    // token, to Ann's open match and as Bob's own.
    const std::string path = "/v1/matches/" + std::to_string(honest) + "/submission";
    const std::string body = SubmissionBody(replay.finalScore, replay.ToText());
    EXPECT_EQ(Call(port, "POST", path, ann.token, body).status, 202);
    // 202 means taken for checking, while 200 with the duplicate flag means it was already there.
    // A client that missed the first answer can therefore send again.
    const Answer again = Call(port, "POST", path, ann.token, body);
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["duplicate"].get<bool>());
    // Another player's token, and a second, different submission of the match.
    EXPECT_EQ(Call(port, "POST", path, bob.token, body).status, 403);
    // The replay is unchanged, but a claimed score 10 higher makes it a different submission,
    // which conflicts with the recorded one.
    EXPECT_EQ(Call(port, "POST", path, ann.token, SubmissionBody(replay.finalScore + 10, replay.ToText())).status, 409);

    // Requests refused at the door, the match left open.
    const auto [open, openSeed] = Deal(port, ann);
    const std::string openPath = "/v1/matches/" + std::to_string(open) + "/submission";
    const pegfall::MatchReplay openReplay = BotReplay(openSeed);
    // One refused request: what labels the failure trace, and reason is a fragment that has to
    // occur in the error text.
    struct Door {
        const char* what;
        std::string token;
        std::string body;
        int status;
        std::string reason;
    };
    const std::vector<Door> doors = {
        {"no token", "", SubmissionBody(1, openReplay.ToText()), 401, "no valid player token"},
        {"unknown token", std::string(64, 'a'), SubmissionBody(1, openReplay.ToText()), 401, "not known"},
        {"not JSON", ann.token, "{score", 400, "not a JSON object"},
        {"negative score", ann.token, SubmissionBody(-5, openReplay.ToText()), 400, "whole number"},
        {"score as words", ann.token, json{{"score", "lots"}, {"replay", "x"}}.dump(), 400, "whole number"},
        {"no replay", ann.token, json{{"score", 5}}.dump(), 400, "no replay"},
        {"malformed replay", ann.token, SubmissionBody(5, "pegfall-input 1\nmeta seed zz\n"), 422, "cannot be read"},
        {"oversized replay", ann.token, SubmissionBody(5, std::string(3 * 1024 * 1024, 'x')), 422, "larger than"},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.what);
        const Answer answer = Call(port, "POST", openPath, door.token, door.body);
        EXPECT_EQ(answer.status, door.status);
        // value() throws on JSON that is not an object, so this check has to come first.
        ASSERT_TRUE(answer.body.is_object());
        EXPECT_NE(answer.body.value("error", std::string()).find(door.reason), std::string::npos) << answer.body.dump();
    }
    EXPECT_EQ(Call(port, "POST", "/v1/matches/999999/submission", ann.token, body).status, 404);
    // This number does not fit a 64-bit id, and it still has to answer as an unknown match and not
    // as a server error.
    EXPECT_EQ(Call(port, "POST", "/v1/matches/99999999999999999999999/submission", ann.token, body).status, 404);
    // Names a player cannot register with.
    for (const std::string& name : {std::string(""), std::string("   "), std::string(25, 'x'), std::string("a\\u0001b"),
                                    std::string("\xff\xfe"), std::string("\xc3")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Call(port, "POST", "/v1/players", "", "{\"name\": \"" + name + "\"}").status, 400);
    }
    EXPECT_EQ(Call(port, "POST", "/v1/players", "", R"({"name": 5})").status, 400);
    // Ann, Bob and this player get consecutive ids, so the refused registrations in between used
    // none up.
    EXPECT_EQ(Register(port, "Zoë Ünal").id, bob.id + 1) << "a name beyond ASCII is a name";
    // Nothing was stored for the open match, so the refusals above did not use up its one
    // submission.
    EXPECT_EQ(service.Count("SELECT count(*) FROM submissions WHERE match_id = " + std::to_string(open)), 0);

    // Refused for good on arrival: the replay of another seed, a copy of
    // another match's replay, and (on a server that holds players to the
    // clock) a match submitted far sooner than it can be played.
    const Answer otherSeed = Call(port, "POST", openPath, ann.token, body);
    // The body is honest in itself but was played on the first match's seed. Unlike the refusals
    // above, this one closes the match, as the verdict on it shows further down.
    EXPECT_EQ(otherSeed.status, 422);
    EXPECT_NE(otherSeed.body.value("error", std::string()).find("not of this match's seed"), std::string::npos)
        << otherSeed.body.dump();
    const auto [bobsMatch, bobsSeed] = Deal(port, bob);
    // The shared seed matters: without it the copy would already fail the seed check and the check
    // for copied replays would not be reached.
    ASSERT_EQ(bobsSeed, honestSeed) << "Bob is dealt into Ann's pool";
    const Answer copy =
        Call(port, "POST", "/v1/matches/" + std::to_string(bobsMatch) + "/submission", bob.token, body);
    EXPECT_EQ(copy.status, 422);
    EXPECT_NE(copy.body.value("error", std::string()).find("the one submitted for match " + std::to_string(honest)),
              std::string::npos)
        << copy.body.dump();
    // This second server uses the same database, so Bob's token works there too. The binding named
    // strict owns the process and keeps it running to the end of the test.
    auto [strict, strictPort] = service.ExtraServer({.pace = 1.0, .slack = 1.0});
    const auto [early, earlySeed] = Deal(strictPort, bob);
    // The match is simulated and sent straight after the deal, so hardly any time has passed on
    // the server's clock compared with the length of play in the replay.
    const pegfall::MatchReplay earlyReplay = BotReplay(earlySeed);
    const Answer tooEarly = Call(strictPort, "POST", "/v1/matches/" + std::to_string(early) + "/submission",
                                 bob.token, SubmissionBody(earlyReplay.finalScore, earlyReplay.ToText()));
    EXPECT_EQ(tooEarly.status, 422);
    EXPECT_NE(tooEarly.body.value("error", std::string()).find("s of play"), std::string::npos) << tooEarly.body.dump();

    // Taken, then rejected by the workers: a forged score and an edited replay.
    const auto [forged, forgedSeed] = Deal(port, ann);
    const pegfall::MatchReplay forgedReplay = BotReplay(forgedSeed);
    // The forged score is accepted with 202 because arrival does not compare it with the replay;
    // that is left to the worker, whose verdict is read after Settled.
    EXPECT_EQ(Call(port, "POST", "/v1/matches/" + std::to_string(forged) + "/submission", ann.token,
                   SubmissionBody(forgedReplay.finalScore + 5000, forgedReplay.ToText()))
                  .status,
              202);
    const auto [edited, editedSeed] = Deal(port, ann);
    pegfall::MatchReplay editedReplay = BotReplay(editedSeed);
    for (eng::ScriptFrame& frame : editedReplay.frames)
        for (eng::InputEvent& event : frame.events) event.position.x = 540.0f - event.position.x;
    std::string editedText = editedReplay.ToText();
    // The inputs line is the recording's, so the edit shows.
    const std::string recordedInputs = pegfall::MatchReplay(BotReplay(editedSeed)).ToText();
    const size_t at = recordedInputs.find("meta inputs ");
    const size_t editedAt = editedText.find("meta inputs ");
    // Overwrites 29 characters: the 12 of "meta inputs " and the 17 after them. The edited touches
    // now stand beside the original inputs line. Had the label been missing from the edited text,
    // replace would throw.
    editedText.replace(editedAt, 29, recordedInputs.substr(at, 29));
    EXPECT_EQ(Call(port, "POST", "/v1/matches/" + std::to_string(edited) + "/submission", ann.token,
                   SubmissionBody(editedReplay.finalScore, editedText))
                  .status,
              202);
    // The verdicts below are read once, without polling, so no submission may still be pending
    // here.
    ASSERT_TRUE(service.Settled());

    // Asks with the token of the match's own player: Bob's for the copied and the early match,
    // Ann's for the others.
    const auto verdict = [&](int64_t match) {
        const Answer answer = Call(port, "GET", "/v1/matches/" + std::to_string(match), match == bobsMatch || match == early ? bob.token : ann.token);
        return answer.body;
    };
    EXPECT_EQ(verdict(honest)["state"], "verified");
    EXPECT_EQ(verdict(honest)["score"].get<int>(), replay.finalScore);
    const json forgedVerdict = verdict(forged);
    EXPECT_EQ(forgedVerdict["state"], "rejected");
    EXPECT_NE(forgedVerdict["reason"].get<std::string>().find("the claimed score is " +
                                                              std::to_string(forgedReplay.finalScore + 5000)),
              std::string::npos);
    const json editedVerdict = verdict(edited);
    EXPECT_EQ(editedVerdict["state"], "rejected");
    EXPECT_NE(editedVerdict["reason"].get<std::string>().find("edited"), std::string::npos);
    // This match and the next two were refused on arrival, yet they are stored as rejected just
    // like those a worker turned down.
    EXPECT_EQ(verdict(bobsMatch)["state"], "rejected");
    EXPECT_EQ(verdict(early)["state"], "rejected");
    EXPECT_EQ(verdict(open)["state"], "rejected") << "the replay of another seed closes the match";

    // Only the verified score is shown: rejected ones never appear.
    const Answer board = Call(port, "GET", "/v1/leaderboard", ann.token);
    // Six matches were dealt in this test, and just the honest one has a verified score.
    ASSERT_EQ(board.body["results"].size(), 1u) << board.body.dump();
    EXPECT_EQ(board.body["results"][0]["match"].get<int64_t>(), honest);
    // Parameters that make no sense get a 400 and not an empty board: here month 13 and day 45,
    // then a day that is no date, then a limit of 100000.
    EXPECT_EQ(Call(port, "GET", "/v1/leaderboard?day=2026-13-45", ann.token).status, 400);
    EXPECT_EQ(Call(port, "GET", "/v1/leaderboard?day=x'%20OR%201=1", ann.token).status, 400);
    EXPECT_EQ(Call(port, "GET", "/v1/leaderboard?limit=100000", ann.token).status, 400);

    // The player's evidence: every submission with its input timing.
    const Answer evidence = Call(port, "GET", "/v1/players/" + std::to_string(ann.id) + "/evidence", ann.token);
    ASSERT_EQ(evidence.status, 200);
    // Honest, open, forged and edited make four. The duplicate, the conflicting score and the
    // requests refused at the door left no entry.
    EXPECT_EQ(evidence.body["history"].size(), 4u);
    EXPECT_GT(evidence.body["history"][0]["touches"].get<int>(), 0);
    EXPECT_EQ(Call(port, "GET", "/v1/players/" + std::to_string(ann.id) + "/evidence", bob.token).status, 403);
    // No token reached the server's log.
    const std::string log = testing_support::ReadText(service.folder.path / "server.log");
    EXPECT_EQ(log.find(ann.token), std::string::npos);
    // Looks for the plain token in the token_hash column, where it must not be found.
    EXPECT_EQ(service.Count("SELECT count(*) FROM players WHERE token_hash = '" + ann.token + "'"), 0);
}

TEST(OnlineTournament, AKilledWorkersJobIsFinishedByAnotherAfterItsLease) {
    // With no workers at the start, the stalled one is the only one that can claim the job.
    Service service(0);
    // It holds its claim for 60 s, far beyond the 2 s lease, so it cannot finish the job before it
    // is killed.
    Process& stalled = service.StartWorker({"--lease", "2", "--hold-after-claim", "60"});
    const Player ann = Register(service.port, "Ann");
    const auto [match, seed] = Deal(service.port, ann);
    const pegfall::MatchReplay replay = BotReplay(seed);
    ASSERT_EQ(Call(service.port, "POST", "/v1/matches/" + std::to_string(match) + "/submission", ann.token,
                   SubmissionBody(replay.finalScore, replay.ToText()))
                  .status,
              202);
    // A benchmark of 0 on the seed: any verified score beats the strong bot
    // and is flagged for review.
    service.Query("INSERT INTO seed_benchmarks (seed, bot_score) VALUES (" + std::to_string(static_cast<int64_t>(seed)) +
                  ", 0)");
    // The kill has to come after the claim; before it, the second worker would simply take an
    // untouched job and no lease would be tested.
    ASSERT_TRUE(WaitFor([&] { return service.Count("SELECT count(*) FROM submissions WHERE lease_owner IS NOT NULL") == 1; }, 20.0));
    stalled.Stop(SIGKILL);
    // Started without the extra flags, so it works normally. It has to sit out the rest of the
    // lease, which the 30 s below leave ample time for.
    service.StartWorker();
    ASSERT_TRUE(service.Settled(30.0));
    const pqxx::result row = service.Query("SELECT state, verified_score, attempts, review FROM submissions");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].as<std::string>(), "verified");
    EXPECT_EQ(row[0][1].as<int>(), replay.finalScore);
    EXPECT_EQ(row[0][2].as<int>(), 2) << "claimed by the killed worker, then by the one that finished it";
    // The flag needs a score above the benchmark of 0, so a replay that scored 0 would not be
    // flagged.
    EXPECT_EQ(row[0][3].as<bool>(), replay.finalScore > 0);
}

// Bots in processes of their own play while the service is broken under them;
// each bot's exit code says all its matches ended verified.
struct BotFleet {
    // Destroying the fleet kills bots that are still running. In the test it is declared after the
    // service, so the bots go first.
    std::vector<std::unique_ptr<Process>> bots;
    BotFleet(Service& service, int count, int matches) {
        // The loop only starts the processes, so the bots play at the same time. Each gets its own
        // folder, log and style: 100, 101 and 102 for three bots.
        for (int i = 0; i < count; ++i) {
            const std::string name = "Fleet" + std::to_string(i);
            bots.push_back(std::make_unique<Process>(
                std::vector<std::string>{testing_support::PegfallBinary(), "online-bot", "--server", service.Url(),
                                         "--data-dir", service.PlayerFolder(name).string(), "--name", name, "--style",
                                         std::to_string(100 + i), "--matches", std::to_string(matches), "--deadline",
                                         "120"},
                service.folder.path / (name + ".log")));
        }
    }
    void ExpectAllVerified() {
        // 150 s is more than the bots' own deadline of 120 s, so a stuck bot can end by itself and
        // report it. One still running gives an empty optional, which differs from 0.
        for (auto& bot : bots) EXPECT_EQ(bot->Wait(150.0), std::optional<int>(0));
    }
};

// The join yields one row per submission. A match without a verified one makes the count too small
// and a second verified one makes it too large; the other query rules out leftovers in any other
// state.
void ExpectEveryMatchVerifiedOnce(Service& service, long matches) {
    EXPECT_EQ(service.Count("SELECT count(*) FROM matches m JOIN submissions s ON s.match_id = m.id "
                            "WHERE s.state = 'verified' AND s.verified_score = s.claimed_score"),
              matches);
    EXPECT_EQ(service.Count("SELECT count(*) FROM submissions WHERE state <> 'verified'"), 0);
}

TEST(OnlineTournament, EverySubmissionEndsVerifiedOnceThroughDatabaseAndServerRestarts) {
    struct Fault {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and get the
        // service as an argument.
        void (*apply)(Service&);
    };
    const std::vector<Fault> faults = {
        {"PostgreSQL restarted", [](Service& s) { s.RestartDatabase(); }},
        {"server killed and started again",
         [](Service& s) {
             // SIGKILL gives the server no chance to finish open requests. The half second after
             // it leaves the bots facing a dead port, and StartServer then takes the same port
             // again, so their URL still holds.
             s.StopServer(SIGKILL);
             std::this_thread::sleep_for(std::chrono::milliseconds(500));
             s.StartServer();
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        // A new service for each fault, so the counts start from an empty database.
        Service service(2);
        BotFleet fleet(service, 3, 5);
        // Two dealt matches show that the bots are under way before the fault strikes.
        ASSERT_TRUE(WaitFor([&] { return service.Count("SELECT count(*) FROM matches") >= 2; }, 30.0));
        // Counted before the fault. Three bots with five matches each give 15 in the end, so a
        // lower number here proves that submissions were still to come.
        const long takenBefore = service.Count("SELECT count(*) FROM submissions");
        fault.apply(service);
        fleet.ExpectAllVerified();
        EXPECT_LT(takenBefore, 15) << "the fault struck while the bots were still submitting";
        ExpectEveryMatchVerifiedOnce(service, 15);
    }
}

TEST(OnlineTournament, AClientOfflineForAWhileSendsItsSubmissionOnceItIsBack) {
    Service service(1);
    pegfall::OnlineBotDef def;
    def.server = service.Url();
    def.dataFolder = service.PlayerFolder("Ann");
    def.name = "Ann";
    def.matches = 2;
    def.deadlineSeconds = 90.0;
    // The server goes away once the first match is dealt, and comes back
    // after the client has failed to send for a while.
    bool down = false;
    // Keeps its last value once the server is back, which also stops onDealt from taking the
    // server down again for the second match.
    int failedTries = 0;
    def.onDealt = [&](pegfall::NetworkPlatform&) {
        // At the first deal both conditions hold and the server is killed. By the second deal
        // failedTries is at least 3, so the server is left alone.
        if (!down && failedTries == 0) {
            service.StopServer(SIGKILL);
            down = true;
        }
    };
    def.onIdle = [&](pegfall::NetworkPlatform& platform) {
        if (!down) return;
        const std::vector<pegfall::OutboxEntry> entries = platform.Submissions();
        // Reads the tries of the newest entry in the outbox; an empty outbox means that nothing
        // has failed yet.
        failedTries = entries.empty() ? 0 : entries.back().attempts;
        if (failedTries >= 3) {
            // The server returns on its old port, so the address in def.server stays right for the
            // running bot.
            service.StartServer();
            down = false;
        }
    };
    const pegfall::OnlineBotResult result = pegfall::RunOnlineBot(def);
    ASSERT_TRUE(result.finished) << result.problem;
    EXPECT_GE(failedTries, 3);
    ASSERT_EQ(result.matches.size(), 2u);
    for (const auto& m : result.matches) EXPECT_EQ(m.serverState, "verified");
    // Two matches and two submissions: the failed tries left no duplicates behind.
    ExpectEveryMatchVerifiedOnce(service, 2);
}

TEST(OnlineTournament, SubmissionsStillWaitingWhenTheGameClosesAreSentAtTheNextStart) {
    Service service(1);
    const std::filesystem::path folder = service.PlayerFolder("Ann");
    {
        pegfall::OnlineBotDef def;
        def.server = service.Url();
        def.dataFolder = folder;
        def.deadlineSeconds = 60.0;
        // A short wait is enough, since the server stays down for the rest of this bot's run and
        // the submission cannot go out.
        def.settleSeconds = 1.0;
        // The bot already has its seed when the server dies, so it can play the match to the end
        // but not send it.
        def.onDealt = [&](pegfall::NetworkPlatform&) { service.StopServer(SIGKILL); };
        const pegfall::OnlineBotResult closed = pegfall::RunOnlineBot(def);
        // An unfinished run is the expected outcome here; the match has to be left as waiting in
        // the player's folder.
        EXPECT_FALSE(closed.finished);
        ASSERT_EQ(closed.matches.size(), 1u);
        EXPECT_EQ(closed.matches[0].state, "waiting");
    }
    // The old port is used again, though the platform below reads the URL afresh in any case.
    service.StartServer();
    eng::Engine engine;
    pegfall::NetworkPlatformDef def;
    def.server = service.Url();
    def.local.dataFolder = folder;
    pegfall::NetworkPlatform& platform = pegfall::NetworkPlatform::Install(engine, def);
    // Checked before the first frame, so the entry can only come from the folder the bot left
    // behind.
    EXPECT_EQ(platform.WaitingSubmissions(), 1);
    // Waiting at 0 means that the submission was sent, unverified at 0 that the verdict has come
    // back as well. Frames are run while polling to drive both.
    ASSERT_TRUE(WaitFor([&] { engine.Frame(1.0f / 60.0f); return platform.WaitingSubmissions() == 0 && platform.UnverifiedSubmissions() == 0; }, 30.0));
    ExpectEveryMatchVerifiedOnce(service, 1);
}

}  // namespace
