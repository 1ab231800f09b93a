// The play-field walls on a real scene: a main camera, a headless screen of a
// chosen shape and the walls' real colliders in a real physics world.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/GameScripts/WallTemplate.h"
#include "support/TestScene.h"

using namespace pegfall;

namespace {

class WallsTest : public ::testing::Test {
protected:
    // A 600 × 1000 screen under a camera 10 units high shows 6 units across.
    void SetUp() override { SetScreen(600.0f, 1000.0f); }

    void SetScreen(float width, float height) {
        t.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{width, height}));
    }

    // Loads a scene with (optionally) a main camera and the walls' manager,
    // which `setup` configures before the scene starts.
    GameSceneManager& Load(bool withCamera, const std::function<void(GameSceneManager&)>& setup) {
        GameSceneManager* manager = nullptr;
        t.Load([&](eng::Scene& scene) {
            if (withCamera) {
                eng::GameObject* camera = scene.CreateGameObject("Main Camera");
                camera->tag = eng::Camera::kMainCameraTag;
                camera->transform.SetPosition({0.0f, 0.0f, -10.0f});
                camera->AddComponent<eng::Camera>();
            }
            manager = scene.CreateGameObject("GameSceneManager")->AddComponent<GameSceneManager>();
            manager->wallTemplate = WallTemplate();
            setup(*manager);
        });
        // The first frame runs Start.
        t.Frames(1);
        return *manager;
    }

    static void ExpectWall(const eng::GameObject* wall, float x, eng::Vec3 scale) {
        ASSERT_NE(wall, nullptr);
        const eng::Vec3 p = wall->transform.position();
        EXPECT_NEAR(p.x, x, 1e-5f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(wall->transform.localScale(), scale);
    }

    eng::RaycastHit2D CastToWall(float toX) {
        return t.scene().System<eng::PhysicsWorld>().Linecast({0.0f, 0.0f}, {toX, 0.0f}, kWallLayerMask);
    }

    testing_support::TestEngine t;
    eng::ScopedLogCapture log;
};

TEST_F(WallsTest, CreatedWallsStandJustOutsideASixUnitView) {
    GameSceneManager& manager = Load(true, [](GameSceneManager& m) { m.autoCreateWalls = true; });

    EXPECT_NEAR(manager.GetScreenHalfWidth(), 3.0f, 1e-5f);
    EXPECT_NEAR(manager.GetScreenWidth(), 6.0f, 1e-5f);
    ExpectWall(manager.leftWall.Get(), -3.25f, {0.5f, 20.0f, 1.0f});
    ExpectWall(manager.rightWall.Get(), 3.25f, {0.5f, 20.0f, 1.0f});
    EXPECT_EQ(manager.leftWall->name, "LeftWall");
    EXPECT_EQ(manager.rightWall->name, "RightWall");
    EXPECT_EQ(manager.leftWall->transform.parent(), &manager.transform());
    EXPECT_EQ(t.engine.time.targetFrameRate, 60);
    EXPECT_TRUE(log->Contains("Walls created successfully!", eng::LogLevel::Info));
    EXPECT_TRUE(log->Contains("Walls positioned at screen edges. Screen half width: 3", eng::LogLevel::Info));

    // The colliders' inner faces lie on the screen edges, on the wall layer.
    t.Frames(1);
    const eng::RaycastHit2D right = CastToWall(10.0f);
    ASSERT_TRUE(right);
    EXPECT_NEAR(right.point.x, 3.0f, 1e-4f);
    EXPECT_EQ(right.normal, eng::Vec2(-1.0f, 0.0f));
    const eng::RaycastHit2D left = CastToWall(-10.0f);
    ASSERT_TRUE(left);
    EXPECT_NEAR(left.point.x, -3.0f, 1e-4f);
    // The walls reach 10 units up and down from the origin.
    auto& physics = t.scene().System<eng::PhysicsWorld>();
    EXPECT_TRUE(physics.Linecast({0.0f, 9.9f}, {10.0f, 9.9f}, kWallLayerMask));
    EXPECT_FALSE(physics.Linecast({0.0f, 10.1f}, {10.0f, 10.1f}, kWallLayerMask));
}

TEST_F(WallsTest, ASecondPlacementFollowsAWiderScreenAndKeepsTheSize) {
    GameSceneManager& manager = Load(true, [](GameSceneManager& m) { m.autoCreateWalls = true; });
    SetScreen(800.0f, 1000.0f);
    manager.PositionWalls();

    ExpectWall(manager.leftWall.Get(), -4.25f, {0.5f, 20.0f, 1.0f});
    ExpectWall(manager.rightWall.Get(), 4.25f, {0.5f, 20.0f, 1.0f});
    EXPECT_TRUE(log->Contains("Walls positioned at screen edges. Screen half width: 4"));

    t.Frames(1);
    const eng::RaycastHit2D right = CastToWall(10.0f);
    ASSERT_TRUE(right);
    EXPECT_NEAR(right.point.x, 4.0f, 1e-4f);

    // The refresh entry point does the same for a narrower screen.
    SetScreen(500.0f, 1000.0f);
    manager.RefreshWallPositions();
    ExpectWall(manager.rightWall.Get(), 2.75f, {0.5f, 20.0f, 1.0f});
}

TEST_F(WallsTest, AuthoredWallsAreKeptAndPlacedWithCreationOn) {
    eng::GameObject* left = nullptr;
    eng::GameObject* right = nullptr;
    GameSceneManager& manager = Load(true, [&](GameSceneManager& m) {
        left = m.scene().CreateGameObject("Authored left");
        right = m.scene().CreateGameObject("Authored right");
        m.leftWall = left;
        m.rightWall = right;
        m.autoCreateWalls = true;
        m.wallThickness = 1.0f;
        m.wallHeight = 12.0f;
    });
    EXPECT_EQ(manager.leftWall.Get(), left);
    EXPECT_EQ(manager.rightWall.Get(), right);
    EXPECT_EQ(t.scene().Find("LeftWall"), nullptr);
    EXPECT_EQ(t.scene().Find("RightWall"), nullptr);
    EXPECT_TRUE(log->Contains("Walls created successfully!"));
    ExpectWall(left, -3.5f, {1.0f, 12.0f, 1.0f});
    ExpectWall(right, 3.5f, {1.0f, 12.0f, 1.0f});
}

TEST_F(WallsTest, WithoutACameraNothingIsCreatedOrMoved) {
    eng::GameObject* left = nullptr;
    GameSceneManager& manager = Load(false, [&](GameSceneManager& m) {
        left = m.scene().CreateGameObject("Authored left");
        left->transform.SetPosition({-1.0f, 2.0f, 0.0f});
        m.leftWall = left;
        m.autoCreateWalls = true;
    });
    EXPECT_TRUE(log->Contains("Main Camera not found!", eng::LogLevel::Error));
    EXPECT_FALSE(manager.rightWall);
    EXPECT_EQ(left->transform.position(), eng::Vec3(-1.0f, 2.0f, 0.0f));
    EXPECT_EQ(left->transform.localScale(), eng::Vec3(1.0f, 1.0f, 1.0f));
    // The frame rate is set before the camera is looked for.
    EXPECT_EQ(t.engine.time.targetFrameRate, 60);

    // A later placement still finds no camera, and says nothing.
    log->Clear();
    manager.PositionWalls();
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(manager.GetScreenHalfWidth(), 0.0f);
}

TEST_F(WallsTest, MissingTemplateOrWallIsSkipped) {
    GameSceneManager& manager = Load(true, [](GameSceneManager& m) {
        m.wallTemplate = nullptr;
        m.autoCreateWalls = true;
    });
    // The scene start checks for the template first, so it says nothing.
    EXPECT_FALSE(log->Contains("Wall forma not assigned!"));
    EXPECT_FALSE(manager.leftWall);
    manager.CreateWalls();
    EXPECT_TRUE(log->Contains("Wall forma not assigned!", eng::LogLevel::Warning));
    EXPECT_FALSE(log->Contains("Walls created successfully!"));

    // One wall alone is still placed.
    manager.rightWall = t.scene().CreateGameObject("Only right");
    manager.PositionWalls();
    ExpectWall(manager.rightWall.Get(), 3.25f, {0.5f, 20.0f, 1.0f});
}

TEST_F(WallsTest, PlacementOffAtStartLeavesCreatedWallsWhereTheTemplatePutThem) {
    GameSceneManager& manager = Load(true, [](GameSceneManager& m) {
        m.autoCreateWalls = true;
        m.positionWallsOnStart = false;
        m.transform().SetPosition({1.0f, 1.0f, 0.0f});
        // A template with a placement and a name of its own.
        m.wallTemplate = [](eng::GameObject& wall) {
            BuildWall(wall);
            wall.name = "Wall";
            wall.transform.SetLocalPosition({0.0f, 2.0f, 0.0f});
        };
    });
    ASSERT_TRUE(manager.leftWall);
    // Under the manager at the template's own local placement.
    EXPECT_EQ(manager.leftWall->transform.position(), eng::Vec3(1.0f, 3.0f, 0.0f));
    EXPECT_EQ(manager.leftWall->name, "LeftWall");
    EXPECT_EQ(manager.rightWall->name, "RightWall");
    EXPECT_FALSE(log->Contains("Walls positioned at screen edges. Screen half width: 3"));
}

}  // namespace
