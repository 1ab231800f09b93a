// Touch and mouse coordinates to screen pixels (origin bottom-left, y up),
// at the corners, in resized windows and on high-density surfaces.

#include <gtest/gtest.h>

#include "engine/input/ScreenMapping.h"

using eng::Vec2;

namespace {

struct CornerCase {
    Vec2 pixels;
    Vec2 normalized;
    Vec2 expected;
};

TEST(ScreenMapping, TouchCornersLandOnTheCornerPixels) {
    const CornerCase cases[] = {
        // The default portrait window.
        {{540, 960}, {0, 0}, {0, 959}},
        {{540, 960}, {1, 0}, {539, 959}},
        {{540, 960}, {0, 1}, {0, 0}},
        {{540, 960}, {1, 1}, {539, 0}},
        {{540, 960}, {0.5f, 0.5f}, {269.5f, 479.5f}},
        // The same window after resizing to landscape and to a phone's size.
        {{1280, 720}, {0, 0}, {0, 719}},
        {{1280, 720}, {1, 1}, {1279, 0}},
        {{1080, 2400}, {1, 0}, {1079, 2399}},
        {{1080, 2400}, {0, 1}, {0, 0}},
        // A one-pixel and an empty surface do not step outside themselves.
        {{1, 1}, {1, 1}, {0, 0}},
        {{0, 0}, {1, 1}, {0, 0}},
    };
    for (const CornerCase& c : cases) {
        const Vec2 p = eng::NormalizedTouchToScreen(c.normalized, c.pixels);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.pixels.x << "x" << c.pixels.y << " at " << c.normalized.x;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.pixels.x << "x" << c.pixels.y << " at " << c.normalized.y;
    }
}

TEST(ScreenMapping, TouchCornersStayInsideAFullScreenRectangle) {
    // Every corner must hit a rectangle covering [0, w) x [0, h): a touch in
    // the corner of the screen must not miss a full-screen button.
    for (Vec2 pixels : {Vec2{540, 960}, Vec2{720, 1280}, Vec2{1439, 3119}}) {
        for (Vec2 n : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
            const Vec2 p = eng::NormalizedTouchToScreen(n, pixels);
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LT(p.x, pixels.x);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LT(p.y, pixels.y);
        }
    }
}

TEST(ScreenMapping, MousePointsFlipAndScaleToPixels) {
    struct Case {
        Vec2 point, points, pixels, expected;
    };
    const Case cases[] = {
        {{0, 0}, {540, 960}, {540, 960}, {0, 959}},
        {{539, 959}, {540, 960}, {540, 960}, {539, 0}},
        {{100, 200}, {540, 960}, {540, 960}, {100, 759}},
        // A resized window: the same point means another pixel.
        {{100, 200}, {800, 600}, {800, 600}, {100, 399}},
        // A surface with twice the pixels of the window's points.
        {{100, 200}, {540, 960}, {1080, 1920}, {200, 1519}},
        {{0, 0}, {540, 960}, {1080, 1920}, {0, 1919}},
        // Outside the window (a captured drag) keeps going past the edges.
        {{-10, 970}, {540, 960}, {540, 960}, {-10, -11}},
    };
    for (const Case& c : cases) {
        const Vec2 p = eng::WindowPointToScreen(c.point, c.points, c.pixels);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

}  // namespace
