// Scores whose records cannot be written are never dropped: real SQLite files
// in a temporary folder, made unusable from the start of the run (a lock held
// by another connection, a read-only folder, records of a newer schema). The
// score stays pending through leaving the match (and, where it can be kept
// beside the records, through the next launch), shows as pending in the
// history, lands by itself once the records can be written, and is recorded
// exactly once.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

#include "PlatformFixture.h"
#include "engine/ui/Text.h"
#include "game/scenes/LobbyScene.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/MatchStore.h"
#include "game/tournament/ResultsOverlay.h"
#include "game/tournament/TournamentService.h"
#include "support/LockedFolder.h"

namespace {

using pegfall::MatchRecord;
using pegfall::SubmissionState;
using pegfall::TournamentService;
using tournament_test::PlatformFixture;

// One way of making the records unusable for a while.
struct Fault {
    virtual ~Fault() = default;
    // False when this machine cannot make the fault.
    virtual bool Apply(const std::filesystem::path& folder, const std::filesystem::path& records) = 0;
    virtual void Lift() = 0;
    // Whether the pending file beside the records can be written meanwhile.
    virtual bool KeepsAcrossLaunches() const = 0;
};

struct HeldLock : Fault {
    sqlite3* other = nullptr;
    bool Apply(const std::filesystem::path&, const std::filesystem::path& records) override {
        if (sqlite3_open(records.c_str(), &other) != SQLITE_OK) return false;
        return sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void Lift() override {
        if (!other) return;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    }
    bool KeepsAcrossLaunches() const override { return true; }
    ~HeldLock() override { Lift(); }
};

struct NewerSchema : Fault {
    std::filesystem::path file;
    bool Apply(const std::filesystem::path&, const std::filesystem::path& records) override {
        file = records;
        std::filesystem::remove(records);
        sqlite3* db = nullptr;
        if (sqlite3_open(records.c_str(), &db) != SQLITE_OK) return false;
        const bool ok = sqlite3_exec(db, "CREATE TABLE future (x); PRAGMA user_version = 9;", nullptr, nullptr,
                                     nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }
    // The player installs this build's records again: the newer file goes.
    void Lift() override { std::filesystem::remove(file); }
    bool KeepsAcrossLaunches() const override { return true; }
};

struct ReadOnlyFolder : Fault {
    std::unique_ptr<testing_support::LockedFolder> lock;
    std::unique_ptr<testing_support::LockedFolder> fileLock;
    // The records file is there and can be read, but neither it nor its
    // folder takes a change.
    bool Apply(const std::filesystem::path& folder, const std::filesystem::path& records) override {
        fileLock = std::make_unique<testing_support::LockedFolder>(records);
        lock = std::make_unique<testing_support::LockedFolder>(folder);
        return lock->locked && fileLock->locked;
    }
    void Lift() override {
        if (lock) lock->Unlock();
        if (fileLock) fileLock->Unlock();
    }
    bool KeepsAcrossLaunches() const override { return false; }
};

struct Case {
    const char* name;
    std::function<std::unique_ptr<Fault>()> make;
};

class PendingScoreTest : public PlatformFixture, public ::testing::WithParamInterface<Case> {
protected:
    void Submit(const std::string& text) {
        TournamentService::SubmitScore(
            text, [this] { ++successes; }, [this](const std::string&) { ++failures; });
        Frames(1);
    }
    int SuccessfulSubmissions(int64_t matchId) {
        int count = 0;
        for (const pegfall::SubmissionRecord& s : platform->Store().Submissions(matchId)) count += s.succeeded;
        return count;
    }
    std::filesystem::path PendingFile() const { return folder.path / pegfall::LocalPlatform::pendingFileName; }

    int successes = 0;
    int failures = 0;
};

TEST_P(PendingScoreTest, APendingScoreOutlivesLeavingAndLandsOnceTheRecordsCanBeWritten) {
    std::unique_ptr<Fault> fault = GetParam().make();
    bool applied = false;
    Restart([&] { applied = fault->Apply(folder.path, RecordsFile()); });
    if (!applied) GTEST_SKIP() << "this machine cannot make the fault";

    clockText = "2026-12-24 08:00:00";
    platform->StartMatch(0x77);
    Frames(2);
    Submit("640");
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(platform->PendingScores(), 1);
    EXPECT_TRUE(platform->Results().waitingForRecords);

    // The player leaves: the score stays pending and the history says so.
    platform->ReturnToLobby();
    Frames(2);
    EXPECT_FALSE(platform->InMatch());
    ASSERT_EQ(platform->PendingScores(), 1);
    std::vector<MatchRecord> history = platform->History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().seed, 0x77u);
    EXPECT_EQ(history.front().state, SubmissionState::Pending);
    EXPECT_EQ(history.front().score, "640");

    // The background retry goes on failing quietly while the records stay unusable.
    Frames(60 * 5);
    EXPECT_EQ(platform->PendingScores(), 1);

    if (fault->KeepsAcrossLaunches()) {
        // The next launch, the records still unusable: the score is still pending.
        EXPECT_TRUE(std::filesystem::exists(PendingFile()));
        Restart();
        EXPECT_EQ(platform->PendingScores(), 1);
        EXPECT_EQ(platform->History().at(0).state, SubmissionState::Pending);
    }

    // The records can be written again: the score lands by itself within a retry.
    eng::ScopedLogCapture log;
    fault->Lift();
    clockText = "2026-12-24 08:05:00";
    Frames(150);
    EXPECT_EQ(platform->PendingScores(), 0);
    EXPECT_FALSE(std::filesystem::exists(PendingFile()));
    history = platform->History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].seed, 0x77u);
    EXPECT_EQ(history[0].started, "2026-12-24 08:00:00");
    EXPECT_EQ(history[0].state, SubmissionState::Submitted);
    EXPECT_EQ(history[0].score, "640");
    EXPECT_EQ(SuccessfulSubmissions(history[0].id), 1);
    // Its replay was kept with it and verifies as the match.
    const std::optional<std::string> replay = platform->Store().Replay(history[0].id);
    ASSERT_TRUE(replay.has_value());
    EXPECT_NE(replay->find("seed 0000000000000077"), std::string::npos) << *replay;

    // And once more at the next launch: nothing is recorded twice.
    Restart();
    Frames(150);
    ASSERT_EQ(platform->History().size(), 1u);
    EXPECT_EQ(SuccessfulSubmissions(platform->History()[0].id), 1);
}

// The summary's own retry and the background one never record the score twice.
TEST_P(PendingScoreTest, TheGamesRetryAfterTheBackgroundLandedSucceedsWithoutASecondRecord) {
    std::unique_ptr<Fault> fault = GetParam().make();
    bool applied = false;
    Restart([&] { applied = fault->Apply(folder.path, RecordsFile()); });
    if (!applied) GTEST_SKIP() << "this machine cannot make the fault";
    platform->StartMatch(0x78);
    Frames(2);
    Submit("500");
    ASSERT_EQ(failures, 1);
    fault->Lift();
    Frames(150);
    ASSERT_EQ(platform->PendingScores(), 0);
    // Still in the summary: the screen says the score is in.
    EXPECT_EQ(platform->Results().lastSubmissionSucceeded, std::optional<bool>(true));
    Submit("500");
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(platform->InMatch());
    ASSERT_EQ(platform->History().size(), 1u);
    EXPECT_EQ(SuccessfulSubmissions(platform->History()[0].id), 1);
}

// Every use of unusable records fails the same way, whatever it was doing:
// the problem is logged once, not once per kind of use.
TEST_P(PendingScoreTest, TheRecordsProblemIsLoggedOnceHoweverTheRecordsAreUsed) {
    std::unique_ptr<Fault> fault = GetParam().make();
    bool applied = false;
    eng::ScopedLogCapture log;
    Restart([&] { applied = fault->Apply(folder.path, RecordsFile()); });
    if (!applied) GTEST_SKIP() << "this machine cannot make the fault";
    for (int round = 0; round < 10; ++round) {
        platform->StartMatch(0x80 + static_cast<uint64_t>(round));
        Frames(2);
        Submit("100");
        platform->History();
        platform->SetPlayerName("Ada");
        platform->ReturnToLobby();
        Frames(2);
    }
    int errors = 0;
    for (const eng::LogLine& line : log->lines) errors += line.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(platform->PendingScores(), 10);
}

// What a player sees: the results screen in plain words, the way back to the
// lobby, the match pending in the history, and then recorded by itself.
TEST_P(PendingScoreTest, TheLobbyShowsTheScorePendingUntilItLands) {
    lobbyBuilder = [](eng::Scene& scene) { pegfall::BuildLobbyScene(scene); };
    std::unique_ptr<Fault> fault = GetParam().make();
    bool applied = false;
    Restart([&] { applied = fault->Apply(folder.path, RecordsFile()); });
    if (!applied) GTEST_SKIP() << "this machine cannot make the fault";
    platform->StartMatch(0x79);
    Frames(2);
    platform->ReportBoard("Dense Lattice");
    TournamentService::SubmitScore(
        "820", [] {}, [](const std::string&) { TournamentService::DisplayResultsWithScore(820); });
    Frames(2);
    pegfall::ResultsOverlay& overlay = *pegfall::ResultsOverlay::Find(*engine);
    ASSERT_TRUE(overlay.panel->activeSelf());
    EXPECT_EQ(overlay.statusText->text, "Your score will be sent when the records can be written.");
    EXPECT_FALSE(overlay.closeButton->activeSelf());

    overlay.BackToLobby();
    Frames(3);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Lobby);
    pegfall::LobbyScreen& lobby = *engine->activeScene()->FindObjectOfType<pegfall::LobbyScreen>();
    EXPECT_EQ(lobby.rows[0].state->text, "Pending");
    EXPECT_EQ(lobby.rows[0].board->text, "Dense Lattice");
    EXPECT_EQ(lobby.rows[0].score->text, "820");

    fault->Lift();
    Frames(150);
    EXPECT_EQ(platform->PendingScores(), 0) << platform->Store().LastError();
    EXPECT_EQ(lobby.rows[0].state->text, "Submitted");
    EXPECT_EQ(lobby.rows[1].root->activeSelf(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PendingScoreTest,
    ::testing::Values(Case{"HeldLock", [] { return std::unique_ptr<Fault>(new HeldLock); }},
                      Case{"NewerSchema", [] { return std::unique_ptr<Fault>(new NewerSchema); }},
                      Case{"ReadOnlyFolder", [] { return std::unique_ptr<Fault>(new ReadOnlyFolder); }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
