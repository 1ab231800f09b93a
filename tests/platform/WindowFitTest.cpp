// The default window's size for a display: portrait 9:16, as tall as the
// display allows with a margin, never wider than it.
#include <gtest/gtest.h>

#include "engine/platform/Window.h"

namespace {

TEST(WindowFit, TheDefaultWindowFitsTheDisplaysHeight) {
    struct Case {
        int usableWidth;
        int usableHeight;
        int width;
        int height;
    };
    const Case cases[] = {
        // The test displays (Xvfb at 1280 x 1024) keep the reference size.
        {1280, 1024, 540, 960},
        {1920, 1040, 549, 976},
        {2560, 1400, 738, 1312},
        {1024, 768, 405, 720},
        // A display narrower than 9:16 of its height: the width decides.
        {400, 1000, 396, 704},
        // Tiny or unknown displays.
        {200, 300, 180, 320},
        {0, 0, 540, 960},
    };
    for (const Case& c : cases) {
        const eng::WindowSize size = eng::FitToDisplay(c.usableWidth, c.usableHeight);
        EXPECT_EQ(size.width, c.width) << c.usableWidth << " x " << c.usableHeight;
        EXPECT_EQ(size.height, c.height) << c.usableWidth << " x " << c.usableHeight;
        if (c.usableHeight >= 340) {
            EXPECT_LE(size.height, c.usableHeight);
            EXPECT_LE(size.width, c.usableWidth);
        }
    }
}

}  // namespace
