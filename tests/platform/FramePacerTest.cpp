// The window loop's frame slots and its measured frame times.

#include <gtest/gtest.h>

#include "engine/platform/FramePacer.h"

namespace {

TEST(FrameInterval, SlotsForTargetsVsyncAndDisplayRates) {
    struct Case {
        int target;
        bool vsync;
        int refresh;
        double expected;
    };
    const Case cases[] = {
        // A target without vsync sets the pace itself.
        {60, false, 60, 1.0 / 60},
        {30, false, 0, 1.0 / 30},
        // With vsync at a display no faster than the target, the display paces;
        // the slot only guards against a vsync that does not block.
        {60, true, 60, 0.9 / 60},
        {60, true, 50, 0.9 / 50},
        // A display faster than the target: the target holds it back.
        {60, true, 144, 1.0 / 60},
        // An unknown display rate: the target's slots, vsync or not.
        {60, true, 0, 1.0 / 60},
        // No target: the display's rate, 60 Hz when it is not known.
        {-1, false, 75, 1.0 / 75},
        {-1, false, 0, 1.0 / 60},
        {-1, true, 120, 0.9 / 120},
        {-1, true, 0, 1.0 / 60},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(eng::FrameInterval(c.target, c.vsync, c.refresh), c.expected)
            << c.target << " " << c.vsync << " " << c.refresh;
}

TEST(FramePacer, FramesComeNoSoonerThanTheWakeMarginBeforeTheirSlots) {
    // Sleeping can overshoot on a busy machine but never undershoot, so only
    // the lower bound is checked: the tenth frame begins at most the wake
    // margin before the tenth slot.
    eng::FramePacer pacer;
    pacer.NextFrame(0.0);
    double total = 0.0;
    for (int i = 0; i < 10; ++i) total += pacer.NextFrame(0.005);
    EXPECT_GE(total, 0.05 - eng::FramePacer::kWakeMargin - 1e-6);
}

TEST(FramePacer, AStallCountsAsAtMostTheMaximumFrameTime) {
    eng::FramePacer pacer;
    pacer.maximumFrameTime = 0.001;
    pacer.NextFrame(0.0);
    EXPECT_LE(pacer.NextFrame(0.004), 0.001f);
}

}  // namespace
