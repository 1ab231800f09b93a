// The start menu through real clicks: the first press teaches with the
// tutorial, the next one fades the menu into the lobby, and a later launch
// goes straight there.

#include <gtest/gtest.h>

#include <climits>

#include "FrontendFixture.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "game/FrameScripts/MenuManager.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/tournament/PlatformSceneManager.h"

namespace {

using frontend_test::FrontendTest;
using pegfall::MenuManager;

class MenuTest : public FrontendTest {
protected:
    MenuManager& menu() { return Find<MenuManager>(); }
    eng::CanvasGroup& tutorial() { return *menu().tutoo->Tutorialcanvas; }
    eng::CanvasGroup& backdrop() { return *menu().tutoo->FakeBGtutorial; }
    eng::CanvasGroup& mainMenu() { return *menu().MainMenuCanvas; }
    bool LobbyOpening() {
        pegfall::PlatformSceneManager* manager = pegfall::PlatformSceneManager::Find(*engine);
        return manager && manager->LobbyOpening();
    }
    // The counter as the file on disk holds it.
    int SavedCount() {
        eng::StoredSettings file(folder.path);
        return file.GetInt(MenuManager::launchCountKey, -1);
    }
};

TEST_F(MenuTest, TheMenuRunsAtSixtyFramesAndStartsWithNothingOverIt) {
    EXPECT_EQ(engine->time.targetFrameRate, 60);
    EXPECT_FALSE(tutorial().gameObject().activeSelf());
    EXPECT_FALSE(backdrop().gameObject().activeSelf());
    EXPECT_FLOAT_EQ(mainMenu().alpha, 1.0f);
    EXPECT_NE(pegfall::PlatformSceneManager::Find(*engine), nullptr);
}

TEST_F(MenuTest, FirstPressTeachesAndTheSecondFadesIntoTheLobby) {
    ASSERT_FALSE(settings().HasKey(MenuManager::launchCountKey));
    Click("PlayButton");

    // Counted and on disk before the tutorial shows.
    EXPECT_EQ(settings().GetInt(MenuManager::launchCountKey), 1);
    EXPECT_EQ(SavedCount(), 1);
    EXPECT_TRUE(tutorial().gameObject().activeSelf());
    EXPECT_TRUE(backdrop().gameObject().activeSelf());
    EXPECT_FALSE(menu().CloseButton->gameObject().activeSelf());
    EXPECT_GT(tutorial().alpha, 0.0f);
    EXPECT_LT(tutorial().alpha, 1.0f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(tutorial().alpha, 1.0f);
    EXPECT_FLOAT_EQ(backdrop().alpha, 1.0f);
    // The menu stays, and the lobby is not asked for.
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(mainMenu().alpha, 1.0f);
    EXPECT_FALSE(LobbyOpening());
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);

    // The play button now hides the tutorial and fades the menu together.
    Click("PlayButton");
    EXPECT_EQ(settings().GetInt(MenuManager::launchCountKey), 1);
    EXPECT_LT(tutorial().alpha, 1.0f);
    EXPECT_LT(mainMenu().alpha, 1.0f);
    Seconds(0.3f);
    EXPECT_FALSE(tutorial().gameObject().activeSelf());
    EXPECT_FALSE(backdrop().gameObject().activeSelf());
    EXPECT_GT(mainMenu().alpha, 0.0f);
    EXPECT_FALSE(LobbyOpening());
    // The lobby opens once the 0.6 s fade is over, and loads in the background.
    Seconds(0.3f);
    Frames(3);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
}

TEST_F(MenuTest, ALaterLaunchGoesStraightToTheLobby) {
    Click("PlayButton");
    // The app is killed with the tutorial on the screen.
    Launch();
    Click("PlayButton");
    EXPECT_EQ(settings().GetInt(MenuManager::launchCountKey), 2);
    EXPECT_FALSE(tutorial().gameObject().activeSelf());
    EXPECT_TRUE(menu().CloseButton);
    EXPECT_LT(mainMenu().alpha, 1.0f);
    // Only the alpha fades: the menu stays active and interactable.
    EXPECT_TRUE(mainMenu().gameObject().activeSelf());
    EXPECT_TRUE(mainMenu().interactable);
    Seconds(0.5f);
    EXPECT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    Seconds(0.1f);
    Frames(3);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
}

TEST_F(MenuTest, TheTutorialButtonAndTheCloseButtonLeaveTheCounterAlone) {
    Click("TutorialButton");
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(tutorial().alpha, 1.0f);
    EXPECT_TRUE(menu().CloseButton->gameObject().activeInHierarchy());
    Click("CloseTutorial");
    Seconds(0.35f);
    EXPECT_FALSE(tutorial().gameObject().activeSelf());
    EXPECT_FALSE(backdrop().gameObject().activeSelf());
    EXPECT_FALSE(settings().HasKey(MenuManager::launchCountKey));
}

TEST_F(MenuTest, ShowingAgainDuringTheFadeOutKeepsTheTutorialUp) {
    Click("TutorialButton");
    Seconds(0.35f);
    Click("CloseTutorial");
    Frames(3);
    menu().tutoo->showtuto();
    Seconds(0.5f);
    EXPECT_TRUE(tutorial().gameObject().activeSelf());
    EXPECT_FLOAT_EQ(tutorial().alpha, 1.0f);
    EXPECT_TRUE(backdrop().gameObject().activeSelf());
}

TEST_F(MenuTest, RateOpensTheStoresRatingPage) {
    Click("RateButton");
    const std::vector<std::string>& opened = engine->Service<eng::Application>().openedUrls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], MenuManager::RatingUrl());
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_NE(opened[0].find("/appquery/AppRating.as?appId="), std::string::npos);
    // The identifier cannot break out of its query parameter.
    EXPECT_EQ(MenuManager::RatingUrl("store.test", "org.a b&c=d"),
              "https://store.test/appquery/AppRating.as?appId=org.a%20b%26c%3Dd");
}

TEST_F(MenuTest, BackFromTheLobbyTheMenuStartsAfreshWithOneSceneManager) {
    Click("PlayButton");
    Click("PlayButton");
    Seconds(0.7f);
    Frames(3);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Lobby);
    platform->LeaveLobby();
    Frames(2);
    ASSERT_EQ(ActiveScene(), game::SceneNames::StartMenu);
    EXPECT_EQ(engine->scenes.persistentScene().FindObjectsOfType<pegfall::PlatformSceneManager>().size(), 1u);
    // The authored wiring again, and the counter is no longer 0: straight on.
    Click("PlayButton");
    EXPECT_EQ(settings().GetInt(MenuManager::launchCountKey), 2);
    EXPECT_FALSE(tutorial().gameObject().activeSelf());
    EXPECT_TRUE(menu().CloseButton->gameObject().activeSelf());
    Seconds(0.7f);
    Frames(3);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
}

TEST_F(MenuTest, OpeningMoreGamesDuringTheFadeDoesNotStopTheLobby) {
    settings().SetInt(MenuManager::launchCountKey, 1);
    Click("PlayButton");
    Frames(5);
    Click("MoreGamesButton");
    Seconds(0.7f);
    Frames(3);
    EXPECT_EQ(ActiveScene(), game::SceneNames::Lobby);
}

TEST_F(MenuTest, ACountAtTheTopOfTheRangeStaysThereAndGoesToTheLobby) {
    settings().SetInt(MenuManager::launchCountKey, INT_MAX);
    Click("PlayButton");
    EXPECT_EQ(settings().GetInt(MenuManager::launchCountKey), INT_MAX);
    EXPECT_FALSE(tutorial().gameObject().activeSelf());
    EXPECT_LT(mainMenu().alpha, 1.0f);
}

}  // namespace
