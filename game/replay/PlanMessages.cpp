/*
 * Writes a plan's frames into a message and reads them back with checks. PutFrames and GetFrames,
 * through ReadEvent, must keep the same field order and widths, as the bytes carry no field names.
 * A bad value clears the reader's `ok`, so later reads fail too.
 */
#include "game/replay/PlanMessages.h"

#include <cmath>

namespace pegfall {

namespace {

constexpr size_t kFrameBytes = sizeof(float) + sizeof(uint32_t);
// Packed size as PutFrames writes it, without padding: 1 + 4 + 8 = 13 bytes.
constexpr size_t kEventBytes = sizeof(uint8_t) + sizeof(int32_t) + 2 * sizeof(float);

bool ReadEvent(Reader& r, eng::InputEvent& event) {
    uint8_t type = 0;
    int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    if (!r.Get(type) || !r.Get(id) || !r.Get(x) || !r.Get(y)) return false;
    // Takes FocusLost as the highest type; one numbered after it would be refused.
    if (type > static_cast<uint8_t>(eng::InputEventType::FocusLost)) return false;
    if (id < 0 || id > eng::kMaxFingerId || !std::isfinite(x) || !std::isfinite(y)) return false;
    event.type = static_cast<eng::InputEventType>(type);
    event.id = id;
    event.position = {x, y};
    return true;
}

}  // namespace

void Writer::PutFrames(const std::vector<eng::ScriptFrame>& frames) {
    Put(static_cast<uint32_t>(frames.size()));
    for (const eng::ScriptFrame& frame : frames) {
        Put(frame.frameTime);
        Put(static_cast<uint32_t>(frame.events.size()));
        for (const eng::InputEvent& event : frame.events) {
            Put(static_cast<uint8_t>(event.type));
            Put(static_cast<int32_t>(event.id));
            Put(event.position.x);
            Put(event.position.y);
        }
    }
}

// On failure `frames` may be partly filled, so use it only after true.
bool Reader::GetFrames(std::vector<eng::ScriptFrame>& frames, bool mayBeEmpty) {
    uint32_t count = 0;
    // Counts are checked against the bytes left before anything is sized.
    if (!Get(count) || (count == 0 && !mayBeEmpty) || count > Left() / kFrameBytes) return ok = false;
    frames.resize(count);
    for (eng::ScriptFrame& frame : frames) {
        uint32_t events = 0;
        // The negated comparison also refuses NaN. Dividing avoids overflow: with 60 bytes left,
        // 60 / 13 allows 4 events, so 5 are refused.
        if (!Get(frame.frameTime) || !Get(events) || !(frame.frameTime > 0.0f) || !std::isfinite(frame.frameTime) ||
            events > Left() / kEventBytes)
            return ok = false;
        frame.events.resize(events);
        for (eng::InputEvent& event : frame.events)
            if (!ReadEvent(*this, event)) return ok = false;
    }
    return true;
}

}  // namespace pegfall
