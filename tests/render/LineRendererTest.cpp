/*
 * Checks a line's points from storage to the draw list: setting them by index, refusing bad
 * indices, filling them late from a source and turning them into screen pixels. Each test starts
 * with one line and one camera, changes the line and, where the picture matters, builds the draw
 * list without drawing a frame. Messages are caught in a log capture, so refusals are checked by
 * text as well as by effect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "RenderFixture.h"
#include "engine/render/LineRenderer.h"

using namespace eng;

namespace {

class LineRendererTest : public render_test::RenderFixture {
protected:
    // The expected pixels below rest on this screen: 96 pixels to a world unit, with the world's
    // origin at (270, 480) and y growing upwards.
    void SetUp() override {
        RenderFixture::SetUp();
        SetScreen(540, 960);
        AddCamera();
        line = Add<LineRenderer>("Trajectory");
    }

    // The command lives in the renderer's own list, so read it before the next build. ASSERT_EQ
    // cannot be used in a function that returns a value, hence EXPECT_EQ.
    const PolylineCommand& Built() {
        renderer().BuildDrawList();
        EXPECT_EQ(renderer().drawList().polylines().size(), 1u);
        return renderer().drawList().polylines().at(0);
    }

    LineRenderer* line = nullptr;
};

TEST_F(LineRendererTest, PointsAreSetByIndexAndKeptWhenTheCountChanges) {
    line->SetPositionCount(3);
    for (int i = 0; i < 3; ++i) line->SetPosition(i, {static_cast<float>(i), 1.0f, 0.0f});
    line->SetPositionCount(5);
    EXPECT_EQ(line->positionCount(), 5);
    EXPECT_EQ(line->GetPosition(2), (Vec3{2, 1, 0}));
    // New points start at the origin.
    EXPECT_EQ(line->GetPosition(4), (Vec3{}));
    line->SetPositionCount(2);
    EXPECT_EQ(line->GetPosition(1), (Vec3{1, 1, 0}));
}

TEST_F(LineRendererTest, OutOfRangeIndicesAndNegativeCountsAreRefused) {
    line->SetPositionCount(2);
    ScopedLogCapture log;
    line->SetPosition(2, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    line->SetPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 2);
    // Reading outside the line gives the origin and logs too, which makes the fourth message after
    // the two writes and the count.
    EXPECT_EQ(line->GetPosition(5), (Vec3{}));
    EXPECT_TRUE(log->Contains("LineRenderer on 'Trajectory': point 2 is outside the 2 points of the line", LogLevel::Error));
    EXPECT_TRUE(log->Contains("LineRenderer on 'Trajectory': a point count of -4 was refused; counts cannot be negative"));
    EXPECT_EQ(log->lines.size(), 4u);
}

// Fills the line with `count` points along x, counting its fills.
struct RampSource : LineSource {
    int count = 3;
    int fills = 0;
    // These calls are writes to a line that was pending a moment ago; they must not start another
    // fill, or the count of fills would pass one.
    void FillLine(LineRenderer& line) override {
        ++fills;
        line.SetPositionCount(count);
        for (int i = 0; i < count; ++i) line.SetPosition(i, {static_cast<float>(i), 0.0f, 0.0f});
    }
};

// A pending line is filled by its source at the first read of any kind, and
// only then; a write settles the pending fill before it applies; a dropped
// source leaves the points as they were.
TEST_F(LineRendererTest, APendingLineIsFilledAtItsFirstRead) {
    using Read = std::function<void(LineRenderer&)>;
    const std::pair<const char*, Read> reads[] = {
        {"count", [](LineRenderer& l) { EXPECT_EQ(l.positionCount(), 3); }},
        {"point", [](LineRenderer& l) { EXPECT_EQ(l.GetPosition(2), (Vec3{2, 0, 0})); }},
        {"points", [](LineRenderer& l) { EXPECT_EQ(l.positions().size(), 3u); }},
        {"draw", [this](LineRenderer&) { EXPECT_EQ(Built().pointCount, 3u); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        RampSource source;
        // Emptied first, so the three points a read finds can only come from this round's source.
        line->SetPositionCount(0);
        line->SetPending(source);
        EXPECT_TRUE(line->pending());
        EXPECT_EQ(source.fills, 0);
        read(*line);
        // The second read finds the line settled and must not fill it again.
        read(*line);
        EXPECT_EQ(source.fills, 1);
        EXPECT_FALSE(line->pending());
    }

    RampSource source;
    line->SetPending(source);
    // The fill runs first and gives x = 0, 1, 2; then point 0 is overwritten. In the other order
    // the fill would wipe out (5, 5, 0).
    line->SetPosition(0, {5, 5, 0});
    EXPECT_EQ(source.fills, 1);
    EXPECT_EQ(line->GetPosition(0), (Vec3{5, 5, 0}));
    EXPECT_EQ(line->GetPosition(1), (Vec3{1, 0, 0}));

    // A count of 7 would show at once if the dropped source were still asked.
    source.count = 7;
    line->SetPending(source);
    line->DropPending(source);
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(source.fills, 1);
}

TEST_F(LineRendererTest, WorldPointsBecomeScreenPixelsWithWidthsAndColours) {
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {1, 0, 0});
    line->SetPosition(2, {1, -1, 0});
    line->startWidth = 0.1f;
    line->endWidth = 0.05f;
    line->startColor = Color(1, 1, 1, 0.8f);
    line->endColor = Color(1, 1, 1, 0.0f);
    const PolylineCommand& cmd = Built();
    const auto points = renderer().drawList().Points(cmd);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].x, 270.0f, 1e-3f);
    EXPECT_NEAR(points[1].x, 366.0f, 1e-3f);
    EXPECT_NEAR(points[2].y, 384.0f, 1e-3f);
    EXPECT_NEAR(cmd.startWidth, 9.6f, 1e-3f);
    EXPECT_NEAR(cmd.endWidth, 4.8f, 1e-3f);
    EXPECT_EQ(cmd.startColor.a, 0.8f);
}

TEST_F(LineRendererTest, LocalSpacePointsFollowTheirObject) {
    line->useWorldSpace = false;
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 0, 0});
    line->transform().SetPosition({-1, 0, 0});
    line->transform().SetEulerAngles({0, 0, 90});
    // Point 0 stays at the local origin and lands on the object at (-1, 0). Point 1 turns from (1,
    // 0) to (0, 1) and moves to (-1, 1), so both share x = 174 and the second is 96 pixels higher.
    const auto points = renderer().drawList().Points(Built());
    EXPECT_NEAR(points[0].x, 270.0f - 96.0f, 1e-3f);
    EXPECT_NEAR(points[1].x, 270.0f - 96.0f, 1e-3f);
    EXPECT_NEAR(points[1].y, 480.0f + 96.0f, 1e-3f);
}

TEST_F(LineRendererTest, HiddenOrTooShortLinesDrawNothing) {
    line->SetPositionCount(1);
    renderer().BuildDrawList();
    EXPECT_TRUE(renderer().drawList().empty());
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 1, 0});
    line->SetEnabled(false);
    renderer().BuildDrawList();
    EXPECT_TRUE(renderer().drawList().empty());
    line->SetEnabled(true);
    renderer().BuildDrawList();
    EXPECT_EQ(renderer().drawList().size(), 1u);
}

}  // namespace
