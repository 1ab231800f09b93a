// The real game scene on a headless screen whose size the test changes, as a
// resized window does: the walls, the bucket row and the hoop's sweep follow
// the new width, through the real renderer's announcement, the real colliders
// in the real physics world and the real tweens; and nothing is redone while
// the size stays the same.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/GameScripts/Hoop.h"
#include "game/GameScripts/PlayFieldFit.h"
#include "game/GameScripts/WallTemplate.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "support/TestScene.h"

namespace {

using pegfall::BucketManager;
using pegfall::GameSceneManager;
using pegfall::Hoop;

constexpr std::string_view kWallsPlaced = "Walls positioned at screen edges.";
constexpr std::string_view kHoopStarted = "Hoop started ping-pong movement";
constexpr std::string_view kFitted = "Play field fitted";

class PlayFieldFitTest : public ::testing::Test {
protected:
    PlayFieldFitTest() { pegfall::RegisterGameScene(t.engine.scenes); }

    eng::Renderer& renderer() { return t.engine.Service<eng::Renderer>(); }

    void Load(eng::Vec2 screen) {
        auto backend = std::make_unique<eng::NullRenderBackend>(screen);
        screen_ = backend.get();
        renderer().SetBackend(std::move(backend));
        t.engine.scenes.LoadSceneNow(game::SceneNames::Game);
        t.Frames(1);
        walls = t.scene().FindObjectOfType<GameSceneManager>();
        buckets = t.scene().FindObjectOfType<BucketManager>();
        hoop = t.scene().FindObjectOfType<Hoop>();
        ASSERT_NE(walls, nullptr);
        ASSERT_NE(buckets, nullptr);
        ASSERT_NE(hoop, nullptr);
        ASSERT_NE(t.scene().FindObjectOfType<pegfall::PlayFieldFit>(), nullptr);
        ASSERT_TRUE(walls->leftWall);
        ASSERT_TRUE(walls->rightWall);
        ASSERT_FALSE(buckets->GetBuckets().empty());
    }

    // Resizes the screen as a window would and runs the frame that sees it.
    void Resize(eng::Vec2 screen) {
        screen_->SetOutputSize(screen);
        t.Frames(1);
    }

    // The camera shows 16 units up and down; the width follows the shape.
    static float HalfWidthOf(eng::Vec2 screen) { return pegfall::kPlayFieldHalfHeight * screen.x / screen.y; }

    int Lines(std::string_view prefix) {
        int count = 0;
        for (const eng::LogLine& line : log->lines) count += line.text.starts_with(prefix) ? 1 : 0;
        return count;
    }

    eng::RaycastHit2D CastOnWallLayer(float fromX, float toX, float y) {
        return t.scene().System<eng::PhysicsWorld>().Linecast({fromX, y}, {toX, y}, pegfall::kWallLayerMask);
    }

    void ExpectWallsAt(float h) {
        const eng::Vec3 size{0.5f, 20.0f, 1.0f};
        EXPECT_NEAR(walls->leftWall->transform.position().x, -h - 0.25f, 1e-4f);
        EXPECT_NEAR(walls->rightWall->transform.position().x, h + 0.25f, 1e-4f);
        EXPECT_EQ(walls->leftWall->transform.localScale(), size);
        EXPECT_EQ(walls->rightWall->transform.localScale(), size);
        // The colliders moved with them: a ball's path from the middle meets
        // the inner faces on the screen edges.
        const eng::RaycastHit2D right = CastOnWallLayer(0.0f, h + 5.0f, 0.0f);
        const eng::RaycastHit2D left = CastOnWallLayer(0.0f, -h - 5.0f, 0.0f);
        ASSERT_TRUE(right);
        ASSERT_TRUE(left);
        EXPECT_NEAR(right.point.x, h, 1e-3f);
        EXPECT_NEAR(left.point.x, -h, 1e-3f);
    }

    // The row spans the width: equal buckets edge to edge but for the gap,
    // each trigger area as wide as its body, all at the height they were built at.
    void ExpectBucketsAcross(float h, float rowY) {
        const auto& list = buckets->GetBuckets();
        const float slot = 2.0f * h / static_cast<float>(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            pegfall::Bucket* bucket = list[i].Get();
            ASSERT_NE(bucket, nullptr);
            const eng::Vec3 p = bucket->transform().position();
            EXPECT_NEAR(p.x, -h + slot * (static_cast<float>(i) + 0.5f), 1e-4f);
            EXPECT_NEAR(p.y, rowY, 1e-5f);
            const eng::Vec2 body = bucket->bucketRenderer->sprite.size;
            EXPECT_NEAR(body.x, slot - 0.1f, 1e-4f);
            EXPECT_EQ(bucket->bucketCollider->size(), body);
            // The trigger in the physics world covers the new body, and no more.
            const float edge = p.x + body.x * 0.5f;
            EXPECT_TRUE(bucket->bucketCollider->OverlapPoint({edge - 0.02f, p.y}));
            EXPECT_FALSE(bucket->bucketCollider->OverlapPoint({edge + 0.02f, p.y}));
        }
        const pegfall::Bucket& last = *list.back().Get();
        EXPECT_NEAR(last.transform().position().x + last.bucketRenderer->sprite.size.x * 0.5f, h - 0.05f, 1e-4f);
    }

    testing_support::TestEngine t;
    eng::ScopedLogCapture log;
    eng::NullRenderBackend* screen_ = nullptr;
    GameSceneManager* walls = nullptr;
    BucketManager* buckets = nullptr;
    Hoop* hoop = nullptr;
};

TEST_F(PlayFieldFitTest, WallsBucketsAndHoopFollowAWiderAndANarrowerWindow) {
    Load({540.0f, 960.0f});
    ExpectWallsAt(4.5f);
    const float rowY = buckets->GetBuckets().front()->transform().position().y;
    const float hoopY = hoop->transform().position().y;
    ExpectBucketsAcross(4.5f, rowY);

    const eng::Vec2 screens[] = {{720.0f, 960.0f}, {400.0f, 960.0f}, {540.0f, 960.0f}};
    for (const eng::Vec2 screen : screens) {
        SCOPED_TRACE(screen.x);
        const float h = HalfWidthOf(screen);
        log->Clear();
        Resize(screen);
        EXPECT_NEAR(walls->GetScreenHalfWidth(), h, 1e-4f);
        ExpectWallsAt(h);
        ExpectBucketsAcross(h, rowY);
        EXPECT_EQ(Lines(kFitted), 1);

        // The sweep started afresh at the new left end, one unit in from the
        // edge, and reaches the new right end after one leg.
        EXPECT_EQ(Lines(kHoopStarted), 1);
        EXPECT_NEAR(hoop->transform().position().x, 1.0f - h, 1e-2f);
        EXPECT_EQ(hoop->transform().position().y, hoopY);
        t.Seconds(hoop->moveDuration - testing_support::kFrame);
        EXPECT_NEAR(hoop->transform().position().x, h - 1.0f, 1e-3f);
        // And it keeps going back and forth between the new ends.
        t.Seconds(hoop->moveDuration);
        EXPECT_NEAR(hoop->transform().position().x, 1.0f - h, 1e-3f);
        EXPECT_TRUE(hoop->IsMoving());
    }
}

TEST_F(PlayFieldFitTest, NothingIsRedoneWhileTheSizeStaysTheSame) {
    Load({540.0f, 960.0f});
    const int listeners = static_cast<int>(renderer().screenSizeListenerCount());
    log->Clear();
    t.Frames(120);
    // The same size set again, and a new screen of the same size, are no change.
    Resize({540.0f, 960.0f});
    renderer().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{540.0f, 960.0f}));
    screen_ = static_cast<eng::NullRenderBackend*>(&renderer().backend());
    t.Frames(10);
    EXPECT_EQ(Lines(kFitted), 0);
    EXPECT_EQ(Lines(kWallsPlaced), 0);
    EXPECT_EQ(Lines(kHoopStarted), 0);

    // A change is fitted once, in the frame that sees it, and not again after.
    Resize({720.0f, 960.0f});
    t.Frames(30);
    EXPECT_EQ(Lines(kFitted), 1);
    EXPECT_EQ(Lines(kWallsPlaced), 1);
    EXPECT_EQ(Lines(kHoopStarted), 1);

    // A new match's scene replaces the old one's listener instead of adding
    // to it: one fit per change, by the live scene's parts.
    t.engine.scenes.LoadSceneNow(game::SceneNames::Game);
    t.Frames(1);
    EXPECT_EQ(static_cast<int>(renderer().screenSizeListenerCount()), listeners);
    walls = t.scene().FindObjectOfType<GameSceneManager>();
    log->Clear();
    Resize({400.0f, 960.0f});
    EXPECT_EQ(Lines(kFitted), 1);
    EXPECT_EQ(Lines(kWallsPlaced), 1);
    EXPECT_NEAR(walls->rightWall->transform.position().x, HalfWidthOf({400.0f, 960.0f}) + 0.25f, 1e-4f);
}

TEST_F(PlayFieldFitTest, AMinimisedWindowKeepsTheLayoutUntilItComesBack) {
    Load({540.0f, 960.0f});
    log->Clear();
    Resize({0.0f, 0.0f});
    EXPECT_TRUE(log->Contains("Play field: a screen of 0 x 0 pixels has no area; keeping the layout",
                              eng::LogLevel::Info));
    EXPECT_EQ(Lines(kWallsPlaced), 0);
    EXPECT_NEAR(walls->rightWall->transform.position().x, 4.75f, 1e-4f);

    Resize({720.0f, 960.0f});
    ExpectWallsAt(6.0f);
}

TEST_F(PlayFieldFitTest, AHaltedHoopStaysHaltedThroughAResize) {
    Load({540.0f, 960.0f});
    t.Seconds(1.0f);
    hoop->StopMoving();
    const eng::Vec3 at = hoop->transform().position();
    log->Clear();
    Resize({720.0f, 960.0f});
    t.Frames(30);
    EXPECT_EQ(Lines(kHoopStarted), 0);
    EXPECT_FALSE(hoop->IsMoving());
    EXPECT_EQ(hoop->transform().position(), at);
    // The rest of the field still follows.
    ExpectWallsAt(6.0f);
}

}  // namespace
