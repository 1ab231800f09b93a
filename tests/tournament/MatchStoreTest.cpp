// The match records against real SQLite files in a temporary folder: the
// versioned schema and its migration from an older file, a newer file left
// alone, a file that is not a database or is damaged set aside, persistence across runs,
// and text that would break pasted SQL stored as it is.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>

#include <thread>
#include <vector>

#include "PlatformFixture.h"
#include "game/tournament/MatchStore.h"
#include "support/TempFolder.h"

namespace {

using pegfall::MatchRecord;
using pegfall::MatchStore;
using pegfall::StoredPlayer;
using pegfall::SubmissionRecord;
using pegfall::SubmissionState;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

// Runs SQL on a file of its own connection (a file written by another build).
void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(code, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

class MatchStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.path / MatchStore::defaultFileName; }
    TempFolder folder;
};

TEST_F(MatchStoreTest, AFreshFileIsCreatedAtTheCurrentVersion) {
    MatchStore store(File());
    ASSERT_TRUE(store.Open()) << store.LastError();
    EXPECT_EQ(store.FileSchemaVersion(), MatchStore::schemaVersion);
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_TRUE(store.RecentMatches(10).empty());
    EXPECT_FALSE(store.LoadPlayer().has_value());
}

TEST_F(MatchStoreTest, AVersionOneFileIsMigratedAndKeepsItsMatches) {
    // The layout the first release wrote.
    RunSql(File(),
           "CREATE TABLE player (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT NULL);"
           "CREATE TABLE matches (id INTEGER PRIMARY KEY AUTOINCREMENT, seed INTEGER,"
           "  board TEXT NOT NULL DEFAULT '', started TEXT NOT NULL, finished TEXT NOT NULL DEFAULT '',"
           "  score TEXT NOT NULL DEFAULT '',"
           "  state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'submitted', 'failed')),"
           "  player TEXT NOT NULL);"
           "INSERT INTO player (id, name) VALUES (1, 'Ada');"
           "INSERT INTO matches (seed, board, started, finished, score, state, player)"
           "  VALUES (-1, 'Layout3', '2026-12-01 09:00:00', '2026-12-01 09:02:30', '905', 'submitted', 'Ada');"
           "PRAGMA user_version = 1;");

    eng::ScopedLogCapture log;
    MatchStore store(File());
    ASSERT_TRUE(store.Open()) << store.LastError();
    EXPECT_EQ(store.FileSchemaVersion(), MatchStore::schemaVersion);
    EXPECT_TRUE(log->Contains("Match records " + File().string() + " moved to schema version 2", eng::LogLevel::Info));
    EXPECT_TRUE(log->Contains("Match records " + File().string() + " moved to schema version 3", eng::LogLevel::Info));

    // The old match reads back, its seed's 64 bits intact.
    std::vector<MatchRecord> matches = store.RecentMatches(10);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].seed, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(matches[0].board, "Layout3");
    EXPECT_EQ(matches[0].score, "905");
    EXPECT_EQ(matches[0].state, SubmissionState::Submitted);
    // A match of an older file has no replay.
    EXPECT_EQ(store.Replay(matches[0].id), std::optional<std::string>(""));

    // The new columns have their defaults, and the new table takes attempts.
    std::optional<StoredPlayer> player = store.LoadPlayer();
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->name, "Ada");
    EXPECT_EQ(player->musicVolume, 1.0f);
    EXPECT_EQ(player->sfxVolume, 1.0f);
    SubmissionRecord attempt;
    attempt.scoreText = "905";
    attempt.time = "2026-12-01 09:02:31";
    attempt.succeeded = true;
    EXPECT_TRUE(store.RecordSubmission(matches[0], attempt)) << store.LastError();
    EXPECT_EQ(store.Submissions(matches[0].id).size(), 1u);

    // Opening again runs nothing more.
    store.Close();
    log->Clear();
    ASSERT_TRUE(store.Open());
    for (const eng::LogLine& line : log->lines) EXPECT_EQ(line.text.find("moved to schema version"), std::string::npos);
}

TEST_F(MatchStoreTest, AFileFromANewerBuildIsLeftUntouched) {
    RunSql(File(), "CREATE TABLE future (x); PRAGMA user_version = 9;");
    const std::string before = ReadText(File());
    eng::ScopedLogCapture log;
    MatchStore store(File());
    EXPECT_FALSE(store.Open());
    EXPECT_EQ(store.LastError(), "the file has schema version 9, newer than this build knows (3)");
    EXPECT_TRUE(log->Contains("Match records " + File().string() +
                                  " were written by a newer build (the file has schema version 9, newer than this "
                                  "build knows (3)); they are left untouched",
                              eng::LogLevel::Error));
    EXPECT_EQ(ReadText(File()), before);
    // Every later use fails the same way, logged once.
    MatchRecord match;
    match.started = "2026-12-23 10:00:00";
    EXPECT_FALSE(store.InsertMatch(match));
    int logged = 0;
    for (const eng::LogLine& line : log->lines) logged += line.text.find("were written by a newer build") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

TEST_F(MatchStoreTest, AFileThatIsNotADatabaseIsSetAsideAndAFreshOneStarted) {
    const std::string garbage(4096, 'x');
    WriteText(File(), garbage);
    std::filesystem::path aside = File();
    aside += ".corrupt";
    WriteText(aside, "an earlier one");

    eng::ScopedLogCapture log;
    MatchStore store(File());
    ASSERT_TRUE(store.Open()) << store.LastError();
    std::filesystem::path second = File();
    second += ".corrupt.1";
    EXPECT_EQ(ReadText(second), garbage);
    EXPECT_EQ(ReadText(aside), "an earlier one");
    EXPECT_TRUE(tournament_test::HasLineStarting(*log, eng::LogLevel::Warning,
                                                 "Match records " + File().string() + " are not a database ("));
    EXPECT_EQ(store.FileSchemaVersion(), MatchStore::schemaVersion);
}

// Random bytes over a page of a real records file: the file is a database
// that fails its integrity check. It is set aside like any damaged file, the
// player's name is kept in the fresh one, and that holds at the next launch.
TEST_F(MatchStoreTest, ARecordsFileThatFailsItsIntegrityCheckIsSetAsideAndThePlayerKept) {
    {
        MatchStore store(File());
        ASSERT_TRUE(store.SavePlayer({1, "Ada", 0.5f, 0.25f}));
    }
    // Enough matches for the file to span several pages, in one statement.
    RunSql(File(),
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
           "INSERT INTO matches (seed, board, started, player) "
           "SELECT i, printf('Board %d %.40c', i, 'b'), '2026-12-23 10:00:00', 'Ada' FROM n;");
    std::string bytes = ReadText(File());
    ASSERT_GT(bytes.size(), 3u * 4096u);
    // Page 3 holds the matches table's first leaf (page 2 the player's).
    uint32_t noise = 12345;
    for (size_t i = 2 * 4096; i < 3 * 4096; ++i) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(noise >> 24);
    }
    WriteText(File(), bytes);

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "the launch that finds the damage" : "the next launch");
        eng::ScopedLogCapture log;
        MatchStore store(File());
        ASSERT_TRUE(store.Open()) << store.LastError();
        const std::optional<StoredPlayer> player = store.LoadPlayer();
        ASSERT_TRUE(player.has_value());
        EXPECT_EQ(player->name, "Ada");
        EXPECT_EQ(player->musicVolume, 0.5f);
        std::filesystem::path aside = File();
        aside += ".corrupt";
        EXPECT_EQ(ReadText(aside), bytes);
        EXPECT_EQ(tournament_test::HasLineStarting(*log, eng::LogLevel::Warning,
                                                   "Match records " + File().string() + " are damaged ("),
                  launch == 0);
        EXPECT_TRUE(store.RecentMatches(10).empty());
    }
}

TEST_F(MatchStoreTest, TextIsBoundNotPasted) {
    MatchStore store(File());
    ASSERT_TRUE(store.Open());
    StoredPlayer player;
    player.name = "Robert'); DROP TABLE matches;--";
    ASSERT_TRUE(store.SavePlayer(player));
    MatchRecord match;
    match.started = "2026-12-23 10:00:00";
    match.player = player.name;
    match.board = "x' OR '1'='1";
    ASSERT_TRUE(store.InsertMatch(match));
    EXPECT_EQ(store.LoadPlayer()->name, player.name);
    ASSERT_EQ(store.RecentMatches(5).size(), 1u);
    EXPECT_EQ(store.RecentMatches(5)[0].board, match.board);
}

// A submission written with its match's replay keeps both in one
// transaction: a success and a failure each land with the replay, and a
// write that cannot take the file's lock leaves neither behind.
TEST_F(MatchStoreTest, ASubmissionWrittenWithItsReplayKeepsBothOrNeither) {
    const std::string replay = "pegfall-input 1\nmeta seed 00000000000000AB\nframes 3 0.016666668\n";
    struct Case {
        const char* name;
        bool succeeded;
        bool locked;
    };
    for (const Case c : {Case{"succeeded", true, false}, Case{"failed", false, false}, Case{"locked", true, true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File());
        MatchStore store(File());
        MatchRecord match;
        match.seed = 0xAB;
        match.started = "2026-12-26 14:00:00";
        match.player = "Ada";
        ASSERT_TRUE(store.InsertMatch(match));
        sqlite3* other = nullptr;
        if (c.locked) {
            ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        SubmissionRecord submission;
        submission.scoreText = "910";
        submission.time = "2026-12-26 14:01:00";
        submission.succeeded = c.succeeded;
        if (!c.succeeded) submission.reason = "refused";
        const bool written = store.RecordSubmission(match, submission, &replay);
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        EXPECT_EQ(written, !c.locked);
        EXPECT_EQ(store.Replay(match.id), std::optional<std::string>(c.locked ? "" : replay));
        EXPECT_EQ(store.Submissions(match.id).size(), c.locked ? 0u : 1u);
        EXPECT_EQ(store.FindMatch(match.id)->state, c.locked    ? SubmissionState::Pending
                                                    : c.succeeded ? SubmissionState::Submitted
                                                                  : SubmissionState::Failed);
    }
}

TEST_F(MatchStoreTest, HistoryIsNewestFirstAndLimited) {
    MatchStore store(File());
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        MatchRecord match;
        match.seed = seed;
        match.started = "2026-12-23 10:00:0" + std::to_string(seed);
        ASSERT_TRUE(store.InsertMatch(match));
    }
    std::vector<MatchRecord> recent = store.RecentMatches(3);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].seed, 5u);
    EXPECT_EQ(recent[2].seed, 3u);
}

TEST(InMemoryMatchStore, KeepsItsRecordsWhileOpenAndTheNextStoreStartsEmptyWithIdsFromOne) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        MatchStore store(MatchStore::inMemory);
        ASSERT_TRUE(store.Open()) << store.LastError();
        EXPECT_EQ(store.FileSchemaVersion(), MatchStore::schemaVersion);
        EXPECT_TRUE(store.RecentMatches(10).empty());
        EXPECT_FALSE(store.LoadPlayer().has_value());
        MatchRecord match;
        match.seed = 7;
        match.started = "2026-12-23 10:00:00";
        match.player = "Ada";
        ASSERT_TRUE(store.InsertMatch(match));
        EXPECT_EQ(match.id, 1);
        SubmissionRecord submission;
        submission.scoreText = "770";
        submission.time = "2026-12-23 10:02:00";
        submission.succeeded = true;
        ASSERT_TRUE(store.RecordSubmission(match, submission));
        ASSERT_TRUE(store.SetReplay(match.id, "pegfall-input 1\n"));
        ASSERT_TRUE(store.SavePlayer({.name = "Ada"}));
        // The same statements again, one while another of its text runs.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(store.FindMatch(match.id)->state, SubmissionState::Submitted);
        EXPECT_EQ(store.Submissions(match.id).size(), 1u);
        EXPECT_EQ(*store.Replay(match.id), "pegfall-input 1\n");
    }
    // The connection, emptied (a match and its submission among the rows),
    // waits for the next in-memory store of this thread.
    EXPECT_EQ(MatchStore::IdleInMemoryConnections(), 1u);
    // Nothing of it reached a file.
    EXPECT_FALSE(std::filesystem::exists(MatchStore::inMemory));
}

TEST(InMemoryMatchStore, StoresOnSeveralThreadsAtOnceKeepTheirOwnRecords) {
    std::vector<std::thread> threads;
    std::vector<int> found(4, -1);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&found, t] {
            for (int run = 0; run < 5; ++run) {
                MatchStore store(MatchStore::inMemory);
                for (int m = 0; m <= t; ++m) {
                    MatchRecord match;
                    match.started = "2026-12-23 10:00:00";
                    if (!store.InsertMatch(match)) return;
                }
                found[static_cast<size_t>(t)] = static_cast<int>(store.RecentMatches(100).size());
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(found, (std::vector<int>{1, 2, 3, 4}));
}

// A thread's idle in-memory connections are closed with their statements
// when the thread ends: nothing of them stays allocated (a connection
// closed with statements still open is kept by SQLite for ever).
TEST(InMemoryMatchStore, AThreadThatEndsLeavesNoConnectionOrStatementBehind) {
    auto storeOnAThread = [] {
        std::thread([] {
            // Left empty, its connection is kept for the thread's next store,
            // with the statements it prepared.
            MatchStore store(MatchStore::inMemory);
            ASSERT_TRUE(store.Open()) << store.LastError();
            EXPECT_TRUE(store.RecentMatches(10).empty());
        }).join();
    };
    auto heapInUse = [] { return mallinfo2().uordblks; };
    // SQLite's own first use (its start-up allocations) is not counted.
    storeOnAThread();
    const size_t before = heapInUse();
    storeOnAThread();
    // A kept connection with its schema is tens of kilobytes.
    EXPECT_LT(heapInUse(), before + 4096);
}

class PersistenceTest : public tournament_test::PlatformFixture {};

TEST_F(PersistenceTest, MatchesThePlayerAndTheVolumesOutliveTheRun) {
    ASSERT_TRUE(platform->SetPlayerName("  Grace  "));
    pegfall::TournamentService::SetPlatformMusicVolume(0.25f);
    pegfall::TournamentService::SetPlatformSfxVolume(1.5f);
    platform->StartMatch(0xABCDEF0123456789ull);
    pegfall::TournamentService::ReportBoard("Layout2");
    pegfall::TournamentService::SubmitScore("770", [] {}, [](const std::string&) {});
    Frames(1);
    platform->StartMatch(0x11);
    Frames(1);
    platform->ReturnToLobby();

    Restart();
    EXPECT_EQ(platform->GetPlayer().name, "Grace");
    EXPECT_EQ(platform->MusicVolume(), 0.25f);
    EXPECT_EQ(platform->SfxVolume(), 1.0f);
    std::vector<MatchRecord> history = platform->History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].seed, 0x11u);
    EXPECT_EQ(history[0].state, SubmissionState::Pending);
    EXPECT_EQ(history[0].score, "");
    EXPECT_EQ(history[1].seed, 0xABCDEF0123456789ull);
    EXPECT_EQ(history[1].board, "Layout2");
    EXPECT_EQ(history[1].score, "770");
    EXPECT_EQ(history[1].player, "Grace");
    EXPECT_EQ(history[1].state, SubmissionState::Submitted);
}

TEST_F(PersistenceTest, PlayerNamesAreCheckedAndVolumesMustBeNumbers) {
    struct Case {
        const char* name;
        bool accepted;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"Ada", true, ""},
        {"   ", false, "Type a name for the player."},
        {"tab\tinside", false, "A name cannot hold control characters."},
        {"ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", true, ""},  // 24 characters, 48 bytes
        {"abcdefghijklmnopqrstuvwxy", false, "A name has at most 24 characters."},
    };
    for (const Case& c : cases) {
        std::string problem = "unset";
        EXPECT_EQ(platform->SetPlayerName(c.name, &problem), c.accepted) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
    EXPECT_EQ(platform->GetPlayer().name, "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ");

    eng::ScopedLogCapture log;
    pegfall::TournamentService::SetPlatformMusicVolume(std::nanf(""));
    EXPECT_EQ(platform->MusicVolume(), 1.0f);
    EXPECT_TRUE(log->Contains("A platform music volume of NaN was refused; volumes are linear, from 0 to 1",
                              eng::LogLevel::Warning));
}

}  // namespace
