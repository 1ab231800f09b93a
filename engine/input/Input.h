#pragma once
// The input service: the touches and the mouse of the current frame.
//
// Events reach it from a source (the SDL event pump in a window, an input
// script in tests and replays) or from Feed(). At step 1 of each frame
// (BeginFrame) the source is polled and the events are applied in order:
// touches get their phases, the mouse its pressed / released edges, focus
// changes go to Engine::SetFocus.
//
// No press is lost between two frames: a touch that goes down and up before
// one frame runs is shown as Began in that frame and as Ended in the next (the
// lift is carried over), and the mouse likewise reports a press in one frame
// and its release in the next. Later events of the same finger (or of the
// mouse) wait behind a carried one, so their order is kept.
//
// The service can record what it is fed, frame by frame, as an InputScript:
// playing the recording back gives the same touches and mouse in every frame.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputScript.h"
#include "engine/input/Touch.h"

namespace eng {

class Input;

// Something that feeds events into Input once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called at the start of every frame: Feed() this frame's events.
    virtual void Poll(Engine& engine, Input& input) = 0;
};

class Input : public EngineService {
public:
    Input();
    explicit Input(Engine&) : Input() {}
    ~Input() override;

    // Replaces the source polled each frame (nullptr: only Feed()).
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* source() const { return source_.get(); }

    // Queues an event for the next frame (or for this one, from a source's Poll).
    void Feed(const InputEvent& event);

    // Touches, oldest first.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // The touch at index, 0 <= index < touchCount(); a bad index is reported
    // and answered with an ended touch at the origin.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // The button (0 left, 1 right, 2 middle) went down this frame / is down /
    // went up this frame. Unknown buttons read false.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonHeld(int button) const;
    bool GetMouseButtonUp(int button) const;
    // The pointer in screen pixels (origin bottom-left, y up).
    Vec2 mousePosition() const { return mousePosition_; }

    // Recording: from the next frame on, every frame's fed events and frame
    // time are kept until StopRecording() hands them back.
    void StartRecording();
    InputScript StopRecording();
    bool recording() const { return recording_; }
    // The frames recorded so far (none when not recording), and those from
    // frame `from` on as a script's frames.
    size_t recordedFrameCount() const { return recordedFrames_.size(); }
    std::vector<ScriptFrame> RecordedFrames(size_t from = 0) const;

    void BeginFrame(Engine& engine) override;

private:
    struct MouseButton {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    void StartFrameState();
    // Applies the event; returns false when it must wait for the next frame.
    bool Apply(Engine& engine, const InputEvent& event);
    bool ApplyTouch(const InputEvent& event);
    bool ApplyMouse(const InputEvent& event);
    Touch* FindTouch(int fingerId);

    std::unique_ptr<InputSource> source_;
    // Fed since the last frame began.
    static constexpr size_t kEventsReserved = 32;
    std::vector<InputEvent> fed_;
    // Carried over from an earlier frame, applied before this frame's events.
    std::vector<InputEvent> carried_;
    // Scratch lists kept between frames so a steady frame does not allocate.
    std::vector<InputEvent> pending_;
    std::vector<int> blockedFingers_;
    bool mouseBlocked_ = false;

    std::vector<Touch> touches_;
    std::array<MouseButton, kMouseButtonCount> buttons_{};
    Vec2 mousePosition_{};

    bool recording_ = false;
    // The recording, flat: every frame's events one after the other, each
    // frame saying where its events end. A frame with events then costs no
    // list of its own (the script's frames are made when asked for).
    struct RecordedFrame {
        float frameTime = 0.0f;
        size_t eventsEnd = 0;
    };
    std::vector<RecordedFrame> recordedFrames_;
    std::vector<InputEvent> recordedEvents_;
};

}  // namespace eng
