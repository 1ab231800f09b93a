// The more-games panel: the three tiles from the promoted rows, the
// slideshow with its manual controls and its timer, and the staged opening
// and closing with the close lock and the hit testing.

#include <gtest/gtest.h>

#include <set>

#include "FrontendFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/MoreGames.h"
#include "game/scenes/MoreGamesPanel.h"
#include "game/scenes/PromotedApps.h"
#include "support/TestScene.h"

namespace {

using frontend_test::FrontendTest;
using pegfall::MoreGames;
using pegfall::PromotedApp;

// Each row carries its index at the end of both its link and its picture, so row 2 has a link
// ending in "app-2" and the picture "promoted/2". A test can tell from a link which picture
// belongs to it.
std::vector<PromotedApp> Rows(int count) {
    std::vector<PromotedApp> rows;
    for (int i = 0; i < count; ++i) {
        PromotedApp app;
        app.name = "App " + std::to_string(i);
        app.link = "https://store.example.com/apps/app-" + std::to_string(i);
        app.picture = "promoted/" + std::to_string(i);
        rows.push_back(app);
    }
    return rows;
}

// A scene with nothing but the panel over the given rows.
struct LonePanel {
    // The generator is seeded before the load, so that what the panel draws at random follows from
    // the seed. The null argument leaves the panel without a menu canvas.
    explicit LonePanel(int rows, uint64_t seed = 1) {
        t.engine.random.Seed(seed);
        t.Load([rows](eng::Scene& scene) {
            scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
            pegfall::AddMoreGamesPanel(scene, nullptr, Rows(rows));
        });
        t.Frames(1);
    }
    MoreGames& panel() { return *t.scene().FindObjectOfType<MoreGames>(); }
    testing_support::TestEngine t;
};

TEST(MoreGamesTiles, ThreeRowsGiveThreeDifferentTilesInEveryOrder) {
    std::set<std::vector<std::string>> orders;
    // If the six orders are equally likely, 40 draws miss a given one with a chance of (5/6)^40,
    // about 0.07 %. The seeds are fixed, so the result does not vary from run to run.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        LonePanel lone(3, seed);
        MoreGames& more = lone.panel();
        const std::vector<std::string> links{more.more1id, more.more2id, more.more3id};
        EXPECT_EQ(std::set<std::string>(links.begin(), links.end()).size(), 3u);
        // Each tile shows the picture of the row whose link it opens.
        const eng::UiImage* tiles[] = {more.more1.Get(), more.more2.Get(), more.more3.Get()};
        for (int i = 0; i < 3; ++i) {
            // Takes the digits after the last hyphen: a link ending in "app-2" gives "2", and its
            // tile must show "promoted/2".
            const std::string row = links[static_cast<size_t>(i)].substr(links[static_cast<size_t>(i)].rfind('-') + 1);
            EXPECT_EQ(tiles[i]->sprite, "promoted/" + row);
        }
        orders.insert(links);
    }
    // All six orders turn up.
    EXPECT_EQ(orders.size(), 6u);
}

TEST(MoreGamesTiles, ShortListsAndAnEmptyStripAreReportedAndKeepTheScenesTiles) {
    // The capture has to exist before the panel, because both errors are logged while LonePanel is
    // being constructed.
    eng::ScopedLogCapture log;
    LonePanel lone(0);
    EXPECT_TRUE(log->Contains("Not enough moregame IDs available", eng::LogLevel::Error));
    EXPECT_TRUE(log->Contains("SlideshowManager: No buttons found inside the container!", eng::LogLevel::Error));
    MoreGames& more = lone.panel();
    EXPECT_EQ(more.more1id, "");
    EXPECT_EQ(more.more1->sprite, std::string(eng::art::kRoundedRect));
    // With no slide to measure the width stays 0, and the Next button gets no listener, so a press
    // cannot step through an empty strip.
    EXPECT_FLOAT_EQ(more.buttonWidth, 0.0f);
    EXPECT_EQ(more.nextButton->onClick.listenerCount(), 0);
}

TEST(MoreGamesTiles, ThePromotedFileHasAtLeastThreeOpenableRows) {
    // Only the first of the five rows is kept. The others fail on a link scheme, an unknown shape,
    // a colour not in hex form and a missing link. The last has an empty picture as well, yet four
    // problems in all means one per refused row.
    const pegfall::PromotedAppsResult built = pegfall::ParsePromotedApps(
        R"json({"apps": [{"link": "https://a.example/x", "picture": {"shape": "ring", "top": "#000000", "bottom": "#FFFFFF", "mark": "#FF0000"}},
                     {"link": "javascript:alert(1)", "picture": {"shape": "ring", "top": "#000000", "bottom": "#FFFFFF", "mark": "#FF0000"}},
                     {"link": "https://a.example/y", "picture": {"shape": "blob", "top": "#000000", "bottom": "#FFFFFF", "mark": "#FF0000"}},
                     {"link": "https://a.example/z", "picture": {"shape": "dot", "top": "red", "bottom": "#FFFFFF", "mark": "#FF0000"}},
                     {"picture": {}}]})json");
    ASSERT_EQ(built.apps.size(), 1u);
    EXPECT_EQ(built.apps[0].picture, "promoted/0");
    EXPECT_EQ(built.problems.size(), 4u);
    EXPECT_EQ(pegfall::ParsePromotedApps("{ not json").problems.size(), 1u);

    const std::vector<PromotedApp>& rows = pegfall::BuiltInPromotedApps();
    ASSERT_GE(rows.size(), 3u);
    for (const PromotedApp& row : rows) {
        EXPECT_EQ(eng::CheckOpenableUrl(row.link), "") << row.link;
        const eng::Image picture = pegfall::DrawPromotedPicture(row.look, 64);
        // Opaque in the middle, clear in the rounded corner.
        EXPECT_FLOAT_EQ(picture.Get(32, 32).a, 1.0f);
        EXPECT_FLOAT_EQ(picture.Get(0, 0).a, 0.0f);
    }
}

TEST(MoreGamesTiles, WithoutAMenuCanvasTheCloseStillEnds) {
    LonePanel lone(3);
    MoreGames& more = lone.panel();
    // Called directly, as there is no menu button in this scene. The end of the close must not
    // hang on a menu fade: without a menu the panel would then stay up with its hit testing off.
    more.ShowInfo();
    lone.t.Seconds(1.2f);
    more.HideInfo();
    EXPECT_FALSE(more.raycatt->blocksRaycasts);
    lone.t.Seconds(0.85f);
    EXPECT_TRUE(more.raycatt->blocksRaycasts);
    EXPECT_FALSE(more.Screen->gameObject().activeSelf());
}

class MoreGamesTest : public FrontendTest {
protected:
    MoreGames& more() { return Find<MoreGames>(); }
    int Slides() { return more().container->transform().childCount(); }
    float StripX() { return more().container->anchoredPosition().x; }
    // The 1.1 s outlast the close lock of the first second but stay below the 3 s of the slide
    // timer, so no automatic advance falls inside the wait.
    void Open() {
        Click("MoreGamesButton");
        Seconds(1.1f);
    }
};

TEST_F(MoreGamesTest, TheMenuTilesShowThreeDifferentApps) {
    const std::set<std::string> links{more().more1id, more().more2id, more().more3id};
    EXPECT_EQ(links.size(), 3u);
    Open();
    Click("Tile2");
    const std::vector<std::string>& opened = engine->Service<eng::Application>().openedUrls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], more().more2id);
    // Closing and opening again keeps the same apps.
    Click("CloseMoreGames");
    Seconds(1.0f);
    Open();
    // Compared as sets: the tiles may change places between two openings, but no other app may
    // come in.
    EXPECT_EQ((std::set<std::string>{more().more1id, more().more2id, more().more3id}), links);
}

TEST_F(MoreGamesTest, NextWrapsFromTheLastSlideAndPreviousFromTheFirst) {
    Open();
    ASSERT_GE(Slides(), 3);
    // The strip moves left by one width per slide, so at index 2 it rests at -2 * buttonWidth.
    EXPECT_NEAR(StripX(), -more().buttonWidth * static_cast<float>(more().currentIndex), 0.01f);
    while (more().currentIndex != Slides() - 1) Click("NextSlide");
    // The waits here let a slide come to rest but stay under 3 s. Each press restarts the timer,
    // so it cannot move the index between the checks.
    Seconds(0.6f);
    Click("NextSlide");
    EXPECT_EQ(more().currentIndex, 0);
    Seconds(0.5f);
    EXPECT_NEAR(StripX(), 0.0f, 0.01f);
    Click("PreviousSlide");
    EXPECT_EQ(more().currentIndex, Slides() - 1);
    Seconds(0.5f);
    EXPECT_NEAR(StripX(), -more().buttonWidth * static_cast<float>(Slides() - 1), 0.01f);
}

TEST_F(MoreGamesTest, TheAutoAdvanceRestartsAFullSlideAfterAManualPress) {
    // Open is not used here: its 1.1 s plus the 2 s below would pass the first automatic advance
    // at 3 s.
    Click("MoreGamesButton");
    const int shown = more().currentIndex;
    Seconds(2.0f);
    EXPECT_EQ(more().currentIndex, shown);
    // The close lock is over by now; the press is the slideshow's control.
    Click("NextSlide");
    const int pressed = (shown + 1) % Slides();
    EXPECT_EQ(more().currentIndex, pressed);
    // At the old timer's 3 s nothing happens: the wait began again at the press.
    Seconds(2.8f);
    EXPECT_EQ(more().currentIndex, pressed);
    // Now 3.1 s have gone by since the press, just past a full wait. With three slides and slide 1
    // shown at first, the press gave 2 and this advance wraps to 0.
    Seconds(0.3f);
    EXPECT_EQ(more().currentIndex, (pressed + 1) % Slides());
    // Then every 3 s.
    Seconds(3.0f);
    EXPECT_EQ(more().currentIndex, (pressed + 2) % Slides());
}

TEST_F(MoreGamesTest, WithTheSlideshowOffTheButtonsStillSlide) {
    Open();
    more().ToggleSlideshow();
    EXPECT_FALSE(more().isPlaying);
    const int shown = more().currentIndex;
    Seconds(4.0f);
    EXPECT_EQ(more().currentIndex, shown);
    // A press with the slideshow off must not start the timer again, hence the second 4 s wait.
    // Switching it on begins a whole new wait, so 3.1 s bring exactly one advance.
    Click("NextSlide");
    EXPECT_EQ(more().currentIndex, (shown + 1) % Slides());
    Seconds(4.0f);
    EXPECT_EQ(more().currentIndex, (shown + 1) % Slides());
    more().ToggleSlideshow();
    Seconds(3.1f);
    EXPECT_EQ(more().currentIndex, (shown + 2) % Slides());
}

TEST_F(MoreGamesTest, TheCloseControlIsLockedForTheFirstSecond) {
    Click("MoreGamesButton");
    EXPECT_FALSE(more().closebutton->interactable);
    // The press at 0.5 s falls into the lock and is dropped, not kept for later: 1.5 s after
    // opening, the panel is still up and the control is free.
    Seconds(0.5f);
    Click("CloseMoreGames");
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(more().Screen->alpha, 1.0f);
    EXPECT_TRUE(more().Screen->gameObject().activeSelf());
    EXPECT_TRUE(more().closebutton->interactable);
}

TEST_F(MoreGamesTest, OpeningHidesTheMenuAndClosingBringsItBackWithTheHitTesting) {
    eng::CanvasGroup& menu = *more().MainmenuCanvas;
    Click("MoreGamesButton");
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(more().Screen->alpha, 1.0f);
    // The menu is switched off only once the panel is opaque, so it does not vanish in view; one
    // more frame is enough for that.
    Frames(1);
    EXPECT_FALSE(menu.gameObject().activeSelf());
    Seconds(0.6f);
    EXPECT_EQ(Object("Window").transform.localScale(), (eng::Vec3{1, 1, 1}));
    Seconds(0.5f);

    Click("CloseMoreGames");
    EXPECT_FALSE(more().raycatt->blocksRaycasts);
    // Locking the control keeps a second press from starting another close. The menu is active
    // from the first moment because it has to be there to fade in.
    EXPECT_FALSE(more().closebutton->interactable);
    EXPECT_TRUE(menu.gameObject().activeSelf());
    Seconds(0.7f);
    EXPECT_FALSE(more().raycatt->blocksRaycasts);
    EXPECT_GT(menu.alpha, 0.0f);
    EXPECT_LT(menu.alpha, 1.0f);
    Seconds(0.15f);
    EXPECT_TRUE(more().raycatt->blocksRaycasts);
    EXPECT_FLOAT_EQ(menu.alpha, 1.0f);
    EXPECT_FALSE(more().Screen->gameObject().activeSelf());
    EXPECT_FALSE(more().autoSlideTween.IsActive());
    // The menu answers again.
    Click("SettingsButton");
    EXPECT_TRUE(Find<MoreGames>().MainmenuCanvas->gameObject().activeSelf());
}

TEST_F(MoreGamesTest, OpeningAgainDuringACloseKeepsThePanelUpAndTakingPointers) {
    Open();
    Click("CloseMoreGames");
    Seconds(0.3f);
    more().ShowInfo();
    // The interrupted close would have ended within 0.85 s. Waiting 1.5 s shows that no leftover
    // step of it hides the panel or brings the menu back, and also outlasts the new close lock, so
    // the click below counts.
    Seconds(1.5f);
    EXPECT_TRUE(more().Screen->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(more().Screen->alpha, 1.0f);
    EXPECT_TRUE(more().raycatt->blocksRaycasts);
    EXPECT_FALSE(more().MainmenuCanvas->gameObject().activeSelf());
    // And it closes as usual.
    Click("CloseMoreGames");
    Seconds(0.85f);
    EXPECT_FALSE(more().Screen->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(more().MainmenuCanvas->alpha, 1.0f);
}

}  // namespace
