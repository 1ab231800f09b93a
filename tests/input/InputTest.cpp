// The Input service over frames: touch phases, carried-over lifts, the
// mouse's edges, focus, and recording.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInputSource.h"

using eng::InputEvent;
using eng::InputEventType;
using eng::TouchPhase;
using eng::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Googletest builds a new fixture for each test, so fingers, buttons and focus left over from one
// test do not reach the next.
struct InputFixture : ::testing::Test {
    eng::Engine engine;
    // Refers to the service held by the engine, so the engine must stay declared above it: members
    // are initialized in order of declaration.
    eng::Input& input = engine.Service<eng::Input>();

    // Feeds all the events before stepping the engine once, so the events of one call belong to
    // the same frame. Without arguments it runs a quiet frame, which lets phases settle and
    // held-back events come through.
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const InputEvent& e : events) input.Feed(e);
        engine.Frame(kFrame);
    }
    // "fingerId:Phase" for each touch, oldest first.
    std::string Touches() const {
        std::string out;
        for (const eng::Touch& t : input.touches()) {
            if (!out.empty()) out += ' ';
            out += std::to_string(t.fingerId) + ":" + std::string(eng::TouchPhaseName(t.phase));
        }
        return out;
    }
    static InputEvent Down(int id, Vec2 p) { return InputEvent::Touch(InputEventType::TouchDown, id, p); }
    static InputEvent Move(int id, Vec2 p) { return InputEvent::Touch(InputEventType::TouchMove, id, p); }
    static InputEvent Up(int id, Vec2 p) { return InputEvent::Touch(InputEventType::TouchUp, id, p); }
    static InputEvent Cancel(int id, Vec2 p) { return InputEvent::Touch(InputEventType::TouchCancel, id, p); }
};

TEST_F(InputFixture, TouchPhasesFollowTheFingerOverFrames) {
    Frame({Down(0, {10, 20})});
    EXPECT_EQ(Touches(), "0:Began");
    EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 20));

    Frame();
    EXPECT_EQ(Touches(), "0:Stationary");

    Frame({Move(0, {15, 20}), Move(0, {18, 24})});
    EXPECT_EQ(Touches(), "0:Moved");
    EXPECT_EQ(input.GetTouch(0).position, Vec2(18, 24));
    // The delta covers the whole frame, not the last move alone: from (10, 20) to (18, 24) is (8,
    // 4), while the step from the first move would be (3, 4).
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(8, 4));

    Frame();
    EXPECT_EQ(Touches(), "0:Stationary");
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

    Frame({Up(0, {20, 24})});
    EXPECT_EQ(Touches(), "0:Ended");
    // The lift brings its own position, so the touch ends where the finger left and not at the
    // last move.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(20, 24));

    Frame();
    // An ended touch stays listed for one frame, so that a game polling once a frame can see it,
    // and is gone in the next.
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputFixture, MovesInTheFrameOfThePressKeepBegan) {
    Frame({Down(3, {0, 0}), Move(3, {5, 0})});
    // Began outranks Moved in the frame of the press, or a game that looks for Began would miss
    // the touch. The position still follows the move.
    EXPECT_EQ(Touches(), "3:Began");
    EXPECT_EQ(input.GetTouch(0).position, Vec2(5, 0));
}

TEST_F(InputFixture, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
    Frame({Down(0, {1, 1}), Up(0, {2, 2})});
    EXPECT_EQ(Touches(), "0:Began");
    // Still the place of the press: the lift waits for the next frame and keeps its position (2,
    // 2) with it.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(1, 1));
    Frame();
    EXPECT_EQ(Touches(), "0:Ended");
    EXPECT_EQ(input.GetTouch(0).position, Vec2(2, 2));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputFixture, ASecondPressOfTheSameFingerWaitsBehindTheLift) {
    // Down, up and down again between two frames: one frame each for the
    // first press, its lift and the second press, in that order.
    Frame({Down(0, {1, 1}), Up(0, {1, 1}), Down(0, {9, 9}), Move(0, {9, 8})});
    EXPECT_EQ(Touches(), "0:Began");
    Frame();
    EXPECT_EQ(Touches(), "0:Ended");
    Frame();
    EXPECT_EQ(Touches(), "0:Began");
    // The move fed after the second press waited along with it and is applied in the same frame,
    // so the touch begins at (9, 8) and not at (9, 9).
    EXPECT_EQ(input.GetTouch(0).position, Vec2(9, 8));
}

TEST_F(InputFixture, SeveralFingersKeepTheirOrderAndTheirOwnPhases) {
    Frame({Down(0, {1, 1})});
    Frame({Down(1, {2, 2}), Move(0, {1, 5})});
    EXPECT_EQ(Touches(), "0:Moved 1:Began");
    // A carried lift of finger 1 does not hold finger 0 back.
    Frame({Down(2, {3, 3}), Up(2, {3, 3}), Cancel(0, {1, 5})});
    // Finger 2 was pressed and lifted in this frame, so its lift waits. The cancel of finger 0 was
    // fed after that lift and still takes effect at once, because waiting is kept per finger.
    EXPECT_EQ(Touches(), "0:Canceled 1:Stationary 2:Began");
    Frame();
    // Canceled leaves the list after one frame, just as Ended does, while the others keep their
    // order.
    EXPECT_EQ(Touches(), "1:Stationary 2:Ended");
    Frame({Up(1, {2, 2})});
    EXPECT_EQ(Touches(), "1:Ended");
}

TEST_F(InputFixture, EventsForFingersThatAreNotDownAreIgnoredWithAWarning) {
    // Has to exist before the events are fed, since it is what the warnings are looked up in.
    eng::ScopedLogCapture log;
    Frame({Move(7, {1, 1}), Up(8, {1, 1})});
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(log->Contains("Input: touch move for finger 7, which is not down, is ignored", eng::LogLevel::Warning));
    EXPECT_TRUE(log->Contains("Input: touch up for finger 8, which is not down, is ignored", eng::LogLevel::Warning));
    Frame({Down(1, {0, 0}), Down(1, {5, 5})});
    EXPECT_EQ(Touches(), "1:Began");
    // The ignored press does not move the touch either: it stays at (0, 0), not (5, 5).
    EXPECT_EQ(input.GetTouch(0).position, Vec2(0, 0));
    EXPECT_TRUE(log->Contains("Input: finger 1 went down twice; the second press is ignored", eng::LogLevel::Warning));
}

TEST_F(InputFixture, ABadTouchIndexIsReportedNotFatal) {
    eng::ScopedLogCapture log;
    // A bad index still gives a touch that can be read. Its phase is Ended, so a caller that goes
    // on with it does not take it for a finger on the screen.
    const eng::Touch& t = input.GetTouch(2);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_TRUE(log->Contains("GetTouch(2) asked for a touch that does not exist; there are 0 touches", eng::LogLevel::Error));
}

TEST_F(InputFixture, MouseEdgesLastOneFrame) {
    Frame({InputEvent::MouseMoveTo({5, 6})});
    EXPECT_EQ(input.mousePosition(), Vec2(5, 6));
    EXPECT_FALSE(input.GetMouseButtonHeld(0));

    Frame({InputEvent::Mouse(InputEventType::MouseDown, 0, {7, 8})});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonHeld(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButtonDown(1));
    // A button event carries a position of its own and moves the pointer without a separate move
    // event.
    EXPECT_EQ(input.mousePosition(), Vec2(7, 8));

    Frame({InputEvent::MouseMoveTo({9, 8})});
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonHeld(0));

    Frame({InputEvent::Mouse(InputEventType::MouseUp, 0, {10, 8})});
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButtonHeld(0));
    EXPECT_EQ(input.mousePosition(), Vec2(10, 8));

    Frame();
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    // Buttons the mouse does not have read as never pressed.
    EXPECT_FALSE(input.GetMouseButtonHeld(-1));
    // The count is one past the last button index, so this checks the upper edge as -1 checks the
    // lower.
    EXPECT_FALSE(input.GetMouseButtonDown(eng::kMouseButtonCount));
}

TEST_F(InputFixture, AClickWithinOneFrameIsPressedThenReleased) {
    Frame({InputEvent::Mouse(InputEventType::MouseDown, 0, {1, 1}), InputEvent::Mouse(InputEventType::MouseUp, 0, {2, 2}),
           InputEvent::MouseMoveTo({3, 3})});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    // The release waits for the next frame, as a touch lift does, and the move fed behind it waits
    // too. Applying that move now would show the press at (3, 3), where it did not happen.
    EXPECT_EQ(input.mousePosition(), Vec2(1, 1));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButtonHeld(0));
    // The move that came after the release comes after it here too.
    EXPECT_EQ(input.mousePosition(), Vec2(3, 3));
}

TEST_F(InputFixture, FocusEventsReachTheEngineInTheSameFrame) {
    std::vector<bool> seen;
    engine.onFocusChanged.push_back([&](bool focused) { seen.push_back(focused); });
    Frame({InputEvent::Focus(false)});
    EXPECT_FALSE(engine.time.focused);
    Frame({InputEvent::Focus(true)});
    EXPECT_TRUE(engine.time.focused);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// What the game would see of the input in one frame.
std::string Snapshot(const eng::Input& input) {
    // Puts touches and the left button into one string, so whole frames compare at once. The three
    // marks read DH- on a press, -H- while held and --U on a release.
    std::string out;
    for (const eng::Touch& t : input.touches())
        out += eng::Format("{0}{1}@{2},{3} ", t.fingerId, eng::TouchPhaseName(t.phase), t.position.x, t.position.y);
    out += eng::Format("{0}{1}{2}@{3},{4}", input.GetMouseButtonDown(0) ? "D" : "-",
                       input.GetMouseButtonHeld(0) ? "H" : "-", input.GetMouseButtonUp(0) ? "U" : "-",
                       input.mousePosition().x, input.mousePosition().y);
    return out;
}

TEST(InputRecording, PlayingARecordingBackGivesTheSameFrames) {
    // Frame 3 presses and lifts finger 1 at once, so the game sees the lift one frame later. The
    // recording must still hold both events in frame 3, as they were fed; otherwise replaying it
    // would delay the lift a second time.
    const std::vector<std::vector<InputEvent>> live = {
        {InputEvent::Touch(InputEventType::TouchDown, 0, {100, 200})},
        {},
        {InputEvent::Touch(InputEventType::TouchMove, 0, {120, 200}), InputEvent::Touch(InputEventType::TouchUp, 0, {130, 200})},
        {InputEvent::Touch(InputEventType::TouchDown, 1, {5, 5}), InputEvent::Touch(InputEventType::TouchUp, 1, {6, 5}),
         InputEvent::Mouse(InputEventType::MouseDown, 0, {1, 2})},
        {InputEvent::Focus(false), InputEvent::Mouse(InputEventType::MouseUp, 0, {1, 3})},
        {InputEvent::Focus(true)},
        {},
    };
    // Uneven on purpose, so that a replay with a fixed or shifted time would be noticed. It needs
    // one entry for each live frame, as both are read with the same index.
    const float frameTimes[] = {0.016f, 0.017f, 0.0165f, 0.02f, 0.1f, 0.016f, 0.016f};

    eng::Engine recorder;
    eng::Input& recorderInput = recorder.Service<eng::Input>();
    recorderInput.StartRecording();
    std::vector<std::string> seenLive;
    for (size_t i = 0; i < live.size(); ++i) {
        for (const InputEvent& e : live[i]) recorderInput.Feed(e);
        recorder.Frame(frameTimes[i]);
        // Focus is kept by the engine's time and not by the input, so it is added here by hand,
        // and in the same way for the replay.
        seenLive.push_back(Snapshot(recorderInput) + (recorder.time.focused ? " F" : " -"));
    }
    // The frames from a later one on (what a match recorded inside a longer
    // recording reads) are those frames, each with its own events.
    ASSERT_EQ(recorderInput.recordedFrameCount(), live.size());
    // Skips the first two of seven frames and leaves five, so entry i matches live frame i + 2.
    // Starting at the very end gives an empty list.
    const std::vector<eng::ScriptFrame> fromThird = recorderInput.RecordedFrames(2);
    ASSERT_EQ(fromThird.size(), live.size() - 2);
    for (size_t i = 0; i < fromThird.size(); ++i) EXPECT_EQ(fromThird[i].events, live[i + 2]) << "frame " << i + 2;
    EXPECT_TRUE(recorderInput.RecordedFrames(live.size()).empty());
    const eng::InputScript recording = recorderInput.StopRecording();
    ASSERT_EQ(recording.frames.size(), live.size());
    EXPECT_EQ(recording.frames[2].frameTime, 0.0165f);
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(recording.frames[i].events, live[i]) << "frame " << i;
    // Stopping hands the recording over and leaves none behind in the service.
    EXPECT_EQ(recorderInput.recordedFrameCount(), 0u);

    // Replay through the text form, as a replay file would.
    const auto read = eng::ParseInputScript(eng::WriteInputScript(recording));
    ASSERT_TRUE(read.ok) << read.error.ToString();

    eng::Engine player;
    eng::Input& playerInput = player.Service<eng::Input>();
    playerInput.SetSource(std::make_unique<eng::ScriptInputSource>(read.script));
    // The cast holds because the source set just above is a ScriptInputSource. The input owns it
    // by now, so the loop reaches it by reference.
    auto& source = static_cast<eng::ScriptInputSource&>(*playerInput.source());
    std::vector<std::string> seenReplayed;
    while (!source.finished()) {
        // The frame time has to be read before the frame runs, because it is the step that this
        // frame takes.
        player.Frame(source.nextFrameTime());
        seenReplayed.push_back(Snapshot(playerInput) + (player.time.focused ? " F" : " -"));
    }
    EXPECT_EQ(seenReplayed, seenLive);
    // Compared exactly: both engines add the same float steps in the same order, so even the
    // rounding must agree.
    EXPECT_EQ(player.time.unscaledTime, recorder.time.unscaledTime);
}

TEST(InputRecording, PlayInputScriptRunsOneFramePerScriptFrameAndStopsOnQuit) {
    const auto read = eng::ParseInputScript(
        "pegfall-input 1\n"
        "frames 10 0.02\n"
        "frame 0.5\n"
        "touch down 0 1 2\n"
        "frames 5 0.02\n");
    ASSERT_TRUE(read.ok) << read.error.ToString();
    eng::Engine engine;
    EXPECT_EQ(eng::PlayInputScript(engine, read.script), 16u);
    EXPECT_EQ(engine.time.frameCount, 16u);
    // 0.5 is counted in full, so one long frame is not cut short in unscaled time. The tolerance
    // absorbs the rounding of 0.02 as a float.
    EXPECT_NEAR(engine.time.unscaledTime, 0.5 + 15 * 0.02, 1e-5);
    // The script does not lift its finger, and the end of playback does not lift it either.
    EXPECT_EQ(engine.Service<eng::Input>().touchCount(), 1);

    eng::Engine quitting;
    int frames = 0;
    const auto quitter = eng::ParseInputScript("pegfall-input 1\nframes 100 0.01\n");
    // A quit requested during the run ends it after the current frame.
    struct QuitAt3 : eng::EngineService {
        // Points at the counter in the test body, so the service needs no lookup to share its
        // count.
        int* frames = nullptr;
        void EndFrame(eng::Engine& e) override {
            // The count goes up before the comparison, so the request falls at the end of the
            // third frame. That frame counts as played, which gives 3 of the 100.
            if (++*frames == 3) e.RequestQuit();
        }
    };
    auto service = std::make_unique<QuitAt3>();
    // Must be set before the service is moved into the engine, as the local pointer is empty after
    // that.
    service->frames = &frames;
    quitting.SetService<QuitAt3>(std::move(service));
    EXPECT_EQ(eng::PlayInputScript(quitting, quitter.script), 3u);
}

}  // namespace
