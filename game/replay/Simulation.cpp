#include "game/replay/Simulation.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/platform/Interrupt.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateHash.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/replay/AimPlanner.h"
#include "game/replay/MatchSession.h"

namespace pegfall {

namespace {

// Counts the error lines of the match.
class ErrorCounter : public eng::LogSink {
public:
    void Write(const eng::LogLine& line) override {
        if (line.level != eng::LogLevel::Error) return;
        if (first.empty()) first = line.text;
        ++errors;
    }
    int errors = 0;
    std::string first;
};

// Watches every frame of the match for what can only be seen while it runs.
// The components are found once: a search by type every frame would cost
// more than the frame itself.
struct Watch {
    int lowestBalls = 0;
    int summaryOpenings = 0;
    bool summaryWasShown = false;
    // Shots fired: the cannon went from armed to disarmed.
    int shots = 0;
    bool armed = true;
    // Game time of the shot in play, and how long each ball stayed in play:
    // from the shot to the frame its peg clearing began (the clearing's own
    // pause, which grows with the pegs lit, is not the ball's).
    double shotStart = 0.0;
    bool ballInPlay = false;
    std::vector<float> shotSeconds;
    eng::Ref<GameManager> match;
    eng::Ref<ScoreScreen> summary;
    eng::Ref<CannonControllerMobile> cannon;
    eng::Ref<PegManager> registry;
    bool found = false;

    void Frame(const eng::Scene* scene, double now) {
        if (!scene) return;
        if (!found) {
            match = scene->FindObjectOfType<GameManager>();
            summary = scene->FindObjectOfType<ScoreScreen>();
            cannon = scene->FindObjectOfType<CannonControllerMobile>();
            registry = scene->FindObjectOfType<PegManager>();
            found = true;
        }
        if (cannon) {
            if (armed && !cannon->canShoot) {
                ++shots;
                shotStart = now;
                ballInPlay = true;
            }
            const bool left = cannon->canShoot || (registry && registry->isAnimatingDestruction);
            if (ballInPlay && left) {
                shotSeconds.push_back(static_cast<float>(now - shotStart));
                ballInPlay = false;
            }
            armed = cannon->canShoot;
        }
        if (match) lowestBalls = std::min(lowestBalls, match->ballsRemaining);
        const bool shown = summary && summary->scoreShown;
        if (shown && !summaryWasShown) ++summaryOpenings;
        summaryWasShown = shown;
    }
};

void Check(SimulationResult& r, const Watch& watch, const ErrorCounter& errors) {
    auto& v = r.violations;
    const MatchOutcome& o = r.outcome;
    if (!r.ended) v.push_back(eng::Format("the match did not end within {0} s of game time", kMaxMatchSeconds));
    if (watch.summaryOpenings != 1) v.push_back(eng::Format("the summary opened {0} times", watch.summaryOpenings));
    const long long wholeSeconds = static_cast<long long>(std::floor(std::max(0.0f, o.timeRemaining)));
    const long long expected = o.baseScore + 100LL * o.ballsRemaining + 10LL * wholeSeconds;
    if (o.finalScore != expected)
        v.push_back(eng::Format("the final score {0} is not {1} + 100 x {2} + 10 x {3} = {4}", o.finalScore,
                                o.baseScore, o.ballsRemaining, wholeSeconds, expected));
    if (watch.lowestBalls < 0) v.push_back(eng::Format("the ball count went down to {0}", watch.lowestBalls));
    if (r.submissions != 1 || r.submissionsSucceeded != 1)
        v.push_back(eng::Format("{0} submissions were made and {1} succeeded; one of each was expected",
                                r.submissions, r.submissionsSucceeded));
    if (errors.errors > 0)
        v.push_back(eng::Format("{0} error lines were logged, the first: {1}", errors.errors, errors.first));
}

}  // namespace

std::string SimulationResult::ToJson() const {
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["board"] = board;
    j["end"] = outcome.end;
    j["finalScore"] = outcome.finalScore;
    j["baseScore"] = outcome.baseScore;
    j["roundsScore"] = outcome.roundsScore;
    j["timesScore"] = outcome.timesScore;
    j["ballsRemaining"] = outcome.ballsRemaining;
    j["timeRemaining"] = outcome.timeRemaining;
    j["shots"] = shots;
    j["pegsHit"] = outcome.pegsHit;
    j["pegsAtStart"] = outcome.pegsAtStart;
    j["submissions"] = submissions;
    j["hash"] = eng::StateHash::ToHex(hash);
    // Each ended shot's length in seconds, to the millisecond.
    nlohmann::json lengths = nlohmann::json::array();
    for (const float s : shotSeconds) lengths.push_back(std::round(static_cast<double>(s) * 1000.0) / 1000.0);
    j["shotSeconds"] = std::move(lengths);
    return j.dump();
}

SimulationResult Simulate(const SimulationDef& def) {
    auto errors = std::make_shared<ErrorCounter>();
    eng::Log::AddSink(errors);

    BotDef bot;
    bot.kind = def.bot;
    bot.session.seed = def.seed;
    // The cosmetic draws follow the seed too, so a simulation repeats exactly.
    bot.session.cosmeticSeed = def.seed;
    bot.frameTime = def.frameTime;
    bot.candidates = def.candidates;
    bot.planners = def.planners;

    SimulationResult r;
    r.seed = def.seed;
    Watch watch;
    {
        // The aim bot plans its match in a planning match of its own (and the
        // processes it forks); this match plays the plan like a replay, each
        // shot as soon as it is chosen.
        std::unique_ptr<eng::InputSource> player;
        PlannedMatch* planned = nullptr;
        if (def.bot == BotKind::Random) {
            player = MakeRandomBot(def.seed);
        } else {
            std::unique_ptr<PlannedMatch> plan = PlannedMatch::Start(bot);
            planned = plan.get();
            player = std::move(plan);
        }
        MatchSessionDef sessionDef = bot.session;
        sessionDef.dataFolder = def.dataFolder;
        MatchSession session(sessionDef);
        if (def.stampLog) {
            const eng::Engine* engine = &session.engine();
            eng::Log::SetPrefix([engine] {
                char stamp[32] = {};
                std::snprintf(stamp, sizeof(stamp), "t=%.4f ", engine->time.time);
                return std::string(stamp);
            });
        }
        session.Start(std::move(player));
        const int limit = static_cast<int>(kMaxMatchSeconds / def.frameTime);
        // A stop signal ends the match where it stands (it counts as not ended).
        for (int i = 0; i < limit && !session.Ended() && !eng::Interrupt::Requested(); ++i) {
            session.Frame(def.frameTime);
            watch.Frame(session.GameScene(), session.engine().time.time);
        }
        r.ended = session.Ended();
        if (planned && !eng::Interrupt::Requested()) planned->ReadAll();
        if (planned && planned->failed()) r.violations.push_back("the aim bot found no way to end the match");
        // One more frame carries out the submission.
        if (r.ended) {
            session.Frame(def.frameTime);
            watch.Frame(session.GameScene(), session.engine().time.time);
        }
        if (const eng::Scene* scene = session.GameScene()) r.outcome = ReadMatchOutcome(*scene);
        r.shots = watch.shots;
        r.shotSeconds = std::move(watch.shotSeconds);
        LocalPlatform& platform = session.platform();
        r.submissions = platform.SubmissionsMade();
        if (std::optional<MatchReplay> replay = session.TakeReplay()) {
            r.replay = std::move(*replay);
            r.hash = r.replay.hash;
            r.board = r.replay.board;
            r.frames = r.replay.frames.size();
        }
        for (const MatchRecord& match : platform.History(1))
            for (const SubmissionRecord& s : platform.Store().Submissions(match.id))
                if (s.succeeded) ++r.submissionsSucceeded;
        if (def.stampLog) eng::Log::SetPrefix({});
    }
    eng::Log::RemoveSink(errors);
    Check(r, watch, *errors);
    return r;
}

}  // namespace pegfall
