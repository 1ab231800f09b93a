/*
 * Turns a stream of input events into touch and mouse state that holds still for a frame.
 * BeginFrame polls the source, records what was fed, clears the one-frame flags, then applies
 * carried-over events ahead of new ones. An event that would hide a press or release from this
 * frame is refused and carried to the next. Later events of the same finger, or of the whole
 * mouse, then wait behind it, so their order is kept. Recordings keep all events in one flat list,
 * with each frame storing where its events end.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

Input::Input() {
    // A frame's events pass through these lists: room for a burst of them is
    // taken once, not by the first touch of a match.
    fed_.reserve(kEventsReserved);
    carried_.reserve(kEventsReserved);
    pending_.reserve(kEventsReserved);
}

Input::~Input() = default;

void Input::SetSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }

void Input::Feed(const InputEvent& event) { fed_.push_back(event); }

const Touch& Input::GetTouch(int index) const {
    // Static, so the returned reference stays valid after the call.
    static const Touch kNoTouch{0, {}, {}, TouchPhase::Ended};
    if (index < 0 || index >= touchCount()) {
        Log::Error("GetTouch({0}) asked for a touch that does not exist; there are {1} touches", index, touchCount());
        return kNoTouch;
    }
    return touches_[static_cast<size_t>(index)];
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButtonHeld(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttons_[static_cast<size_t>(button)].up;
}

void Input::StartRecording() {
    // Room for about a minute of play at once: the lists then seldom grow
    // while a match is played.
    constexpr size_t kFramesAhead = 4096;
    constexpr size_t kEventsAhead = 2048;
    recordedFrames_.clear();
    recordedEvents_.clear();
    recordedFrames_.reserve(kFramesAhead);
    recordedEvents_.reserve(kEventsAhead);
    recording_ = true;
}

InputScript Input::StopRecording() {
    recording_ = false;
    InputScript script;
    script.frames = RecordedFrames();
    recordedFrames_.clear();
    recordedEvents_.clear();
    return script;
}

// Copies frames out without ending the recording; a `from` at or past the end gives an empty list.
std::vector<ScriptFrame> Input::RecordedFrames(size_t from) const {
    std::vector<ScriptFrame> frames;
    if (from >= recordedFrames_.size()) return frames;
    // Made whole at once, then filled: most frames have no events, and only
    // those with events get a list of their own.
    frames.resize(recordedFrames_.size() - from);
    // A frame's events begin where the previous frame's end. With ends 2, 2 and 5, frame 0 gets
    // events 0 and 1, frame 1 none, and frame 2 events 2 to 4.
    size_t begin = from == 0 ? 0 : recordedFrames_[from - 1].eventsEnd;
    for (size_t i = from; i < recordedFrames_.size(); ++i) {
        const RecordedFrame& f = recordedFrames_[i];
        ScriptFrame& frame = frames[i - from];
        frame.frameTime = f.frameTime;
        if (f.eventsEnd != begin)
            frame.events.assign(recordedEvents_.begin() + static_cast<std::ptrdiff_t>(begin),
                                recordedEvents_.begin() + static_cast<std::ptrdiff_t>(f.eventsEnd));
        begin = f.eventsEnd;
    }
    return frames;
}

void Input::StartFrameState() {
    // Touches shown as ended last frame are gone now; the rest stand still
    // until an event says otherwise.
    std::erase_if(touches_, [](const Touch& t) { return !t.active(); });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // `held` is left alone: it lasts across frames until a release is applied.
    for (MouseButton& b : buttons_) b.down = b.up = false;
    // Blocks last one frame, so the carried events get another try now.
    blockedFingers_.clear();
    mouseBlocked_ = false;
}

void Input::BeginFrame(Engine& engine) {
    // Polled before anything else, so events fed during the poll belong to this frame and its
    // recording.
    if (source_) source_->Poll(engine, *this);
    if (recording_) {
        // Records events as fed, before any is held back. Carried events are not recorded again; a
        // replay fed the same frames delays them by the same rules.
        if (!fed_.empty()) recordedEvents_.insert(recordedEvents_.end(), fed_.begin(), fed_.end());
        recordedFrames_.push_back({engine.time.unscaledDeltaTime, recordedEvents_.size()});
    }

    StartFrameState();
    // Most frames bring no event and carry none over: nothing to apply.
    if (fed_.empty() && carried_.empty()) return;
    pending_.clear();
    // With pending_ just cleared, the swap leaves carried_ empty for this frame's refusals and
    // keeps both buffers' room. Older events come first, ahead of the newly fed ones.
    pending_.swap(carried_);
    pending_.insert(pending_.end(), fed_.begin(), fed_.end());
    fed_.clear();
    for (const InputEvent& event : pending_)
        if (!Apply(engine, event)) carried_.push_back(event);
}

// Returns false when the event must wait for the next frame. Events that are ignored with a
// warning return true, as carrying them would repeat the warning.
bool Input::Apply(Engine& engine, const InputEvent& event) {
    if (IsTouchEvent(event.type)) return ApplyTouch(event);
    if (IsMouseEvent(event.type)) return ApplyMouse(event);
    engine.SetFocus(event.type == InputEventType::FocusGained);
    return true;
}

// The pointer goes into touches_, so it must not be used after a touch is added or erased.
Touch* Input::FindTouch(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Allows a finger one press or one lift per frame. Down, up and down again fed together show as
// Began in the first frame, Ended in the second and Began in the third.
bool Input::ApplyTouch(const InputEvent& event) {
    const int finger = event.id;
    auto block = [&] {
        blockedFingers_.push_back(finger);
        return false;
    };
    // Once one event of a finger waits, its later ones must too, or a move could overtake a
    // carried lift.
    if (std::find(blockedFingers_.begin(), blockedFingers_.end(), finger) != blockedFingers_.end()) return false;

    Touch* touch = FindTouch(finger);
    if (event.type == InputEventType::TouchDown) {
        // The finger's ended touch is still on show this frame; a new press has to wait until
        // StartFrameState removes it.
        if (touch && !touch->active()) return block();
        if (touch) {
            Log::Warning("Input: finger {0} went down twice; the second press is ignored", finger);
            return true;
        }
        touches_.push_back({finger, event.position, {}, TouchPhase::Began});
        return true;
    }
    if (!touch || !touch->active()) {
        Log::Warning("Input: {0} for finger {1}, which is not down, is ignored", InputEventTypeName(event.type),
                     finger);
        return true;
    }
    if (event.type == InputEventType::TouchMove) {
        // Adds up over the frame's moves: going from x 10 to 12 and then 15 gives a delta of 5.
        touch->deltaPosition += event.position - touch->position;
        touch->position = event.position;
        // A touch that began this frame stays Began even if it moves, so the press is not lost.
        if (touch->phase == TouchPhase::Stationary) touch->phase = TouchPhase::Moved;
        return true;
    }
    // A lift in the frame the finger went down shows in the next frame, so
    // the press is seen.
    if (touch->phase == TouchPhase::Began) return block();
    // A lift may carry a last movement, which is counted before the touch ends.
    touch->deltaPosition += event.position - touch->position;
    touch->position = event.position;
    touch->phase = event.type == InputEventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
    return true;
}

bool Input::ApplyMouse(const InputEvent& event) {
    // Moves wait as well, so the pointer does not run ahead of a carried click.
    if (mouseBlocked_) return false;
    if (event.type == InputEventType::MouseMove) {
        mousePosition_ = event.position;
        return true;
    }
    // The id indexes buttons_ below, so it is checked first.
    if (event.id < 0 || event.id >= kMouseButtonCount) {
        Log::Warning("Input: mouse button {0} is not supported and is ignored", event.id);
        return true;
    }
    MouseButton& button = buttons_[static_cast<size_t>(event.id)];
    if (event.type == InputEventType::MouseDown) {
        // Pressed again after a release in this same frame: next frame.
        if (button.up) {
            mouseBlocked_ = true;
            return false;
        }
        if (button.held) {
            Log::Warning("Input: mouse button {0} went down twice; the second press is ignored", event.id);
            return true;
        }
        button.held = button.down = true;
    } else {
        // Released in the frame it was pressed: the release waits, so a quick click shows down and
        // held in one frame and up in the next.
        if (button.down) {
            mouseBlocked_ = true;
            return false;
        }
        if (!button.held) {
            Log::Warning("Input: mouse button {0} went up without going down; ignored", event.id);
            return true;
        }
        button.held = false;
        button.up = true;
    }
    // Reached when a press or release took effect; ignored and waiting events leave the pointer
    // where it was.
    mousePosition_ = event.position;
    return true;
}

std::string_view InputEventTypeName(InputEventType type) {
    switch (type) {
        case InputEventType::TouchDown: return "touch down";
        case InputEventType::TouchMove: return "touch move";
        case InputEventType::TouchUp: return "touch up";
        case InputEventType::TouchCancel: return "touch cancel";
        case InputEventType::MouseDown: return "mouse down";
        case InputEventType::MouseUp: return "mouse up";
        case InputEventType::MouseMove: return "mouse move";
        case InputEventType::FocusGained: return "focus gained";
        case InputEventType::FocusLost: return "focus lost";
    }
    // Reached just for a value outside the enumerators; with no default case, compilers can warn
    // when a new one lacks a name.
    return "?";
}

std::string_view TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

}  // namespace eng
