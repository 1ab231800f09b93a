/*
 * Checks how a camera converts between world, viewport and screen coordinates, and which camera
 * counts as the main one. Viewport points run from 0 to 1 and screen points are in pixels, both
 * from the bottom left, with the distance in front of the camera as z. The tests set a screen
 * size, place a camera through the fixture and compare the results with values worked out by hand.
 * The main camera tests change tags, activity and scenes and ask again after each change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"

using namespace eng;

namespace {

class CameraTest : public render_test::RenderFixture {};

// The tolerance applies to each component separately, so callers working in pixels can pass a
// looser one than those in world units.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, ViewportCornersLandOnThePlaneInFrontOfAnOrthographicCamera) {
    SetScreen(540, 960);
    Camera* camera = AddCamera({1.0f, 2.0f, -10.0f});
    // 10 units high; 10 × 540 / 960 = 5.625 wide.
    ExpectNear(camera->ViewportToWorldPoint(0, 0, 10), {1.0f - 2.8125f, 2.0f - 5.0f, 0.0f});
    ExpectNear(camera->ViewportToWorldPoint(1, 1, 10), {1.0f + 2.8125f, 2.0f + 5.0f, 0.0f});
    ExpectNear(camera->ViewportToWorldPoint(0.5f, 0.5f, 10), {1.0f, 2.0f, 0.0f});
    // A distance of 4 from z = -10 lands at z = -6. The x and y offsets are the same as at
    // distance 10, since an orthographic view does not widen with depth.
    ExpectNear(camera->ViewportToWorldPoint(1, 0, 4), {1.0f + 2.8125f, -3.0f, -6.0f});
    EXPECT_EQ(camera->pixelWidth(), 540);
    EXPECT_EQ(camera->pixelHeight(), 960);
}

TEST_F(CameraTest, ScreenPointsRoundTripAndPutTheOriginAtTheBottomLeft) {
    SetScreen(540, 960);
    Camera* camera = AddCamera();
    // Half of 540 and half of 960, with depth 10 because the fixture's default camera stands at z
    // = -10.
    ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {270, 480, 10});
    // One unit is 96 pixels here, so rounding errors grow by that factor and the tolerance is
    // raised to 1e-3.
    ExpectNear(camera->WorldToScreenPoint({-2.8125f, -5.0f, 0}), {0, 0, 10}, 1e-3f);
    ExpectNear(camera->WorldToScreenPoint({2.8125f, 5.0f, 0}), {540, 960, 10}, 1e-3f);
    const Vec3 world{1.25f, -3.5f, 0.0f};
    ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)), world);
    ExpectNear(camera->WorldToViewportPoint({2.8125f, 0, 0}), {1.0f, 0.5f, 10.0f});
}

// The play field keeps its height; its half width follows the screen's shape.
TEST_F(CameraTest, ScreenHalfWidthFollowsTheAspectRatioAtFixedHeight) {
    struct Case {
        float width, height, halfWidth;
    };
    // Each half width is 5 × width / height: 5 × 1080 / 2400 is 2.25 and 5 × 768 / 1024 is 3.75.
    const Case cases[] = {
        {540, 960, 2.8125f},    // the default window
        {1080, 1920, 2.8125f},  // same shape, twice the pixels
        {1080, 2400, 2.25f},    // a tall phone
        {768, 1024, 3.75f},     // a tablet
        {960, 540, 8.8888889f}, // landscape
        {1, 1, 5.0f},
    };
    // Standing at x = 3 shows that the half width is a distance from the camera, not a world
    // coordinate. The screen changes after the camera is made, so the size cannot be fixed at
    // creation.
    Camera* camera = AddCamera({3.0f, 0.0f, -10.0f});
    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_NEAR(camera->ScreenHalfWidth(), c.halfWidth, 1e-4f);
        // The height stays 10 units whatever the width.
        EXPECT_NEAR(camera->ViewportToWorldPoint(0, 1, 10).y - camera->ViewportToWorldPoint(0, 0, 10).y, 10.0f, 1e-4f);
    }
}

TEST_F(CameraTest, AScreenWithNoPixelsStillGivesFiniteConversions) {
    // Width over height would be 0 / 0 here, and a NaN would spread into whatever is placed from
    // these results.
    SetScreen(0, 0);
    Camera* camera = AddCamera();
    EXPECT_TRUE(std::isfinite(camera->ScreenHalfWidth()));
    EXPECT_TRUE(std::isfinite(camera->WorldToScreenPoint({1, 1, 0}).x));
}

TEST_F(CameraTest, PerspectiveHalfWidthIsMeasuredAtTheDistanceToTheBoardPlane) {
    SetScreen(540, 960);
    Camera* camera = AddCamera({0.0f, 0.0f, -8.0f});
    camera->orthographic = false;
    camera->fieldOfView = 60.0f;
    // The field of view is the full vertical angle, so half of it is used: 8 × tan 30° is about
    // 4.62 high and 2.60 wide. The 8 is the distance from the camera to z = 0.
    const float halfHeight = 8.0f * std::tan(30.0f * kDegToRad);
    EXPECT_NEAR(camera->ScreenHalfWidth(), halfHeight * 540.0f / 960.0f, 1e-4f);
    // Further away, more is seen; the conversions stay consistent.
    ExpectNear(camera->ViewportToWorldPoint(1, 1, 16), {2 * halfHeight * 540.0f / 960.0f, 2 * halfHeight, 8.0f});
    // Off the z = 0 plane on purpose: its depth of 12 must be carried in the screen point's z for
    // the way back to work.
    const Vec3 world{1.0f, 2.0f, 4.0f};
    ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)), world);
}

TEST_F(CameraTest, RotatedCameraTurnsTheScreenAxes) {
    SetScreen(500, 500);
    Camera* camera = AddCamera();
    camera->transform().SetEulerAngles({0, 0, 90});
    // Screen right now points along world +y.
    ExpectNear(camera->ViewportToWorldPoint(1, 0.5f, 10), {0.0f, 5.0f, 0.0f});
    // The drawing side gets the same turn as a roll in degrees.
    EXPECT_NEAR(camera->View().roll, 90.0f, 1e-3f);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedActiveOneAndForgetsDestroyedCameras) {
    EXPECT_EQ(Camera::Main(t.engine), nullptr);
    // With no tagged camera around, an untagged one is good enough.
    Camera* untagged = AddCamera({}, "Untagged");
    EXPECT_EQ(Camera::Main(t.engine), untagged);
    Camera* tagged = AddCamera({}, Camera::kMainCameraTag);
    EXPECT_EQ(Camera::Main(t.engine), tagged);
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(t.engine), untagged);
    tagged->gameObject().SetActive(true);
    scene().Destroy(&tagged->gameObject());
    // Destruction is carried out at the end of a frame, so one has to pass before the lookup is
    // checked.
    t.Frames(1);
    EXPECT_EQ(Camera::Main(t.engine), untagged);
    // Disabling the component alone rules a camera out, just as deactivating its object does.
    untagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(t.engine), nullptr);
}

TEST_F(CameraTest, MainCameraOfAPersistentObjectOutlivesASceneLoad) {
    Camera* kept = AddCamera();
    t.engine.scenes.DontDestroyOnLoad(&kept->gameObject());
    // The new scene creates nothing, so the camera found after the load can only be the one
    // carried over.
    t.engine.scenes.Register("Other", 1, [](Scene&) {});
    t.engine.scenes.LoadSceneNow("Other");
    EXPECT_EQ(Camera::Main(t.engine), kept);
}

}  // namespace
