#include <gtest/gtest.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "support/TestScene.h"

using namespace eng;

TEST(Format, PlaceholdersAndInvariantNumbers) {
    struct Case { std::string got, want; };
    const Case cases[] = {
        {Format("Level started with {0} pegs", 40), "Level started with 40 pegs"},
        {Format("Extra balls awarded! +{0} balls. Total: {1}", 1, 11), "Extra balls awarded! +1 balls. Total: 11"},
        {Format("{0}", 0.74f), "0.74"},
        {Format("{0}", 12.5), "12.5"},
        {Format("{0}", 3.0f), "3"},
        {Format("{0}", 1234567), "1234567"},
        {Format("{1}-{0}", "a", "b"), "b-a"},
        {Format("{{literal}} {0}", 1), "{literal} 1"},
        {Format("missing {3}", 1), "missing {3}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, CaptureSinkSeesLevelsAndText) {
    ScopedLogCapture capture;
    Log::SetStderrEnabled(false);
    Log::Info("Level started with {0} pegs", 3);
    Log::Error("PegManager not found in scene!");
    Log::SetStderrEnabled(true);
    EXPECT_TRUE(capture->Contains("Level started with 3 pegs", LogLevel::Info));
    EXPECT_TRUE(capture->Contains("PegManager not found in scene!", LogLevel::Error));
    EXPECT_FALSE(capture->Contains("PegManager not found in scene!", LogLevel::Warning));
}

TEST(Transform, WorldAndLocalRoundTripThroughRotatedScaledParent) {
    testing_support::TestEngine t;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    t.Load([&](Scene& s) {
        parent = s.CreateGameObject("parent");
        child = s.CreateGameObject("child", &parent->transform);
    });
    parent->transform.SetLocalPosition({2, 0, 0});
    parent->transform.SetLocalEulerAngles({0, 0, 90});
    parent->transform.SetLocalScale({2, 2, 1});
    child->transform.SetLocalPosition({1, 0, 0});
    const Vec3 world = child->transform.position();
    EXPECT_NEAR(world.x, 2.0f, 1e-5f);
    EXPECT_NEAR(world.y, 2.0f, 1e-5f);
    child->transform.SetPosition({0, 0, 0});
    const Vec3 local = child->transform.localPosition();
    EXPECT_NEAR(local.x, 0.0f, 1e-5f);
    EXPECT_NEAR(local.y, 1.0f, 1e-5f);
    EXPECT_NEAR(child->transform.eulerAngles().z, 90.0f, 1e-4f);
    // Re-parenting keeps the world pose.
    child->transform.SetParent(nullptr);
    EXPECT_NEAR(child->transform.position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(child->transform.localEulerAngles().z, 90.0f, 1e-4f);
    EXPECT_NEAR(child->transform.localScale().x, 2.0f, 1e-5f);
}
