// Replays of real matches: recorded by the local platform with the match's
// record, verified by re-simulation, caught when edited, the same to the bit
// when played twice, and pinned by a golden hash.

#include <gtest/gtest.h>

#include <fstream>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StateHash.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/MatchSession.h"
#include "game/replay/Simulation.h"
#include "game/replay/VerifyReplay.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"
#include "support/GoldenMatch.h"

namespace {

using pegfall::MatchReplay;

constexpr float kFrame = 1.0f / 60.0f;

const char* const kGoldenScript = testing_support::kGoldenMatchScript;
constexpr uint64_t kGoldenSeed = testing_support::kGoldenMatchSeed;

// Plays a script in a fresh headless match; the replay it recorded.
std::optional<MatchReplay> Play(uint64_t seed, const char* text) {
    eng::InputScriptReadResult read = eng::ParseInputScript(text);
    EXPECT_TRUE(read.ok) << read.error.ToString();
    pegfall::MatchSessionDef def;
    def.seed = seed;
    def.cosmeticSeed = 7;
    pegfall::MatchSession session(def);
    auto owned = std::make_unique<eng::ScriptInputSource>(std::move(read.script));
    eng::ScriptInputSource& source = *owned;
    session.Start(std::move(owned));
    while (!session.Ended() && !source.finished()) session.Frame(source.nextFrameTime());
    return session.replay();
}

bool Says(const pegfall::VerifyResult& result, const std::string& text) {
    for (const std::string& d : result.differences)
        if (d.find(text) != std::string::npos) return true;
    return false;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Replay, TheGoldenMatchEndsInItsPinnedHashAndPlaysTheSameTwiceInOneProcess) {
    eng::ScopedLogCapture log;
    const std::optional<MatchReplay> first = Play(kGoldenSeed, kGoldenScript);
    ASSERT_TRUE(first.has_value()) << "the golden match did not reach its submission";
    EXPECT_EQ(first->end, "time-out");
    // A change of the game scene's authored values, of the board files or of
    // the physics changes these numbers: when that change was meant, put the
    // new ones here (the test prints them).
    EXPECT_EQ(eng::StateHash::ToHex(first->hash), "dd1a7f505cecfe88") << "final score " << first->finalScore;
    EXPECT_EQ(first->finalScore, 1160);

    // The recorded replay, played again twice, ends the same to the bit.
    const pegfall::Resimulation again = pegfall::Resimulate(*first);
    const pegfall::Resimulation third = pegfall::Resimulate(*first);
    ASSERT_TRUE(again.replay && third.replay);
    EXPECT_EQ(again.replay->hash, first->hash);
    EXPECT_EQ(third.replay->hash, first->hash);
    EXPECT_EQ(again.replay->frames, first->frames);
    EXPECT_EQ(again.replay->ToText(), first->ToText());
}

// The game over a data folder, as a player's run has it: stored settings,
// input, a renderer, the local platform (its first `failFirst` submissions
// refused) and every scene registered.
pegfall::LocalPlatform& InstallGame(eng::Engine& engine, const std::filesystem::path& folder, uint64_t cosmeticSeed,
                                    int failFirst = 0) {
    eng::StoredSettings::Install(engine, folder);
    engine.Service<eng::Input>();
    engine.Service<eng::Renderer>();
    pegfall::LocalPlatformDef def;
    def.dataFolder = folder;
    def.faults.failFirst = failFirst;
    def.newCosmeticSeed = [cosmeticSeed] { return cosmeticSeed; };
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, std::move(def));
    pegfall::RegisterScenes(engine.scenes);
    return platform;
}

// A match begun from the lobby after frames of its own, as a player starts
// one: the replay is kept with the match's record and verifies.
TEST(Replay, AMatchBegunFromTheLobbyKeepsAReplayThatVerifies) {
    testing_support::TempFolder folder;
    std::optional<MatchReplay> live;
    std::optional<std::string> stored;
    {
        eng::Engine engine;
        pegfall::LocalPlatform& platform = InstallGame(engine, folder.path, 99);
        engine.scenes.LoadSceneNow(game::SceneNames::Lobby);
        // Uneven frames before the match, so its clocks start somewhere odd.
        for (int i = 0; i < 37; ++i) engine.Frame(0.011f + 0.0007f * static_cast<float>(i % 5));
        platform.StartMatch(0x51);
        engine.Service<eng::Input>().SetSource(pegfall::MakeRandomBot(0x51));
        const bool ended = engine.RunUntil([&] { return platform.LastReplay().has_value(); },
                                           static_cast<int>(pegfall::kMaxMatchSeconds / kFrame), kFrame);
        ASSERT_TRUE(ended) << "the match never submitted";
        // The submission is carried out, and the record written, in the next frame.
        engine.Frame(kFrame);
        live = platform.LastReplay();
        const std::vector<pegfall::MatchRecord> history = platform.History(1);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].state, pegfall::SubmissionState::Submitted);
        EXPECT_EQ(history[0].score, std::to_string(live->finalScore));
        stored = platform.Store().Replay(history[0].id);
    }
    ASSERT_TRUE(live && stored);
    EXPECT_EQ(*stored, live->ToText());
    EXPECT_EQ(*stored, eng::WriteInputScript(live->ToScript()));
    EXPECT_GT(live->clock.frame, 37u);
    EXPECT_GT(live->clock.time, 0.4);
    EXPECT_EQ(live->cosmeticSeed, 99u);
    EXPECT_EQ(live->seed, 0x51u);
    EXPECT_NE(live->board, "none");

    const pegfall::ReplayReadResult read = pegfall::ParseReplay(*stored);
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_FALSE(read.inputsEdited);
    const pegfall::VerifyResult result = pegfall::VerifyReplay(*read.replay, read.inputsEdited);
    EXPECT_TRUE(result.ok) << (result.differences.empty() ? "" : result.differences.front());
}

// The replay text lands with the match's record whether its first
// submission is recorded or refused (the game's retry then succeeds): the
// same text the platform hands to every reader, written once.
TEST(Replay, TheReplayTextLandsWithTheRecordWhetherTheFirstSubmissionIsRecordedOrRefused) {
    for (const int failFirst : {0, 1}) {
        SCOPED_TRACE(failFirst ? "the first submission refused" : "the first submission recorded");
        testing_support::TempFolder folder;
        eng::Engine engine;
        pegfall::LocalPlatform& platform = InstallGame(engine, folder.path, 5, failFirst);
        platform.StartMatch(0x44);
        engine.Service<eng::Input>().SetSource(pegfall::MakeRandomBot(0x44));
        const int limit = static_cast<int>(pegfall::kMaxMatchSeconds / kFrame);
        const auto submitted = [&] {
            const std::vector<pegfall::MatchRecord> history = platform.History(1);
            return !history.empty() && history[0].state == pegfall::SubmissionState::Submitted;
        };
        ASSERT_TRUE(engine.RunUntil(submitted, limit, kFrame)) << "the match was never recorded as submitted";
        ASSERT_TRUE(platform.LastReplay().has_value());
        EXPECT_EQ(platform.SubmissionsMade(), failFirst + 1);
        const std::string& text = platform.LastReplayText();
        EXPECT_EQ(&text, &platform.LastReplayText()) << "the text is written once and kept";
        EXPECT_EQ(text, platform.LastReplay()->ToText());
        const std::optional<std::string> stored = platform.Store().Replay(platform.History(1)[0].id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, text);
        const pegfall::ReplayReadResult read = pegfall::ParseReplay(*stored);
        ASSERT_TRUE(read.replay) << read.error;
        EXPECT_FALSE(read.inputsEdited);
        EXPECT_EQ(read.replay->frames, platform.LastReplay()->frames);
    }
}

// A headless session keeps the replay text with its record only where the
// records outlive it (a data folder); either way its replay is handed over.
TEST(Replay, AHeadlessSessionStoresItsReplayTextOnlyInRecordsThatOutliveIt) {
    testing_support::TempFolder folder;
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "records in a folder" : "records in memory");
        pegfall::MatchSessionDef def;
        def.seed = 0x33;
        if (onDisk) def.dataFolder = folder.path;
        pegfall::MatchSession session(def);
        session.Start(pegfall::MakeRandomBot(0x33));
        const int limit = static_cast<int>(pegfall::kMaxMatchSeconds / kFrame);
        for (int i = 0; i < limit && !session.Ended(); ++i) session.Frame(kFrame);
        ASSERT_TRUE(session.Ended());
        session.Frame(kFrame);
        const std::vector<pegfall::MatchRecord> history = session.platform().History(1);
        ASSERT_EQ(history.size(), 1u);
        const std::optional<std::string> stored = session.platform().Store().Replay(history[0].id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, onDisk ? session.replay()->ToText() : std::string());
    }
}

// A session with its records in memory touches no file: a pending scores
// file in the working folder (a player's own, when the command runs in the
// data folder) is neither read, retried into the session, nor removed.
TEST(Replay, AHeadlessSessionInMemoryLeavesAPendingScoresFileInTheWorkingFolderAlone) {
    testing_support::TempFolder folder;
    const std::filesystem::path pending = folder.path / pegfall::LocalPlatform::pendingFileName;
    const std::string content =
        R"({"version":1,"scores":[{"id":0,"seed":null,"board":"Open Field","started":"2026-12-26 10:00:00",)"
        R"("player":"Player","score":"999","replay":""}]})";
    std::ofstream(pending) << content;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 0x33});
    std::filesystem::current_path(before);
    EXPECT_TRUE(played.ended);
    EXPECT_EQ(played.submissions, 1);
    EXPECT_EQ(played.submissionsSucceeded, 1);
    std::ifstream in(pending);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, content);
}

// One replay, edited in each of the ways a cheat or a damaged file would:
// each is caught, and the message says what differs.
TEST(Replay, AnEditedReplayIsCaughtAndTheMessageSaysWhatDiffers) {
    eng::ScopedLogCapture log;
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 3});
    ASSERT_TRUE(played.ended);
    const std::string text = played.replay.ToText();
    const std::string score = std::to_string(played.replay.finalScore);

    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    // The first touch's press, moved: another aim for the first shot.
    const size_t press = text.find("touch move 0 ");
    ASSERT_NE(press, std::string::npos);
    std::string movedTouch = text;
    movedTouch.replace(press, 13, "touch move 0 1");
    std::string retimed = Replace(text, "frame 0.016666668\ntouch down", "frame 0.02\ntouch down");
    const Case cases[] = {
        {"score", Replace(text, "meta final-score " + score, "meta final-score " + score + "0"),
         "the final score differs: the replay says " + score + "0"},
        {"seed", Replace(text, "meta seed 0000000000000003", "meta seed 0000000000000004"), "the board differs"},
        {"input", movedTouch, "were edited after the recording"},
        {"frame time", retimed, "were edited after the recording"},
        {"hash", Replace(text, "meta hash " + eng::StateHash::ToHex(played.hash), "meta hash 0123456789abcdef"),
         "the end-state hash differs: the replay says 0123456789abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pegfall::ReplayReadResult read = pegfall::ParseReplay(c.text);
        ASSERT_TRUE(read.replay) << read.error;
        const pegfall::VerifyResult result = pegfall::VerifyReplay(*read.replay, read.inputsEdited);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(Says(result, c.says)) << (result.differences.empty() ? "no difference" : result.differences[0]);
    }
    // The frame time edit is caught by the re-simulation too, hash or no hash.
    const pegfall::ReplayReadResult read = pegfall::ParseReplay(retimed);
    ASSERT_TRUE(read.replay);
    EXPECT_FALSE(pegfall::VerifyReplay(*read.replay, false).ok);
}

TEST(Replay, ATruncatedOrMalformedReplayIsRefusedWithAClearError) {
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 5});
    ASSERT_TRUE(played.ended);
    const std::string text = played.replay.ToText();
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {text.substr(0, text.size() * 2 / 3), ""},
        {text.substr(0, text.find("meta hash")), "the replay has no 'meta hash' line"},
        {"", "not an input script"},
        {"garbage\n", ""},
        {Replace(text, "meta screen 540x960", "meta screen 0x960"), "'meta screen 0x960' is not a screen size"},
        {Replace(text, "meta start-time 0", "meta start-time -1"), "the start clocks must be finite"},
        {Replace(text, "meta start-real-time 0", "meta start-real-time 1e300"), "the start clocks must be finite"},
        {Replace(text, "meta start-physics 0", "meta start-physics 5"), "'meta start-physics' must be below 0.2 s"},
        {Replace(text, "meta end ", "meta end nowhere-"), "is not board-cleared, balls-gone or time-out"},
        {Replace(text, "meta frames ", "meta frames 1"), "it is truncated or was edited"},
        {Replace(text, "meta cosmetic-seed 5", "meta cosmetic-seed five"), "'meta cosmetic-seed five' is not a whole number"},
    };
    for (const Case& c : cases) {
        const pegfall::ReplayReadResult read = pegfall::ParseReplay(c.text);
        EXPECT_FALSE(read.replay.has_value()) << c.text.substr(0, 80);
        EXPECT_FALSE(read.error.empty());
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
}

// On this seed's board every second shot the aim bot tries ends with the
// ball riding the pendulum, never found stuck, until the clock ends the
// match: the tries must follow the match to its end rather than give up.
TEST(Replay, TheAimBotFollowsATryToTheMatchsEndWhenItsBallNeverLeavesPlay) {
    const pegfall::SimulationResult r =
        pegfall::Simulate({.seed = 10133175, .bot = pegfall::BotKind::Aim, .candidates = 3});
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.violations.empty()) << r.violations.front();
    EXPECT_TRUE(pegfall::VerifyReplay(r.replay).ok);
}

TEST(Replay, ABoardNameWithSpacesAndOtherLettersReadsBack) {
    const std::string names[] = {"Layout_0_Open Field", "100% Pegs", "Fl\xc3\xbcgel\tzwei", std::string(300, 'x')};
    for (const std::string& name : names) {
        MatchReplay replay;
        replay.board = name;
        replay.end = "time-out";
        const pegfall::ReplayReadResult read = pegfall::ParseReplay(replay.ToText());
        ASSERT_TRUE(read.replay) << read.error;
        EXPECT_EQ(pegfall::BoardWord(read.replay->board), pegfall::BoardWord(name));
        if (name.size() < 100) {
            EXPECT_EQ(read.replay->board, name);
        }
    }
}

TEST(Replay, BothBotsPlayWholeMatchesThatPassTheSoakChecksAndVerify) {
    for (pegfall::BotKind bot : {pegfall::BotKind::Random, pegfall::BotKind::Aim}) {
        SCOPED_TRACE(pegfall::BotKindName(bot));
        const pegfall::SimulationResult r = pegfall::Simulate({.seed = 11, .bot = bot, .candidates = 3});
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(r.violations.empty()) << r.violations.front();
        EXPECT_GT(r.shots, 0);
        EXPECT_EQ(r.replay.hash, r.hash);
        EXPECT_TRUE(pegfall::VerifyReplay(r.replay).ok);
        // A second run of the same seed is the same match.
        const pegfall::SimulationResult again = pegfall::Simulate({.seed = 11, .bot = bot, .candidates = 3});
        EXPECT_EQ(again.ToJson(), r.ToJson());
    }
}

}  // namespace
