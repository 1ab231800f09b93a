/*
 * Turns a match's replay into the meta lines and frames of an input script, and reads it back.
 * ToScript and ToText both take their lines from Meta, so they can't differ. ParseReplay and
 * LoadReplay both end in ReadReplay, which collects the first fault in a MetaReader and gives a
 * replay only when there is none. Meta and ReadReplay must change together, since a key that is
 * read but not written makes new replays unreadable.
 */
#include "game/replay/MatchReplay.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/Format.h"
#include "engine/core/StateHash.h"
#include "game/tournament/MatchSeed.h"

#ifndef PEGFALL_BUILD_ID
// Builds without the define share this suffix, so their identities tell versions apart but not
// commits.
#define PEGFALL_BUILD_ID "unknown"
#endif

namespace pegfall {

namespace {

// The largest recorded screen a replay may give: 8K on either side, and
// no more pixels than a 4K portrait or landscape display has twice over.
constexpr int kMaxScreenSide = 8192;
// Comes to 16588800, which the screen error in ReadReplay spells out as text; change both
// together.
constexpr int64_t kMaxScreenPixels = int64_t{3840} * 2160 * 2;

// Doubles in their shortest form that reads back to the same bits.
std::string ExactText(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer leaves ample room.
    char buffer[64] = {};
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// Succeeds only if the whole text is the number: "12x" fails because reading stops before the end.
// `out` may already hold 12 by then, so callers must not use it after a failure.
template <typename T>
bool ReadNumber(std::string_view text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, out);
    return !text.empty() && error == std::errc() && end == last;
}

// The length check comes first because from_chars would also take fewer digits, such as "2A".
// Lower-case digits are accepted.
bool ReadHex64(std::string_view text, uint64_t& out) {
    if (text.size() != 16) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x', so "540x960x2" fails: "960x2" is not a whole number. `out` is set only
// on success.
bool ReadScreen(std::string_view text, eng::Vec2& out) {
    const size_t x = text.find('x');
    int width = 0;
    int height = 0;
    if (x == std::string_view::npos || !ReadNumber(text.substr(0, x), width) ||
        !ReadNumber(text.substr(x + 1), height))
        return false;
    // A screen a phone or a window could have; anything else is an edit. The
    // area is capped as well, since a re-simulation lays out and a replay
    // opens a window of that size.
    if (width < 16 || height < 16 || width > kMaxScreenSide || height > kMaxScreenSide) return false;
    // The area limit is inclusive: 8192x2025 is exactly 16588800 pixels and passes, while
    // 8192x2026 is refused though both sides are within bounds.
    if (static_cast<int64_t>(width) * height > kMaxScreenPixels) return false;
    out = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

// A meta value is one word of printable characters: a board's name may hold
// spaces (and any UTF-8), so it is written with %XX for every byte outside
// '!'..'~' and for '%' itself.
std::string EncodeWord(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: as a signed char, a UTF-8 byte such as 0xC3 could be negative
    // and index outside kHex.
    for (unsigned char c : text) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        // High digit first: a space (0x20) becomes "%20".
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

// Undoes EncodeWord, but also takes lower-case digits and unescaped characters that EncodeWord
// would have escaped. A broken escape gives nullopt.
std::optional<std::string> DecodeWord(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // Both digits must lie inside the text: in "a%4" the '%' is at 1 and the size is 3, so 1 +
        // 2 reaches the end and fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // "%4x" parses as 4 but stops after one digit, which the end check refuses.
        if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

constexpr double kMaxStartSeconds = 1.0e9;
// This limit is exclusive, so 0.2 itself is refused, while a clock equal to kMaxStartSeconds
// passes.
constexpr double kMaxPhysicsOwed = 0.2;

// An empty end is refused, so a replay of a match still running can't be read back.
bool IsEnd(std::string_view text) { return text == "board-cleared" || text == "balls-gone" || text == "time-out"; }

// Reads the meta lines one by one, keeping the first fault.
class MetaReader {
public:
    explicit MetaReader(const eng::InputScript& script) : script(script) {}

    // Returns null for a missing line after noting the fault; callers then skip the value, and its
    // field keeps its default.
    const std::string* Get(const char* key) {
        const std::string* value = script.Meta(key);
        if (!value && error.empty()) error = eng::Format("the replay has no 'meta {0}' line", key);
        return value;
    }
    void Bad(const char* key, const std::string& value, const char* expected) {
        if (error.empty()) error = eng::Format("'meta {0} {1}' is not {2}", key, value, expected);
    }
    template <typename T>
    void Number(const char* key, T& out, const char* expected) {
        if (const std::string* v = Get(key); v && !ReadNumber(*v, out)) Bad(key, *v, expected);
    }
    void Hex(const char* key, uint64_t& out) {
        if (const std::string* v = Get(key); v && !ReadHex64(*v, out)) Bad(key, *v, "16 hexadecimal digits");
    }

    const eng::InputScript& script;
    std::string error;
};

}  // namespace

// The limit applies to the encoded word, where an escaped byte takes three characters: 66 spaces
// give 198 and fit, 67 give 201 and are replaced by the hash of the original name.
std::string BoardWord(const std::string& board) {
    const std::string word = EncodeWord(board.empty() ? "none" : board);
    // A name too long for a meta line is kept as its hash.
    if (word.size() > 200) return "board-" + eng::StateHash().Add(board).Hex();
    return word;
}

std::string BuildIdentity() { return std::string(PEGFALL_VERSION) + "+" + PEGFALL_BUILD_ID; }

uint64_t HashFrames(const std::vector<eng::ScriptFrame>& frames) {
    eng::StateHash hash;
    // Counts go in ahead of the contents, so the hash also covers where one frame's events end and
    // the next frame begins.
    hash.Add(static_cast<uint64_t>(frames.size()));
    for (const eng::ScriptFrame& frame : frames) {
        hash.Add(frame.frameTime).Add(static_cast<uint64_t>(frame.events.size()));
        for (const eng::InputEvent& e : frame.events) hash.Add(static_cast<int>(e.type)).Add(e.id).Add(e.position);
    }
    return hash.value();
}

std::vector<eng::ScriptMeta> MatchReplay::Meta() const {
    eng::InputScript script;
    const auto set = [&](const char* key, std::string value) {
        // SetMeta is called outside the assert so that the line is still set in builds where
        // asserts are compiled out.
        [[maybe_unused]] const bool kept = script.SetMeta(key, std::move(value));
        assert(kept && "every replay meta value is one word of at most 200 printable characters");
    };
    set("build", build.empty() ? "unknown" : EncodeWord(build));
    set("seed", MatchSeed::Format(seed));
    set("board", BoardWord(board));
    set("cosmetic-seed", std::to_string(cosmeticSeed));
    set("screen", eng::Format("{0}x{1}", static_cast<int>(screen.x), static_cast<int>(screen.y)));
    set("start-time", ExactText(clock.time));
    set("start-real-time", ExactText(clock.realTime));
    set("start-frame", std::to_string(clock.frame));
    set("start-physics", ExactText(clock.physicsOwed));
    set("start-focus", clock.focused ? "1" : "0");
    set("end", end);
    set("final-score", std::to_string(finalScore));
    set("hash", eng::StateHash::ToHex(hash));
    set("frames", std::to_string(frames.size()));
    set("inputs", eng::StateHash::ToHex(HashFrames(frames)));
    // A member of a local is not moved on return by itself; without std::move the lines would be
    // copied.
    return std::move(script.meta);
}

eng::InputScript MatchReplay::ToScript() const {
    eng::InputScript script;
    script.meta = Meta();
    script.frames = frames;
    return script;
}

std::string MatchReplay::ToText() const { return eng::WriteInputScript(Meta(), frames); }

ReplayReadResult ReadReplay(const eng::InputScript& script) {
    ReplayReadResult result;
    MatchReplay replay;
    MetaReader meta(script);
    if (const std::string* v = meta.Get("build")) replay.build = *v;
    if (const std::string* v = meta.Get("seed")) {
        const std::optional<uint64_t> seed = MatchSeed::Parse(*v);
        // Formatting the seed back and comparing leaves one accepted spelling for each seed,
        // whatever else Parse lets through.
        if (seed && MatchSeed::Format(*seed) == *v) replay.seed = *seed;
        else meta.Bad("seed", *v, "a match seed of 16 upper-case hexadecimal digits");
    }
    if (const std::string* v = meta.Get("board")) {
        if (std::optional<std::string> board = DecodeWord(*v)) replay.board = *board;
        else meta.Bad("board", *v, "a board name (with %XX for other characters)");
    }
    meta.Number("cosmetic-seed", replay.cosmeticSeed, "a whole number");
    if (const std::string* v = meta.Get("screen"); v && !ReadScreen(*v, replay.screen))
        meta.Bad("screen", *v, "a screen size such as 540x960 (16 to 8192 pixels a side, at most 16588800 pixels)");
    meta.Number("start-time", replay.clock.time, "a number of seconds");
    meta.Number("start-real-time", replay.clock.realTime, "a number of seconds");
    meta.Number("start-frame", replay.clock.frame, "a whole number");
    meta.Number("start-physics", replay.clock.physicsOwed, "a number of seconds");
    if (const std::string* v = meta.Get("start-focus")) {
        if (*v == "1" || *v == "0") replay.clock.focused = *v == "1";
        else meta.Bad("start-focus", *v, "1 or 0");
    }
    if (const std::string* v = meta.Get("end")) {
        if (IsEnd(*v)) replay.end = *v;
        else meta.Bad("end", *v, "board-cleared, balls-gone or time-out");
    }
    meta.Number("final-score", replay.finalScore, "a whole number");
    meta.Hex("hash", replay.hash);
    // The frame count and the inputs hash are not kept in the replay: they only check the frames
    // here, and Meta works them out again when writing.
    uint64_t frameCount = 0;
    meta.Number("frames", frameCount, "a whole number");
    uint64_t inputs = 0;
    meta.Hex("inputs", inputs);
    // from_chars also reads "inf" and "nan", so a well-formed number still needs this check.
    for (double v : {replay.clock.time, replay.clock.realTime, replay.clock.physicsOwed})
        if (meta.error.empty() && !(std::isfinite(v) && v >= 0.0 && v <= kMaxStartSeconds))
            meta.error = "the start clocks must be finite, not negative and at most a billion seconds";
    // The engine carries less than one physics step from frame to frame; a
    // larger debt would make a re-simulation step without end.
    if (meta.error.empty() && !(replay.clock.physicsOwed < kMaxPhysicsOwed))
        meta.error = eng::Format("'meta start-physics' must be below {0} s, the most physics one frame may owe",
                                 kMaxPhysicsOwed);
    // A wrong count is an error and gives no replay, unlike a wrong inputs hash below.
    if (meta.error.empty() && frameCount != script.frames.size())
        meta.error = eng::Format("the replay says it has {0} frames but holds {1}: it is truncated or was edited",
                                 frameCount, script.frames.size());
    if (!meta.error.empty()) {
        result.error = meta.error;
        return result;
    }
    replay.frames = script.frames;
    // With the right count but a changed time or event, the replay is still returned and only
    // flagged.
    result.inputsEdited = HashFrames(replay.frames) != inputs;
    result.replay = std::move(replay);
    return result;
}

// A script that fails to parse is reported with the parser's own error, before any meta line is
// looked at.
ReplayReadResult ParseReplay(std::string_view text) {
    const eng::InputScriptReadResult read = eng::ParseInputScript(text);
    if (!read.ok) {
        ReplayReadResult result;
        result.error = read.error.ToString();
        return result;
    }
    return ReadReplay(read.script);
}

ReplayReadResult LoadReplay(const std::string& path) {
    const eng::InputScriptReadResult read = eng::LoadInputScript(path);
    if (!read.ok) {
        ReplayReadResult result;
        result.error = read.error.ToString();
        return result;
    }
    return ReadReplay(read.script);
}

}  // namespace pegfall
