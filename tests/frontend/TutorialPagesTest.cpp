// The tutorial's pages through real drags and clicks: the swipe decision,
// the first and last pages, the dots and the page controls.

#include <gtest/gtest.h>

#include <cmath>

#include "FrontendFixture.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/MenuManager.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/FrameScripts/TutorialScreen.h"
#include "game/scenes/TutorialPages.h"

namespace {

using frontend_test::FrontendTest;
using frontend_test::kScreen;
using pegfall::TutorialScreen;

class TutorialPagesTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        Click("TutorialButton");
        Seconds(0.4f);
        restX = pages().transform().position().x;
    }
    TutorialScreen& pages() { return Find<TutorialScreen>(); }
    float PanelX() { return pages().transform().position().x; }
    // Where page `page` rests: one screen width to the left per page.
    float RestOf(int page) { return restX - kScreen.x * static_cast<float>(page); }
    void Settle() { Seconds(0.4f); }
    void GoTo(int page) {
        while (pages().currentPage < page) {
            Click("NextPage");
            Settle();
        }
    }
    // A drag across the middle of the page: positive fractions move the finger left.
    void Swipe(float fraction) { Drag({kScreen.x * 0.5f, kScreen.y * 0.55f}, -fraction * kScreen.x); }
    void ExpectDotsFor(int page) {
        const TutorialScreen& screen = pages();
        for (size_t i = 0; i < screen.paginationDots.size(); ++i)
            EXPECT_EQ(screen.paginationDots[i]->color,
                      static_cast<int>(i) == page ? screen.activeColor : screen.inactiveColor)
                << "dot " << i << " for page " << page;
    }

    float restX = 0.0f;
};

TEST_F(TutorialPagesTest, ThePagesTeachTheGameSideBySide) {
    const TutorialScreen& screen = pages();
    ASSERT_GE(screen.totalPages, 4);
    EXPECT_EQ(static_cast<size_t>(screen.totalPages), screen.images.size());
    EXPECT_EQ(static_cast<size_t>(screen.totalPages), screen.paginationDots.size());
    EXPECT_EQ(pegfall::TutorialPageTitles().size(), screen.images.size());
    EXPECT_FLOAT_EQ(screen.percentthreshold, 0.2f);
    for (size_t i = 0; i < screen.images.size(); ++i) {
        const eng::RectF rect = screen.images[i]->ScreenRect();
        EXPECT_NEAR(rect.width, kScreen.x, 0.01f) << "page " << i;
        EXPECT_NEAR(rect.x, kScreen.x * static_cast<float>(i), 0.01f) << "page " << i;
    }
    ExpectDotsFor(0);
}

struct SwipeCase {
    const char* what;
    int fromPage;
    float fraction;
    int toPage;
};

TEST_F(TutorialPagesTest, TheSwipeTable) {
    const int last = pages().totalPages - 1;
    const SwipeCase cases[] = {
        {"a 30 % swipe left turns to the next page", 0, 0.3f, 1},
        {"a 10 % swipe slides back", 0, 0.1f, 0},
        {"a swipe of exactly the threshold turns", 1, 0.2f, 2},
        {"a 30 % swipe right turns back", 2, -0.3f, 1},
        {"right on the first page stays", 0, -0.3f, 0},
        {"left on the last page stays", last, 0.3f, last},
        {"a swipe over several widths turns one page", 1, 2.5f, 2},
        {"a long swipe right turns one page back", last, -2.5f, last - 1},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh start menu for each case.
        SetUp();
        GoTo(c.fromPage);
        ASSERT_EQ(pages().currentPage, c.fromPage);
        ASSERT_NEAR(PanelX(), RestOf(c.fromPage), 0.5f);

        Swipe(c.fraction);
        // Decided at the release: the new page and resting place are stored at once.
        EXPECT_EQ(pages().currentPage, c.toPage);
        EXPECT_NEAR(pages().panelLocation.x, RestOf(c.toPage), 0.01f);
        ExpectDotsFor(c.toPage);
        // The panel then slides there in 0.3 s.
        Seconds(0.1f);
        EXPECT_GT(std::fabs(PanelX() - RestOf(c.toPage)), 0.5f);
        Seconds(0.25f);
        EXPECT_NEAR(PanelX(), RestOf(c.toPage), 0.01f);
    }
}

TEST_F(TutorialPagesTest, ThePanelFollowsTheFingerDuringADrag) {
    const eng::Vec2 from{kScreen.x * 0.5f, kScreen.y * 0.55f};
    Pointer(from, true, false);
    Pointer({from.x - 100.0f, from.y}, false, false);
    Pointer({from.x - 300.0f, from.y}, false, false);
    EXPECT_NEAR(PanelX(), restX - 300.0f, 0.01f);
    EXPECT_EQ(pages().currentPage, 0);
    Pointer({from.x - 300.0f, from.y}, false, true);
    EXPECT_EQ(pages().currentPage, 1);
}

TEST_F(TutorialPagesTest, NextOnTheLastPageDoesNothingAtAll) {
    const int last = pages().totalPages - 1;
    GoTo(last);
    ExpectDotsFor(last);
    // Paint a dot so a recolouring would show.
    const eng::Color marker{0.1f, 0.2f, 0.3f, 1.0f};
    pages().paginationDots[0]->color = marker;
    const eng::Vec3 before = pages().panelLocation;
    Click("NextPage");
    EXPECT_EQ(pages().currentPage, last);
    EXPECT_EQ(pages().panelLocation, before);
    EXPECT_FALSE(engine->tweens.IsTweening(&pages().transform()));
    EXPECT_EQ(pages().paginationDots[0]->color, marker);
}

TEST_F(TutorialPagesTest, FirstPageFromPageTwoIsOneSlideOfTwoWidths) {
    GoTo(2);
    Click("FirstPage");
    EXPECT_EQ(pages().currentPage, 0);
    EXPECT_NEAR(pages().panelLocation.x, restX, 0.01f);
    ExpectDotsFor(0);
    // One OutCubic tween over both widths: 87.5 % of the way at half time.
    const float start = RestOf(2);
    const float progress0 = (PanelX() - start) / (restX - start);
    Seconds(0.15f);
    const float progress = (PanelX() - start) / (restX - start);
    EXPECT_GT(progress, 0.8f);
    EXPECT_LT(progress, 0.95f);
    EXPECT_LT(progress0, progress);
    Seconds(0.2f);
    EXPECT_NEAR(PanelX(), restX, 0.01f);
    // And the back button from page 1.
    Click("NextPage");
    Settle();
    Click("PreviousPage");
    EXPECT_EQ(pages().currentPage, 0);
    Settle();
    EXPECT_NEAR(PanelX(), restX, 0.01f);
}

}  // namespace

namespace {

// After a change of window size the pages follow the screen, as the game field
// does: a page turn then rests on one whole page, never two halves.
TEST_F(TutorialPagesTest, ThePagesFollowAChangeOfScreenSize) {
    const eng::Vec2 sizes[] = {{1536.0f, 2048.0f}, {720.0f, 1600.0f}, {1080.0f, 1920.0f}};
    for (const eng::Vec2 size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        GoTo(1);
        auto& screen = static_cast<eng::NullRenderBackend&>(engine->Service<eng::Renderer>().backend());
        screen.SetOutputSize(size);
        Settle();
        const auto expectPages = [&](int shown) {
            for (size_t i = 0; i < pages().images.size(); ++i) {
                const eng::RectF rect = pages().images[i]->ScreenRect();
                EXPECT_NEAR(rect.width, size.x, 0.5f) << "page " << i;
                EXPECT_NEAR(rect.x, size.x * static_cast<float>(static_cast<int>(i) - shown), 0.5f) << "page " << i;
            }
        };
        expectPages(1);
        Click("NextPage");
        Settle();
        ASSERT_EQ(pages().currentPage, 2);
        expectPages(2);
        pages().GoToPage1();
        Settle();
        expectPages(0);
    }
}

}  // namespace
