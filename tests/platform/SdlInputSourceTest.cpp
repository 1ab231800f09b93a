// The SDL event pump's translation, fed with SDL events built by hand: finger
// ids, touch-to-pixel mapping after resizes, focus, the mouse, quit.

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/SdlInputSource.h"

using eng::TouchPhase;
using eng::Vec2;

namespace {

// Feeds hand-built SDL events straight to the source and runs engine frames to see what the game
// would read. Send hands over one event, and the Input's answers are checked after Frame, so
// events sent between two frames count as having arrived together.
struct SdlSourceFixture : ::testing::Test {
    eng::Engine engine;
    // This reference is taken from the engine, so the engine has to stay declared before it:
    // members are built in the order of their declaration.
    eng::Input& input = engine.Service<eng::Input>();
    // There is no real window, so the sizes come from here and later from Resized events. Both are
    // equal, which makes one window point one pixel.
    eng::SdlInputSource source{nullptr, {540, 960}, {540, 960}};

    void Send(const SDL_Event& e) { source.Handle(e, engine, input); }
    void Frame() { engine.Frame(1.0f / 60.0f); }

    // SDL_Event is a union whose members all begin with the type, so setting it through tfinger
    // sets the event's type too. SDL's finger coordinates run from 0 to 1 with y downwards.
    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Resized(int w, int h) {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = w;
        e.window.data2 = h;
        return e;
    }
    static SDL_Event Focus(bool gained) {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        return e;
    }
    // Mouse coordinates, unlike those of fingers, are in window units from the top left corner.
    static SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
};

TEST_F(SdlSourceFixture, FingersInTheCornersOfAResizedWindowLandInItsCornerPixels) {
    struct Case {
        Vec2 window;
        Vec2 normalized;
        Vec2 pixel;
    };
    // The mapping scales by the size less one and turns y upside down, so that a touch at 1 stays
    // on the last pixel. For the last case x is 0.25 * 1079 = 269.75 and y is (1 - 0.75) * 1919 =
    // 479.75.
    const Case cases[] = {
        {{540, 960}, {0, 0}, {0, 959}},    {{540, 960}, {1, 1}, {539, 0}},
        {{800, 600}, {1, 0}, {799, 599}},  {{800, 600}, {0, 1}, {0, 0}},
        {{1080, 1920}, {1, 1}, {1079, 0}}, {{1080, 1920}, {0.25f, 0.75f}, {269.75f, 479.75f}},
    };
    for (const Case& c : cases) {
        Send(Resized(static_cast<int>(c.window.x), static_cast<int>(c.window.y)));
        // The size change and the touch arrive in one poll: the touch already
        // uses the new size.
        Send(Finger(SDL_FINGERDOWN, 7, c.normalized.x, c.normalized.y));
        Frame();
        ASSERT_EQ(input.touchCount(), 1);
        EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
        EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, c.pixel.x) << c.window.x << "x" << c.window.y;
        EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, c.pixel.y) << c.window.x << "x" << c.window.y;
        Send(Finger(SDL_FINGERUP, 7, c.normalized.x, c.normalized.y));
        // The first frame after the lift may still report the touch as it ends; by the second it
        // must be gone, leaving the next case to start with no touches.
        Frame();
        Frame();
        EXPECT_EQ(input.touchCount(), 0);
    }
    EXPECT_EQ(source.windowPixels(), Vec2(1080, 1920));
}

TEST_F(SdlSourceFixture, FingerIdsAreTheLowestFreeAndReusedAfterTheLift) {
    // SDL's ids are large and differ between devices; the game's are small.
    Send(Finger(SDL_FINGERDOWN, 9001, 0.1f, 0.1f));
    Send(Finger(SDL_FINGERDOWN, 9002, 0.2f, 0.2f));
    // The same SDL finger id on another device is another finger, so fingers have to be told apart
    // by device and id together.
    Send(Finger(SDL_FINGERDOWN, 9001, 0.3f, 0.3f, /*device*/ 2));
    Frame();
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(2).fingerId, 2);

    // Lifting the second finger frees the game's id 1 while 0 and 2 stay in use. The next press
    // must take 1, the lowest free, and not 3.
    Send(Finger(SDL_FINGERUP, 9002, 0.2f, 0.2f));
    Frame();
    Frame();
    Send(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    Frame();
    ASSERT_EQ(input.touchCount(), 3);
    // A touch's index is not its finger id: the new touch comes last in the list, at index 2, yet
    // carries the id 1.
    EXPECT_EQ(input.GetTouch(2).fingerId, 1);
    EXPECT_EQ(input.GetTouch(2).phase, TouchPhase::Began);
    EXPECT_EQ(source.fingersDown(), 3);
}

TEST_F(SdlSourceFixture, MotionOfUnknownFingersIsDroppedAndMotionMovesKnownOnes) {
    // Neither event has a press before it, so there is no touch to move or lift, and none may be
    // made up.
    Send(Finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);

    Send(Finger(SDL_FINGERDOWN, 1, 0, 0));
    Frame();
    // The finger slides along the top edge from the left corner to the right, in pixels from (0,
    // 959) to (539, 959), hence the delta of (539, 0).
    Send(Finger(SDL_FINGERMOTION, 1, 1, 0));
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(539, 959));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(539, 0));
}

TEST_F(SdlSourceFixture, LosingFocusCancelsFingersStillDown) {
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Frame();
    // This motion reaches the source just before the focus is lost, in the same frame. The
    // cancelled touch must still end at the finger's last place, the bottom left pixel (0, 0), and
    // not at the middle where it was pressed.
    Send(Finger(SDL_FINGERMOTION, 1, 0.0f, 1.0f));
    Send(Focus(false));
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(0, 0));
    EXPECT_FALSE(engine.time.focused);
    // The finger's later lift is not reported a second time.
    Send(Finger(SDL_FINGERUP, 1, 0.0f, 1.0f));
    Send(Focus(true));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(engine.time.focused);
}

TEST_F(SdlSourceFixture, MouseButtonsMapToTheEngineNumbersAndStayConsistent) {
    // SDL numbers the middle button 2 and the right one 3, while the engine uses 0 for left, 1 for
    // right and 2 for middle, so the numbers cannot just be shifted by one.
    Send(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0));
    Send(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_FALSE(input.GetMouseButtonHeld(2));
    // The engine's y runs upwards: 20 from the top of a window 960 high is 959 - 20 = 939.
    EXPECT_EQ(input.mousePosition(), Vec2(10, 939));

    // A release of a button that is not down, and a second press, are dropped.
    Send(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0, 0));
    Send(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonUp(2));
    // The left button was already held, so the repeated press must not read as a new one, though
    // the button stays held.
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonHeld(0));

    // The mouse has to follow the new size as well: x = 269, y = 0 is the top right corner of a
    // 270 x 480 window, which is pixel (269, 479).
    Send(Resized(270, 480));
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 269;
    motion.motion.y = 0;
    Send(motion);
    Send(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 269, 0));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), Vec2(269, 479));
}

TEST_F(SdlSourceFixture, QuitRequestsReachTheEngine) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(engine.quitRequested());
    // The quit takes effect as the event is handled; no frame has to run first.
    Send(quit);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SdlSourceFixture, WithInputOffOnlyResizesAndQuitGetThrough) {
    source.deliverInput = false;
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Send(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
    Send(Focus(false));
    Send(Resized(100, 200));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.GetMouseButtonHeld(0));
    // The focus loss was dropped along with the finger and the button, so the engine still counts
    // as focused.
    EXPECT_TRUE(engine.time.focused);
    // The resize got through in spite of the switch, so the source's size is right whenever input
    // is turned on again.
    EXPECT_EQ(source.windowPoints(), Vec2(100, 200));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Send(quit);
    EXPECT_TRUE(engine.quitRequested());
}

// Unlike the fixture's tests, this one puts the event into SDL's own queue and leaves it to the
// frame to fetch it through the Input's source.
TEST(SdlInputSourcePoll, DrainsSdlsQueue) {
    // SDL's queue has to be running before an event can be pushed; the matching SDL_QuitSubSystem
    // ends the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    eng::Engine engine;
    eng::Input& input = engine.Service<eng::Input>();
    input.SetSource(std::make_unique<eng::SdlInputSource>(nullptr, Vec2{540, 960}, Vec2{540, 960}));
    SDL_Event down{};
    down.tfinger.type = SDL_FINGERDOWN;
    down.tfinger.touchId = 3;
    down.tfinger.fingerId = 4;
    down.tfinger.x = 1.0f;
    down.tfinger.y = 0.0f;
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on an error.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    engine.Frame(1.0f / 60.0f);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(539, 959));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
