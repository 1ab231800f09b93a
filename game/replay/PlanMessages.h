#pragma once
// The bytes the aim bot's planning processes pass each other: the bot and
// its planner program (AimPlanner.cpp), and a planning process and the
// copies it forks (ForkedAim.cpp). Fields are written one after another in
// this machine's order (both ends are the same build on the same machine);
// a message on the wire is a 32-bit length and its bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputScript.h"

namespace pegfall {

class Writer {
public:
    template <typename T>
    void Put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    void PutText(std::string_view text) {
        Put(static_cast<uint32_t>(text.size()));
        bytes.append(text);
    }
    // The frames of a plan: their count, then each frame's time and events.
    void PutFrames(const std::vector<eng::ScriptFrame>& frames);
    // The message: its length, then its bytes.
    std::string Framed() const {
        Writer framed;
        framed.Put(static_cast<uint32_t>(bytes.size()));
        return framed.bytes + bytes;
    }
    std::string bytes;
};

// Reads fields from a message; every read fails once one has run past the
// end, and the reader remembers it.
class Reader {
public:
    // The longest text a message may hold.
    static constexpr size_t kMaxText = 4096;

    explicit Reader(std::string_view bytes) : rest(bytes) {}
    template <typename T>
    bool Get(T& value) {
        if (!ok || rest.size() < sizeof(T)) return ok = false;
        std::memcpy(&value, rest.data(), sizeof(T));
        rest.remove_prefix(sizeof(T));
        return true;
    }
    bool GetText(std::string& text) {
        uint32_t size = 0;
        if (!Get(size) || size > kMaxText || rest.size() < size) return ok = false;
        text.assign(rest.substr(0, size));
        rest.remove_prefix(size);
        return true;
    }
    // Frames as PutFrames wrote them: at least one (or none, when
    // `mayBeEmpty`), each of a positive, finite time, every event of a
    // known type, finger and finite place.
    bool GetFrames(std::vector<eng::ScriptFrame>& frames, bool mayBeEmpty = false);
    bool Finished() const { return ok && rest.empty(); }
    size_t Left() const { return rest.size(); }
    bool ok = true;

private:
    std::string_view rest;
};

}  // namespace pegfall
