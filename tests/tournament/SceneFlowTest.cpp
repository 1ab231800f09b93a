// The platform's scene flow through real scene loads: scenes by name, the
// persistent scene manager created once, and LaunchLobby while the lobby is
// already opening.

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "game/tournament/PlatformSceneManager.h"

namespace {

using pegfall::PlatformSceneManager;
using pegfall::TournamentService;
using tournament_test::PlatformFixture;

class SceneFlowTest : public PlatformFixture {
protected:
    // Looks in the persistent scene alone, so a stray copy in the active scene is not counted and
    // needs its own check.
    int ManagersInPersistentScene() const {
        return static_cast<int>(engine->scenes.persistentScene().FindObjectsOfType<PlatformSceneManager>().size());
    }
};

TEST_F(SceneFlowTest, EachStepOfTheFlowLoadsItsSceneByName) {
    TournamentService::LaunchLobby();
    // The lobby loads in the background: active after two frames.
    Frames(1);
    // One frame in, the start menu must still be active: the launch may not switch scenes before
    // the lobby has finished loading.
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);

    const uint64_t seed = platform->StartMatch();
    EXPECT_EQ(seed, 0x1000u);
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Game);

    TournamentService::ReturnToLobby();
    // The way back gets two frames, like the first launch, while the match, the progression room
    // and the start menu get one each.
    Frames(2);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);

    platform->EnterProgressionRoom();
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::ProgressionRoom);

    platform->LeaveLobby();
    Frames(1);
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    // The lobby was entered twice, by the launch and by the return, and the match once. A scene
    // loaded twice over would still show the right name above, so the builds are counted too.
    EXPECT_EQ(builds[game::SceneNames::Lobby], 2);
    EXPECT_EQ(builds[game::SceneNames::Game], 1);
}

TEST_F(SceneFlowTest, LaunchLobbyWhileTheLobbyIsOpeningDoesNothing) {
    eng::ScopedLogCapture log;
    TournamentService::LaunchLobby();
    // No frame has run since the first call, so the refusal has to hold from the moment of the
    // request.
    TournamentService::LaunchLobby();
    Frames(1);
    // An assertion, because the third call tests nothing unless the lobby is still opening at this
    // point.
    ASSERT_TRUE(PlatformSceneManager::Find(*engine)->LobbyOpening());
    TournamentService::LaunchLobby();
    Frames(3);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
    EXPECT_EQ(builds[game::SceneNames::Lobby], 1);
    // Two refusals: the second call and the one made after a frame. The first call did the
    // opening.
    EXPECT_EQ(log->Count("The lobby is already opening"), 2);
    // Once open, a further call is refused as well.
    TournamentService::LaunchLobby();
    Frames(3);
    EXPECT_EQ(builds[game::SceneNames::Lobby], 1);
    EXPECT_TRUE(log->Contains("The lobby is already open", eng::LogLevel::Info));
}

TEST_F(SceneFlowTest, ThePersistentManagerIsCreatedOnceAndSurvivesEveryLoad) {
    // Find looks up without creating, so it gives null here; Ensure creates on its first call and
    // returns the same object on its second.
    EXPECT_EQ(PlatformSceneManager::Find(*engine), nullptr);
    PlatformSceneManager& first = PlatformSceneManager::Ensure(*engine);
    EXPECT_EQ(&PlatformSceneManager::Ensure(*engine), &first);
    const eng::Ref<PlatformSceneManager> ref(&first);

    TournamentService::LaunchLobby();
    Frames(2);
    platform->StartMatch(1);
    Frames(1);
    TournamentService::ReturnToLobby();
    Frames(2);
    platform->LeaveLobby();
    Frames(1);
    // Checked before the addresses are compared: a new manager could happen to sit at the freed
    // address of the first.
    ASSERT_TRUE(ref);
    EXPECT_EQ(PlatformSceneManager::Find(*engine), &first);
    EXPECT_EQ(ManagersInPersistentScene(), 1);
}

TEST_F(SceneFlowTest, AnAuthoredCopyTakesThePartOnlyWhenNoneExists) {
    // An authored copy in the start menu with none yet: it becomes the one and
    // moves to the persistent scene.
    engine->scenes.Register("AuthoredMenu", 10, [](eng::Scene& scene) {
        scene.CreateGameObject("Platform")->AddComponent<PlatformSceneManager>();
    });
    engine->scenes.LoadScene("AuthoredMenu");
    Frames(2);
    PlatformSceneManager* authored = PlatformSceneManager::Find(*engine);
    ASSERT_NE(authored, nullptr);
    EXPECT_EQ(&authored->scene(), &engine->scenes.persistentScene());

    // Loading that scene again builds a second copy, which removes itself.
    eng::ScopedLogCapture log;
    engine->scenes.LoadScene("AuthoredMenu");
    Frames(2);
    EXPECT_EQ(PlatformSceneManager::Find(*engine), authored);
    EXPECT_EQ(ManagersInPersistentScene(), 1);
    // The count above covers the persistent scene alone; this shows that the second copy is gone
    // from the scene that built it.
    EXPECT_TRUE(engine->activeScene()->FindObjectsOfType<PlatformSceneManager>().empty());
    EXPECT_TRUE(log->Contains("A second platform scene manager was found; the first stays and this one is removed"));
}

TEST_F(SceneFlowTest, AManagerOfAnotherEngineIsNotReused) {
    PlatformSceneManager& mine = PlatformSceneManager::Ensure(*engine);
    // Two engines live at once here. A manager remembered for the whole process would be handed to
    // the second engine as well.
    eng::Engine other;
    PlatformSceneManager& theirs = PlatformSceneManager::Ensure(other);
    EXPECT_NE(&mine, &theirs);
    EXPECT_EQ(&theirs.engine(), &other);
}

TEST_F(SceneFlowTest, ResultsAreOneScreenUpdatedByRepeatedCallsAndHiddenOnLeaving) {
    platform->StartMatch(2);
    Frames(1);
    TournamentService::DisplayResultsWithScore(480);
    TournamentService::DisplayResultsWithScore(510);
    EXPECT_TRUE(platform->Results().visible);
    EXPECT_EQ(platform->Results().score, 510);
    EXPECT_EQ(platform->Results().displays, 2);
    TournamentService::ReturnToLobby();
    // No frame has run since the call, so the screen is hidden by ReturnToLobby itself and not by
    // the lobby load.
    EXPECT_FALSE(platform->Results().visible);
    // A new match starts with a fresh screen.
    platform->StartMatch(3);
    EXPECT_EQ(platform->Results().displays, 0);
}

TEST_F(SceneFlowTest, EndReplayAfterASuccessAndBeforeAny) {
    eng::ScopedLogCapture log;
    TournamentService::EndReplay();
    EXPECT_TRUE(log->Contains("EndReplay was called before any score was recorded; there is no replay to end",
                              eng::LogLevel::Warning));
    platform->StartMatch(4);
    TournamentService::SubmitScore("10", [] {}, [](const std::string&) {});
    // A submission is settled on a later frame, so one has to pass before EndReplay finds a
    // recorded score.
    Frames(1);
    TournamentService::EndReplay();
    // The 1 numbers the match; its seed was 4.
    EXPECT_TRUE(log->Contains("The replay of match 1 ended", eng::LogLevel::Info));
}

}  // namespace
