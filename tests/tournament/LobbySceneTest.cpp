// The lobby scene and the results screen through real UI: taps fed to the
// event system at the controls' places on a 1080 x 1920 screen.

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "engine/text/Culture.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/LobbyScene.h"
#include "game/tournament/KeyPad.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/ResultsOverlay.h"

namespace {

using pegfall::KeyPad;
using pegfall::LobbyScreen;
using pegfall::ResultsOverlay;
using pegfall::TournamentService;
using tournament_test::PlatformFixture;

// The tests act through Tap and then read the screen objects and the platform's state. Controls
// are found by object name, so renaming one in the scene breaks the tests that tap it.
class LobbySceneTest : public PlatformFixture {
protected:
    void SetUp() override {
        // The builder is put in place before the base SetUp runs, so the fixture already has the
        // real lobby when it sets things up.
        lobbyBuilder = [](eng::Scene& scene) { pegfall::BuildLobbyScene(scene); };
        PlatformFixture::SetUp();
    }
    // The ASSERT leaves just this helper. A test goes on after a failed opening, and its next
    // lookup of the screen would then have nothing to find.
    void OpenLobby() {
        TournamentService::LaunchLobby();
        Frames(3);
        ASSERT_EQ(ActiveScene(), game::SceneNames::Lobby);
    }
    // Looked up on each call, because loading a scene replaces the objects. It is dereferenced
    // unchecked, so the lobby must be the active scene.
    LobbyScreen& Screen() const { return *engine->activeScene()->FindObjectOfType<LobbyScreen>(); }
    KeyPad& Pad() const { return *engine->activeScene()->FindObjectOfType<KeyPad>(); }

    // The active object of that name, in the running scene or the persistent one.
    eng::GameObject* Object(const std::string& name) const {
        // The active scene is searched first, so it wins when both hold the name. The persistent
        // scene is needed for the controls of the results overlay, which lives there.
        if (eng::GameObject* o = engine->activeScene()->Find(name)) return o;
        return engine->scenes.persistentScene().Find(name);
    }
    // A press and release at the centre of the named control, then a frame.
    void Tap(const std::string& name) {
        eng::GameObject* object = Object(name);
        ASSERT_NE(object, nullptr) << name;
        // The place is computed from the laid-out rectangle at the moment of the tap, so the tests
        // hold no coordinates and follow changes of layout.
        const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
        const eng::Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        eng::EventSystem* events = eng::EventSystem::current(*engine);
        ASSERT_NE(events, nullptr);
        events->Feed({0, centre, true, true, false});
        Frames(1);
    }
    // Each character names its key object, so C taps KeyC. Every tap runs a frame of its own, and
    // the pad takes the keys one at a time.
    void TapKeys(const std::string& keys) {
        for (char c : keys) Tap(std::string("Key") + c);
    }
    // Both callbacks are empty because the outcome is read from the history or the screen. The
    // frame lets the submission be dealt with before the next match starts.
    void PlayAndSubmit(uint64_t seed, const std::string& score) {
        platform->StartMatch(seed);
        TournamentService::SubmitScore(score, [] {}, [](const std::string&) {});
        Frames(1);
    }
    // A missing text gives a marker and not an empty string, so it can't pass where an empty text
    // is expected.
    std::string TextOf(const eng::Ref<eng::Text>& text) const { return text ? text->text : "<absent>"; }

    // Dates and numbers shown here do not depend on the machine's locale.
    eng::ScopedCulture culture{"en-US"};
};

TEST_F(LobbySceneTest, ShowsThePlayerAndTheHistoryNewestFirst) {
    PlayAndSubmit(0x2A, "770");
    // Set before the second match starts, so that the newest row has a known date. That match is
    // never submitted, which is why it shows a dash and Pending.
    clockText = "2026-12-23 10:20:00";
    platform->StartMatch(0xFF);
    OpenLobby();
    LobbyScreen& screen = Screen();
    EXPECT_EQ(TextOf(screen.playerText), "Player: Player");
    EXPECT_EQ(TextOf(screen.rows[0].seed), "00000000000000FF");
    EXPECT_EQ(TextOf(screen.rows[0].score), "-");
    EXPECT_EQ(TextOf(screen.rows[0].state), "Pending");
    // en-US writes a narrow no-break space before the day period.
    EXPECT_EQ(TextOf(screen.rows[0].date), "12/23/2026 10:20:00\u202FAM");
    EXPECT_EQ(TextOf(screen.rows[1].seed), "000000000000002A");
    EXPECT_EQ(TextOf(screen.rows[1].score), "770");
    EXPECT_EQ(TextOf(screen.rows[1].state), "Submitted");
    // Two matches fill two rows, and the unused ones are hidden, not shown blank.
    EXPECT_FALSE(screen.rows[2].root->activeSelf());
    EXPECT_EQ(TextOf(screen.pageText), "Page 1 of 1");
    EXPECT_EQ(TextOf(screen.emptyText), "");
}

// With no history the list shows its hint. The match must exist and the game scene must be active,
// since starting one includes the change of scene.
TEST_F(LobbySceneTest, NewMatchStartsAMatchOnAFreshSeed) {
    OpenLobby();
    EXPECT_EQ(TextOf(Screen().emptyText), "No matches yet. Start one!");
    Tap("NewMatch");
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Game);
    ASSERT_TRUE(platform->InMatch());
    EXPECT_EQ(platform->CurrentMatch()->seed, 0x1000u);
}

TEST_F(LobbySceneTest, ASeedTypedOnTheKeyPadPlaysThatBoard) {
    OpenLobby();
    Tap("PlaySeed");
    ASSERT_TRUE(Pad().IsOpen());
    // An empty seed is explained and the pad stays open.
    Tap("OK");
    EXPECT_TRUE(Pad().IsOpen());
    EXPECT_EQ(TextOf(Pad().messageText), "Type a seed of 1 to 16 hexadecimal digits (0-9, A-F).");
    TapKeys("C0FFEE");
    // The underscore is the pad's cursor and not part of the entry.
    EXPECT_EQ(TextOf(Pad().entryText), "C0FFEE_");
    // Deleting the last E and typing it again leaves C0FFEE, so the seed is right only if the
    // delete removed exactly one character.
    Tap("KeyDelete");
    TapKeys("E");
    Tap("OK");
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Game);
    EXPECT_EQ(platform->CurrentMatch()->seed, 0xC0FFEEu);
    // A second stream on the same seed gives the value the game should have drawn first. This
    // shows that the seed reached the board's random numbers and not just the match record.
    eng::SharedRandom stream(0xC0FFEE);
    EXPECT_EQ(Drawer()->drawn.at(0), stream.Value());
}

// Digits are typed first, so that Cancel has an entry to discard. The two extra frames give a
// wrongly started match time to appear.
TEST_F(LobbySceneTest, CancelClosesThePadAndStartsNothing) {
    OpenLobby();
    Tap("PlaySeed");
    TapKeys("12");
    Tap("Cancel");
    Frames(2);
    EXPECT_FALSE(Pad().IsOpen());
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
    EXPECT_FALSE(platform->InMatch());
}

TEST_F(LobbySceneTest, RenamingOnTheKeyPadIsShownAndKept) {
    OpenLobby();
    Tap("Rename");
    ASSERT_TRUE(Pad().IsOpen());
    EXPECT_EQ(TextOf(Pad().entryText), "Player_");
    // Six deletes, one for each letter of Player.
    for (int i = 0; i < 6; ++i) Tap("KeyDelete");
    TapKeys("L");
    Tap("KeyCase");
    // The key objects keep their upper-case names after KeyCase, so KeyI and KeyN are tapped while
    // the pad enters "in".
    TapKeys("IN");
    Tap("KeySpace");
    TapKeys("7");
    Tap("OK");
    EXPECT_FALSE(Pad().IsOpen());
    EXPECT_EQ(TextOf(Screen().playerText), "Player: Lin 7");
    // Read back from the store, so the name is known to be saved and not merely shown.
    EXPECT_EQ(platform->Store().LoadPlayer()->name, "Lin 7");
}

// The row fills the pad with the seed at its full sixteen digits, leading zeros included. No match
// starts until OK, so the player can still edit or cancel.
TEST_F(LobbySceneTest, TappingAHistoryRowOffersItsSeedAgain) {
    PlayAndSubmit(0xABC, "120");
    OpenLobby();
    Tap("Row0");
    ASSERT_TRUE(Pad().IsOpen());
    EXPECT_EQ(TextOf(Pad().entryText), "0000000000000ABC_");
    EXPECT_FALSE(platform->InMatch());
    Tap("OK");
    EXPECT_EQ(platform->CurrentMatch()->seed, 0xABCu);
}

// Ten matches take two pages of eight rows. Page 1 runs from seed 10 (A) down to 3, which leaves 2
// and 1 for page 2.
TEST_F(LobbySceneTest, TheHistoryPagesThroughOlderMatches) {
    for (uint64_t seed = 1; seed <= 10; ++seed) PlayAndSubmit(seed, "5");
    OpenLobby();
    EXPECT_EQ(TextOf(Screen().pageText), "Page 1 of 2");
    EXPECT_EQ(TextOf(Screen().rows[0].seed), "000000000000000A");
    Tap("Older");
    EXPECT_EQ(TextOf(Screen().pageText), "Page 2 of 2");
    EXPECT_EQ(TextOf(Screen().rows[0].seed), "0000000000000002");
    EXPECT_EQ(TextOf(Screen().rows[1].seed), "0000000000000001");
    EXPECT_FALSE(Screen().rows[2].root->activeSelf());
    // Older on the last page changes nothing: the page number doesn't run past the end.
    Tap("Older");
    EXPECT_EQ(TextOf(Screen().pageText), "Page 2 of 2");
    Tap("Newer");
    EXPECT_EQ(TextOf(Screen().pageText), "Page 1 of 2");
}

TEST_F(LobbySceneTest, BackAndTheProgressionRoomLoadTheirScenes) {
    OpenLobby();
    Tap("ProgressionRoom");
    EXPECT_EQ(ActiveScene(), game::SceneNames::ProgressionRoom);
    OpenLobby();
    Tap("Back");
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
}

// The volumes are set before the lobby exists, so it must read them when it opens and not only
// react to later changes.
TEST_F(LobbySceneTest, TheLobbyPlaysAtThePlatformVolumes) {
    TournamentService::SetPlatformMusicVolume(0.5f);
    TournamentService::SetPlatformSfxVolume(0.25f);
    OpenLobby();
    LobbyScreen& screen = Screen();
    ASSERT_TRUE(screen.music);
    EXPECT_TRUE(screen.music->isPlaying());
    EXPECT_EQ(screen.music->volume(), 0.5f);
    EXPECT_EQ(screen.clicks->volume(), 0.25f);
    // A change while the lobby is open is applied at once.
    TournamentService::SetPlatformMusicVolume(0.1f);
    Frames(1);
    EXPECT_EQ(screen.music->volume(), 0.1f);
    // Each control clicks.
    Tap("Newer");
    EXPECT_TRUE(screen.clicks->isPlaying());
}

TEST_F(LobbySceneTest, TheResultsScreenIsOneScreenAndAlwaysLeadsBackToTheLobby) {
    platform->StartMatch(0x5);
    Frames(2);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Game);
    // These faults stay in force through the first submission and the three retries, until they
    // are replaced by empty settings further down.
    platform->SetFaults({5, 0.0f, 1});
    TournamentService::SubmitScore("770", [] {}, [](const std::string&) {});
    Frames(1);
    TournamentService::DisplayResultsWithScore(770);
    // Two calls before one frame must share a single overlay, and the later score is the one
    // shown.
    TournamentService::DisplayResultsWithScore(1234);
    Frames(1);
    ASSERT_EQ(engine->scenes.persistentScene().FindObjectsOfType<ResultsOverlay>().size(), 1u);
    // This reference is used to the end of the test, even after the lobby has loaded. The overlay
    // is in the persistent scene and is hidden, not destroyed.
    ResultsOverlay& overlay = *ResultsOverlay::Find(*engine);
    EXPECT_TRUE(overlay.panel->activeSelf());
    EXPECT_EQ(TextOf(overlay.scoreText), "1,234");
    // In the player's words: the reason is the log's.
    EXPECT_EQ(TextOf(overlay.statusText), "Your score is not in yet. The game tries again.");

    // Close uncovers the game; the game's retries with the same outcome
    // update the screen without opening it again over the summary.
    Tap("Close");
    EXPECT_FALSE(overlay.panel->activeSelf());
    for (int retry = 0; retry < 3; ++retry) {
        TournamentService::SubmitScore("770", [] {}, [](const std::string&) {});
        Frames(1);
        TournamentService::DisplayResultsWithScore(1234);
        Frames(1);
        EXPECT_FALSE(overlay.panel->activeSelf());
    }
    // A new outcome is shown again.
    platform->SetFaults({});
    // The outcome changes from failed to accepted, and that change opens the closed panel again.
    TournamentService::SubmitScore("770", [] {}, [](const std::string&) {});
    Frames(1);
    TournamentService::DisplayResultsWithScore(1234);
    Frames(1);
    EXPECT_TRUE(overlay.panel->activeSelf());
    EXPECT_EQ(TextOf(overlay.statusText), "Your score is in.");

    // With every submission failing, the player still leaves for the lobby.
    Tap("BackToLobby");
    Frames(2);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
    EXPECT_FALSE(overlay.panel->activeSelf());
    EXPECT_FALSE(platform->InMatch());
    // The overlay's own event system left with it: the lobby's is the only one.
    EXPECT_EQ(engine->scenes.persistentScene().FindObjectsOfType<eng::EventSystem>().size(), 0u);
}

}  // namespace
