// The lobby's logic without its screen: matches on a new or a typed seed, the
// history rows in the player's culture, renaming, and the way back.

#include <gtest/gtest.h>

#include <fstream>

#include "PlatformFixture.h"
#include "engine/text/Culture.h"
#include "game/GameScripts/BoardSet.h"
#include "game/tournament/Lobby.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace {

using pegfall::Lobby;
using pegfall::LobbyRow;
using pegfall::TournamentService;
using tournament_test::PlatformFixture;

// Each test calls the lobby directly and then checks its return value, its message, the active
// scene and the rows or match left on the platform. Scene changes are only checked after Frames(),
// which gives a requested load time to happen. SetUp builds the lobby on the fixture's platform,
// so a test that calls Restart has to build a new one before going on.
class LobbyTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        lobby = std::make_unique<Lobby>(*platform);
    }
    // The callbacks are empty because the tests read the outcome from the history; the frame lets
    // the submission land first.
    void Submit(const std::string& text) {
        TournamentService::SubmitScore(text, [] {}, [](const std::string&) {});
        Frames(1);
    }
    std::unique_ptr<Lobby> lobby;
};

TEST_F(LobbyTest, ANewMatchGetsAFreshSeedAndLoadsTheGame) {
    const uint64_t seed = lobby->StartNewMatch();
    EXPECT_EQ(seed, 0x1000u);
    Frames(2);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Game);
    eng::SharedRandom stream(seed);
    // The first value the game drew must be the first value of a stream on the same seed, which
    // proves the returned seed is the one the board was built from.
    EXPECT_EQ(Drawer()->drawn.at(0), stream.Value());
    // The next one differs.
    EXPECT_NE(lobby->StartNewMatch(), seed);
}

TEST_F(LobbyTest, ATypedSeedPlaysThatBoardAndABadOneIsExplained) {
    EXPECT_FALSE(lobby->PlaySeed("not a seed"));
    EXPECT_EQ(lobby->Message(), "A seed holds only the hexadecimal digits 0-9 and A-F.");
    // As many frames as a real load gets, so one requested by mistake would show in the next
    // checks.
    Frames(2);
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    EXPECT_FALSE(platform->InMatch());

    // Outer spaces, the 0x prefix and lower case are all accepted, and success clears the message
    // the refusal left.
    EXPECT_TRUE(lobby->PlaySeed(" 0xc0ffee "));
    EXPECT_EQ(lobby->Message(), "");
    Frames(2);
    EXPECT_EQ(platform->CurrentMatch()->seed, 0xC0FFEEu);
    eng::SharedRandom stream(0xC0FFEE);
    EXPECT_EQ(Drawer()->drawn.at(0), stream.Value());
}

// A board set with a file that did not load: no way into a match starts
// one, the lobby says why, and no match row is written.
TEST_F(LobbyTest, NoMatchStartsWhenABoardDidNotLoad) {
    testing_support::TempFolder boards;
    std::ofstream(boards.path / "1-good.json") << R"({"format": 1, "name": "Good", "pegs": [{"position": [0, 0]}]})";
    // The text stops after a trailing comma with the outer brace still open. One such file makes
    // the whole set unusable, although 1-good.json is complete.
    std::ofstream(boards.path / "2-broken.json") << R"({"format": 1, "name": "Broken", "pegs": [{"position": [0, 0]}],)";
    testing_support::ScopedEnvironment environment;
    environment.Set("PEGFALL_BOARD_DIR", boards.path.string());
    ASSERT_FALSE(pegfall::GameBoards().Usable());

    const std::string why = lobby->BoardsProblem();
    // rfind with position 0 matches only at the start, so the parser's own wording after the line
    // number is left open.
    EXPECT_EQ(why.rfind("No match can start: the boards did not load (Board file 2-broken.json, at line 1", 0), 0u)
        << why;
    LobbyRow row;
    // The row carries a playable seed, so PlayAgain can only refuse because of the boards.
    row.matchId = 1;
    row.seed = "000000000000002A";
    row.seedValue = 0x2Au;
    // StartNewMatch returns a seed, not a bool; comparing it with 0 lets all three ways be checked
    // alike.
    const std::function<bool()> ways[] = {
        [&] { return lobby->StartNewMatch() != 0; },
        [&] { return lobby->PlaySeed("2A"); },
        [&] { return lobby->PlayAgain(row); },
    };
    for (const auto& way : ways) {
        EXPECT_FALSE(way());
        EXPECT_EQ(lobby->Message(), why);
        // The platform itself refuses too, whoever asks.
        platform->StartMatch(0x2A);
        Frames(2);
        EXPECT_FALSE(platform->InMatch());
        EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    }
    EXPECT_TRUE(lobby->History().empty());
}

TEST_F(LobbyTest, HistoryRowsShowDateSeedScoreAndStateInTheCulture) {
    eng::ScopedCulture culture("de-DE");
    // The leading 1 is the number of submissions that fail: 1234 is refused and 98765 lands.
    platform->SetFaults({1, 0.0f, 1});
    // This match is dated by the fixture's starting clock, 10:15:00; each later clock change comes
    // before the match it has to date.
    lobby->PlaySeed("2A");
    Submit("1234");  // fails: the first submission
    clockText = "2026-12-23 11:00:05";
    lobby->PlaySeed("FF");
    Submit("98765");
    clockText = "2026-12-23 11:30:00";
    // Nothing is submitted for this match, so its row stays Pending.
    lobby->StartNewMatch();

    std::vector<LobbyRow> rows = lobby->History();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].seed, "0000000000001000");
    EXPECT_EQ(rows[0].score, "-");
    EXPECT_EQ(rows[0].state, "Pending");
    EXPECT_EQ(rows[0].date, "23.12.2026 11:30:00");
    EXPECT_EQ(rows[1].seed, "00000000000000FF");
    // German grouping puts a dot between thousands, so 98765 reads 98.765.
    EXPECT_EQ(rows[1].score, "98.765");
    EXPECT_EQ(rows[1].state, "Submitted");
    EXPECT_EQ(rows[1].date, "23.12.2026 11:00:05");
    EXPECT_EQ(rows[2].seed, "000000000000002A");
    // 1234 was sent but never landed, so the row shows a dash instead of the score.
    EXPECT_EQ(rows[2].score, "-");
    EXPECT_EQ(rows[2].state, "Failed");
    EXPECT_EQ(rows[2].date, "23.12.2026 10:15:00");
    EXPECT_EQ(lobby->RecordsProblem(), "");

    // Playing a row again plays its board.
    ASSERT_TRUE(lobby->PlayAgain(rows[2]));
    EXPECT_EQ(platform->CurrentMatch()->seed, 0x2Au);
}

TEST_F(LobbyTest, AScoreFromOutsideALobbyMatchHasNoSeedToPlay) {
    // No match is running, yet the score still gets a row, only without a seed.
    Submit("50");
    std::vector<LobbyRow> rows = lobby->History();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].seed, "-");
    EXPECT_EQ(rows[0].score, "50");
    EXPECT_FALSE(lobby->PlayAgain(rows[0]));
    EXPECT_EQ(lobby->Message(), "That score was made outside a lobby match and has no seed to play.");
    EXPECT_FALSE(platform->InMatch());
}

TEST_F(LobbyTest, RenamingIsKeptOrExplained) {
    EXPECT_EQ(lobby->PlayerName(), "Player");
    EXPECT_FALSE(lobby->Rename(""));
    EXPECT_EQ(lobby->Message(), "Type a name for the player.");
    EXPECT_TRUE(lobby->Rename("Lin"));
    EXPECT_EQ(lobby->Message(), "");
    // Read through the service, to show that the new name reached the platform and not only the
    // lobby.
    EXPECT_EQ(TournamentService::GetPlayer().name, "Lin");
    // Later matches carry the new name.
    lobby->StartNewMatch();
    EXPECT_EQ(platform->History().at(0).player, "Lin");
}

TEST_F(LobbyTest, BackLeadsToTheStartMenuAndTheRoomIsReachable) {
    TournamentService::LaunchLobby();
    Frames(2);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Lobby);
    lobby->EnterProgressionRoom();
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::ProgressionRoom);
    // Returns to the lobby first, so that Back is tried from there and not from the progression
    // room.
    TournamentService::LaunchLobby();
    Frames(2);
    lobby->Back();
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
}

TEST_F(LobbyTest, UnusableRecordsAreExplainedAboveTheHistory) {
    Restart([&] {
        // The file has to go first, since create_directories cannot make a folder where a regular
        // file stands.
        std::filesystem::remove(RecordsFile());
        std::filesystem::create_directories(RecordsFile());
    });
    lobby = std::make_unique<Lobby>(*platform);
    EXPECT_TRUE(lobby->History().empty());
    EXPECT_EQ(lobby->RecordsProblem(),
              "Match records cannot be used (the records file is a folder, not a file). Matches still "
              "play; scores are kept once they can be.");
}

}  // namespace
