// Line casts: the nearest hit's collider, point, normal and fraction, layer
// masks, triggers ignored, segments starting inside a collider.

#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/core/Log.h"

using namespace eng;
using namespace physics_kit;

namespace {

constexpr int kWall = 8;
constexpr int kPeg = 9;

// Two walls and a peg between them, a trigger in front of everything.
struct Board {
    // Declared first so that the scene exists before the constructor body fills it; the pointers
    // below are only handles to objects in that scene.
    PhysicsTest p;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* peg = nullptr;
    GameObject* zone = nullptr;
    // Along y = 0 the left wall spans -3.5 to -2.5, the zone -1.25 to -0.75, the peg 0.5 to 1.5
    // and the right wall 2.5 to 3.5. The expected points and fractions in the cases follow from
    // these edges.
    Board() {
        left = Box(*p.scene, "left", {-3, 0}, {1, 4});
        right = Box(*p.scene, "right", {3, 0}, {1, 4});
        peg = Peg(*p.scene, "peg", {1, 0}, 0.5f);
        zone = Box(*p.scene, "zone", {-1, 0}, {0.5f, 4}, true);
        left->layer = kWall;
        right->layer = kWall;
        peg->layer = kPeg;
    }
};

}  // namespace

struct CastCase {
    const char* name;
    Vec2 from;
    Vec2 to;
    uint32_t mask;
    const char* hit;  // nullptr: no hit
    Vec2 point;
    Vec2 normal;
    // Share of the way from `from` to `to`: reaching the peg at 0.5 on a cast of length 4 gives
    // 0.125.
    float fraction;
};

class Linecasts : public ::testing::TestWithParam<CastCase> {};

TEST_P(Linecasts, ReportTheNearestHitOnTheMaskedLayers) {
    Board board;
    const CastCase& c = GetParam();
    // No frame runs between building the board and casting, so new shapes and layers must already
    // be visible to the query.
    const RaycastHit2D hit = board.p.world().Linecast(c.from, c.to, c.mask);
    if (!c.hit) {
        // The message is only evaluated when the expectation fails, which means there is a
        // collider to name.
        EXPECT_FALSE(hit) << "hit " << hit.collider->gameObject().name;
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name, c.hit);
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-4f);
    EXPECT_NEAR(hit.distance, c.fraction * Distance(c.from, c.to), 1e-4f);
}

// A cast starting inside a solid collider hits at its start with fraction 0 and a normal opposing
// the cast, so going up from {3, 1} gives {0, -1}. With zero length there is no direction and the
// normal is zero. The slanted case drops from 2 to the peg's top at 0.5, which is 1.5 / 4 = 0.375.
INSTANTIATE_TEST_SUITE_P(
    Board, Linecasts,
    ::testing::Values(
        CastCase{"AllLayersHitThePegFirst", {0, 0}, {4, 0}, kAllLayers, "peg", {0.5f, 0}, {-1, 0}, 0.125f},
        CastCase{"WallMaskSkipsThePeg", {0, 0}, {4, 0}, Layers::Bit(kWall), "right", {2.5f, 0}, {-1, 0}, 0.625f},
        CastCase{"TriggersAreIgnored", {0, 0}, {-4, 0}, kAllLayers, "left", {-2.5f, 0}, {1, 0}, 0.625f},
        CastCase{"TheNearestOfMany", {4, 0}, {-4, 0}, kAllLayers, "right", {3.5f, 0}, {1, 0}, 0.0625f},
        CastCase{"SlantedOntoThePeg", {1, 2}, {1, -2}, Layers::Bit(kPeg), "peg", {1, 0.5f}, {0, 1}, 0.375f},
        CastCase{"ShortOfEverything", {0, 0}, {0.4f, 0}, kAllLayers, nullptr, {}, {}, 0},
        CastCase{"EmptyMask", {0, 0}, {4, 0}, 0u, nullptr, {}, {}, 0},
        CastCase{"StartingInsideHitsAtTheStart", {3, 1}, {3, 3}, kAllLayers, "right", {3, 1}, {0, -1}, 0},
        CastCase{"InsideWinsOverAHitAhead", {1, 0.2f}, {4, 0.2f}, kAllLayers, "peg", {1, 0.2f}, {-1, 0}, 0},
        CastCase{"StartingInsideATriggerCastsOn", {-1, 0}, {-4, 0}, kAllLayers, "left", {-2.5f, 0}, {1, 0}, 0.5f},
        CastCase{"ZeroLengthInsideHits", {1, 0.2f}, {1, 0.2f}, kAllLayers, "peg", {1, 0.2f}, {0, 0}, 0},
        CastCase{"ZeroLengthOutsideMisses", {0, 0}, {0, 0}, kAllLayers, nullptr, {}, {}, 0},
        CastCase{"InsideAMaskedOutColliderIsNoHit", {1, 0}, {1.2f, 0}, Layers::Bit(kWall), nullptr, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Linecast, NonFinitePointsAreRefusedWithAnError) {
    Board board;
    // Made after the board, so the count of exactly one line covers the cast alone.
    ScopedLogCapture log;
    EXPECT_FALSE(board.p.world().Linecast({0, 0}, {NAN, 0}));
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].level, LogLevel::Error);
}

TEST(Linecast, ADisabledColliderIsNotHit) {
    Board board;
    // Takes effect without a frame in between: the same cast that meets the peg at 0.5 in the
    // first case now runs on to the right wall.
    board.peg->GetComponent<CircleCollider2D>()->SetEnabled(false);
    const RaycastHit2D hit = board.p.world().Linecast({0, 0}, {4, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().name, "right");
}
