/*
 * Turns input scripts from line-based text into InputScript values and back, and loads and saves
 * them as files. Reading uses one Reader per text, which cuts it into lines, splits each line into
 * words and picks a handler by the first word, stopping at the first line that breaks a rule. The
 * handlers fill one shared script, so order counts: header, then meta lines, then frames, with
 * events and screenshots joining the latest frame. Writing walks the frames in order and folds
 * runs of quiet ones into a single line.
 */
#include "engine/input/InputScript.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Format.h"
#include "engine/storage/FileReader.h"

namespace eng {

namespace {

constexpr std::string_view kMagic = "pegfall-input";
// Frames() refuses a larger count and the writer ends a run here, so both must use the same limit:
// 1,000,001 equal quiet frames are written as one 'frames 1000000' line and one 'frame' line.
constexpr int kMaxFramesPerLine = 1'000'000;
// Enforced by MetaLine() and by SetMeta(), so a script filled through SetMeta() stays within what
// the reader takes.
constexpr size_t kMaxMetaEntries = 64;
constexpr size_t kMaxMetaWord = 200;
constexpr size_t kMaxScreenshotName = 100;

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// Meta values: one word of printable characters.
bool IsMetaValue(std::string_view value) {
    if (value.empty() || value.size() > kMaxMetaWord) return false;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed and being
    // refused as control characters. A space is refused because Split() would read the value back
    // as two words.
    for (char c : value)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

// Meta keys: lower-case letters, digits, '-', '_' and '.'.
bool IsMetaKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxMetaWord) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) return false;
    return true;
}

// The words of one line, as views into the script text. They are valid only while that text lives,
// so names and values that are kept get copied into strings. The longest command has five words
// ('touch down 3 10 20'), so the handlers can still report a few extra words in their own terms.
struct Tokens {
    static constexpr size_t kMax = 8;
    std::array<std::string_view, kMax> items{};
    size_t count = 0;
    // More tokens than kMax were on the line.
    bool overflow = false;
};

// Runs of spaces and tabs count as one separator, and leading or trailing ones give no empty word.
// A blank line gives count 0, and a ninth word sets overflow and ends the scan.
Tokens Split(std::string_view line) {
    Tokens t;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (t.count == Tokens::kMax) {
            t.overflow = true;
            break;
        }
        t.items[t.count++] = line.substr(i, end - i);
        i = end;
    }
    return t;
}

// The whole word must be a number: '12x' stops early and fails the ptr check, and a leading '+',
// an empty word or a value too big for int fails in from_chars. '-3' does parse, so callers check
// the range themselves.
bool ParseInt(std::string_view s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// from_chars ignores the locale, so '0.5' reads the same everywhere. It also accepts 'inf' and
// 'nan', which the isfinite test then refuses.
bool ParseFloat(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Quoted for messages; long tokens are cut so a message stays one short line.
std::string Quote(std::string_view s) {
    std::string out = "'";
    for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (s.size() > 40) out += "...";
    out += "'";
    return out;
}

// Holds the parse state between lines: the script so far, the last error, and which fingers and
// buttons are down. Nothing resets it, so each text needs a fresh Reader.
class Reader {
public:
    InputScriptReadResult Run(std::string_view text) {
        InputScriptReadResult result;
        size_t start = 0;
        // The test is <= so that an empty text, or the empty piece after a final newline, still
        // passes through as one blank line. The break below ends the loop once a line reaches the
        // end of the text.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Accepts files with CRLF line ends; a '\r' left in place would be refused by Line()
            // as a control character.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // Blank and comment lines are counted too, so the number in an error matches what a
            // text editor shows.
            ++lineNumber_;
            if (!Line(line)) {
                result.error = {lineNumber_, std::move(error_)};
                return result;
            }
            if (end == text.size()) break;
            start = end + 1;
        }
        if (!sawHeader_) {
            result.error = {0, Format("not an input script: the first line must be '{0} {1}'", kMagic,
                                      kInputScriptVersion)};
            return result;
        }
        result.ok = true;
        // The script is handed over only here, so a failed read does not return the frames parsed
        // before the error.
        result.script = std::move(script_);
        return result;
    }

private:
    // Returns false so that a handler can store its message and give up in one return statement.
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    bool Line(std::string_view line) {
        // Runs before comments are skipped, so a control character is refused inside a comment as
        // well.
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return Fail("control character in the line (only spaces and tabs separate words)");
        const Tokens t = Split(line);
        // Comes before the overflow test so a comment may have any number of words. '#' counts
        // only at the start of the first word: 'frame 0.5 # wait' has four words and is refused by
        // Frame().
        if (t.count == 0 || t.items[0].front() == '#') return true;
        if (t.overflow) return Fail("too many words on the line");
        const std::string_view command = t.items[0];
        // The first line that is neither blank nor a comment must be the header, whatever its
        // command.
        if (!sawHeader_) return Header(t);
        if (command == kMagic) return Fail("the header line appears twice");
        if (sawQuit_) return Fail("nothing may follow 'quit'");
        if (command == "meta") return MetaLine(t);
        if (command == "quit") return QuitLine(t);
        if (command == "frame") return Frame(t);
        if (command == "frames") return Frames(t);
        if (command == "touch" || command == "mouse" || command == "focus" || command == "screenshot") {
            // Add() and ScreenshotLine() use the last frame without checking, so this test is what
            // guarantees there is one.
            if (script_.frames.empty()) return Fail(Format("'{0}' before the first 'frame' line", command));
            if (command == "touch") return TouchLine(t);
            if (command == "mouse") return MouseLine(t);
            if (command == "screenshot") return ScreenshotLine(t);
            return FocusLine(t);
        }
        return Fail(Format("unknown command {0} (expected meta, frame, frames, touch, mouse, focus, screenshot or quit)",
                           Quote(command)));
    }

    bool Header(const Tokens& t) {
        int version = 0;
        if (t.items[0] != kMagic)
            return Fail(Format("not an input script: the first line must be '{0} {1}'", kMagic, kInputScriptVersion));
        if (t.count != 2 || !ParseInt(t.items[1], version))
            return Fail(Format("the header must be '{0} <version>'", kMagic));
        if (version != kInputScriptVersion)
            return Fail(Format("input script version {0} is not supported (this build reads version {1})", version,
                               kInputScriptVersion));
        sawHeader_ = true;
        return true;
    }

    // Zero is a valid frame time. NaN needs no test here, because ParseFloat() has already refused
    // it.
    bool FrameTime(std::string_view word, float& out) {
        if (!ParseFloat(word, out)) return Fail(Format("frame time {0} is not a finite number", Quote(word)));
        if (out < 0.0f) return Fail(Format("frame time {0} is negative", Quote(word)));
        return true;
    }

    bool AddFrames(float frameTime, int count) {
        // Tested before anything is added, so a few 'frames' lines with huge counts cannot grow
        // the list past the limit. The count is at least 1 here, so the cast cannot wrap.
        if (script_.frames.size() + static_cast<size_t>(count) > kMaxScriptFrames)
            return Fail(Format("the script would hold more than {0} frames", kMaxScriptFrames));
        for (int i = 0; i < count; ++i) script_.frames.push_back({frameTime, {}});
        return true;
    }

    bool Frame(const Tokens& t) {
        if (t.count != 2) return Fail("'frame' needs exactly one frame time in seconds: frame <seconds>");
        float frameTime = 0.0f;
        return FrameTime(t.items[1], frameTime) && AddFrames(frameTime, 1);
    }

    // The new frames all start empty, and event lines that follow join the last one: after 'frames
    // 3 0.5', a touch lands in the third frame.
    bool Frames(const Tokens& t) {
        if (t.count != 3) return Fail("'frames' needs a count and a frame time: frames <count> <seconds>");
        int count = 0;
        if (!ParseInt(t.items[1], count) || count < 1 || count > kMaxFramesPerLine)
            return Fail(Format("frame count {0} is not a whole number from 1 to {1}", Quote(t.items[1]),
                               kMaxFramesPerLine));
        float frameTime = 0.0f;
        return FrameTime(t.items[2], frameTime) && AddFrames(frameTime, count);
    }

    // Reads x from word `at` and y from the word after it, so the caller must have checked the
    // word count first.
    bool Position(const Tokens& t, size_t at, Vec2& out) {
        if (!ParseFloat(t.items[at], out.x))
            return Fail(Format("x {0} is not a finite number", Quote(t.items[at])));
        if (!ParseFloat(t.items[at + 1], out.y))
            return Fail(Format("y {0} is not a finite number", Quote(t.items[at + 1])));
        return true;
    }

    void Add(const InputEvent& event) { script_.frames.back().events.push_back(event); }

    bool TouchLine(const Tokens& t) {
        if (t.count < 2) return Fail("'touch' needs an action: touch down|move|up|cancel <finger> <x> <y>");
        const std::string_view action = t.items[1];
        InputEventType type = InputEventType::TouchDown;
        if (action == "down") type = InputEventType::TouchDown;
        else if (action == "move") type = InputEventType::TouchMove;
        else if (action == "up") type = InputEventType::TouchUp;
        else if (action == "cancel") type = InputEventType::TouchCancel;
        else return Fail(Format("unknown touch action {0} (expected down, move, up or cancel)", Quote(action)));
        if (t.count != 5) return Fail(Format("'touch {0}' needs a finger id, x and y", action));
        int finger = 0;
        // The range must hold before the id is used as an index into fingersDown_.
        if (!ParseInt(t.items[2], finger) || finger < 0 || finger > kMaxFingerId)
            return Fail(Format("finger id {0} is not a whole number from 0 to {1}", Quote(t.items[2]), kMaxFingerId));
        Vec2 p{};
        if (!Position(t, 3, p)) return false;
        // Each finger has to follow down, any number of moves, then up or cancel. A second 'down'
        // without a lift fails, as does a move of a finger that is not down. A finger still down
        // at the end of the text is accepted.
        const bool down = fingersDown_[static_cast<size_t>(finger)];
        if (type == InputEventType::TouchDown && down) return Fail(Format("finger {0} is already down", finger));
        if (type != InputEventType::TouchDown && !down) return Fail(Format("finger {0} is not down", finger));
        fingersDown_[static_cast<size_t>(finger)] = type == InputEventType::TouchDown || type == InputEventType::TouchMove;
        Add(InputEvent::Touch(type, finger, p));
        return true;
    }

    bool MouseLine(const Tokens& t) {
        if (t.count < 2) return Fail("'mouse' needs an action: mouse down|up <button> <x> <y>, or mouse move <x> <y>");
        const std::string_view action = t.items[1];
        Vec2 p{};
        // A move names no button, so it has four words and its x is word 2; a press or release has
        // five and its x is word 3.
        if (action == "move") {
            if (t.count != 4) return Fail("'mouse move' needs x and y");
            if (!Position(t, 2, p)) return false;
            Add(InputEvent::MouseMoveTo(p));
            return true;
        }
        if (action != "down" && action != "up")
            return Fail(Format("unknown mouse action {0} (expected down, up or move)", Quote(action)));
        if (t.count != 5) return Fail(Format("'mouse {0}' needs a button, x and y", action));
        int button = 0;
        if (!ParseInt(t.items[2], button) || button < 0 || button >= kMouseButtonCount)
            return Fail(Format("mouse button {0} is not a whole number from 0 to {1}", Quote(t.items[2]),
                               kMouseButtonCount - 1));
        if (!Position(t, 3, p)) return false;
        const bool pressing = action == "down";
        // A reference, so that the assignment below records the new state for the next line about
        // this button.
        bool& held = buttonsHeld_[static_cast<size_t>(button)];
        if (pressing && held) return Fail(Format("mouse button {0} is already down", button));
        if (!pressing && !held) return Fail(Format("mouse button {0} is not down", button));
        held = pressing;
        Add(InputEvent::Mouse(pressing ? InputEventType::MouseDown : InputEventType::MouseUp, button, p));
        return true;
    }

    bool MetaLine(const Tokens& t) {
        if (!script_.frames.empty()) return Fail("'meta' lines come before the first frame");
        if (t.count != 3) return Fail("'meta' needs a key and a value: meta <key> <value>");
        if (!IsMetaKey(t.items[1]))
            return Fail(Format("meta key {0} is not made of lower-case letters, digits, '-', '_' and '.'",
                               Quote(t.items[1])));
        // Length is the only rule that can fail here: Line() has refused control characters, and a
        // word from Split() is neither empty nor holds a space. That is why the message names only
        // the length.
        if (!IsMetaValue(t.items[2]))
            return Fail(Format("meta value is longer than {0} characters", kMaxMetaWord));
        // A repeated key is an error in a text, whereas SetMeta() replaces the value.
        if (script_.Meta(t.items[1])) return Fail(Format("meta key {0} appears twice", Quote(t.items[1])));
        if (script_.meta.size() >= kMaxMetaEntries) return Fail(Format("more than {0} meta lines", kMaxMetaEntries));
        script_.meta.push_back({std::string(t.items[1]), std::string(t.items[2])});
        return true;
    }

    bool ScreenshotLine(const Tokens& t) {
        if (t.count != 2) return Fail("'screenshot' needs one file name: screenshot <name>.png");
        if (!IsScreenshotName(t.items[1]))
            return Fail(Format("screenshot name {0} must be a plain file name ending in .png "
                               "(letters, digits, '-', '_' and '.'; no folders)",
                               Quote(t.items[1])));
        // The shot belongs to the latest frame, so shots are stored in rising frame order, which
        // the writer depends on. One frame may have several.
        script_.screenshots.push_back({script_.frames.size() - 1, std::string(t.items[1])});
        return true;
    }

    bool QuitLine(const Tokens& t) {
        if (t.count != 1) return Fail("'quit' takes no words after it");
        // Only the Reader remembers this, to refuse later commands; blank lines and comments may
        // still follow. The script keeps no trace of it, so writing the script again gives no
        // 'quit' line.
        sawQuit_ = true;
        return true;
    }

    bool FocusLine(const Tokens& t) {
        if (t.count != 2 || (t.items[1] != "gained" && t.items[1] != "lost"))
            return Fail("'focus' needs one word: focus gained|lost");
        Add(InputEvent::Focus(t.items[1] == "gained"));
        return true;
    }

    InputScript script_;
    std::string error_;
    int lineNumber_ = 0;
    bool sawHeader_ = false;
    bool sawQuit_ = false;
    std::array<bool, kMaxFingerId + 1> fingersDown_{};
    std::array<bool, kMouseButtonCount> buttonsHeld_{};
};

// to_chars without a precision gives the shortest text that reads back as exactly the same float,
// so positions survive a save and a load unchanged.
void AppendFloat(std::string& out, float value) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, ec == std::errc() ? ptr : buffer);
}

// The text of the last frame time written: most frames of a recording share
// one frame time, whose shortest form is then worked out once. Told apart
// by their bits, so -0 and 0 keep their own texts.
class FrameTimeText {
public:
    void Append(std::string& out, float value) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        // known_ is needed because bits_ starts as 0, which is also the bit pattern of 0.0f:
        // without it, a first frame time of 0 would count as already known and append an empty
        // text.
        if (!known_ || bits != bits_) {
            const auto [ptr, ec] = std::to_chars(text_, text_ + sizeof(text_), value);
            size_ = ec == std::errc() ? static_cast<size_t>(ptr - text_) : 0;
            bits_ = bits;
            known_ = true;
        }
        out.append(text_, size_);
    }

private:
    char text_[32] = {};
    size_t size_ = 0;
    uint32_t bits_ = 0;
    bool known_ = false;
};

// Writes one event as the line the Reader expects, so the type's name has to be the command and
// action words, such as 'touch down'. Focus events end there, since FocusLine() takes exactly two
// words.
void AppendEvent(std::string& out, const InputEvent& e) {
    out += InputEventTypeName(e.type);
    if (e.type == InputEventType::FocusGained || e.type == InputEventType::FocusLost) {
        out += '\n';
        return;
    }
    // MouseLine() takes no button for a move, so an id written here would make the line one word
    // too long.
    if (e.type != InputEventType::MouseMove) {
        out += ' ';
        out += std::to_string(e.id);
    }
    out += ' ';
    AppendFloat(out, e.position.x);
    out += ' ';
    AppendFloat(out, e.position.y);
    out += '\n';
}

}  // namespace

// The name must be a plain file name: slashes and backslashes are not word characters, so it
// cannot point into a folder. 'a.png' passes, while '.png' has nothing before the ending and
// 'a.PNG' fails because case counts.
bool IsScreenshotName(std::string_view name) {
    constexpr std::string_view kPng = ".png";
    if (name.size() <= kPng.size() || name.size() > kMaxScreenshotName || name.front() == '.') return false;
    if (name.substr(name.size() - kPng.size()) != kPng) return false;
    for (char c : name)
        if (!IsWordChar(c)) return false;
    return true;
}

// The pointer leads into the meta list, so it holds only until that list changes; nullptr means
// the key is absent.
const std::string* InputScript::Meta(std::string_view key) const {
    for (const ScriptMeta& m : meta)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Applies the reader's key and value rules and returns false, with the script unchanged, when they
// are broken or the list is full.
bool InputScript::SetMeta(std::string key, std::string value) {
    if (!IsMetaKey(key) || !IsMetaValue(value)) return false;
    // Looked up before the limit is tested, so an existing key can still be changed when all 64
    // entries are taken.
    for (ScriptMeta& m : meta)
        if (m.key == key) {
            m.value = std::move(value);
            return true;
        }
    if (meta.size() >= kMaxMetaEntries) return false;
    meta.push_back({std::move(key), std::move(value)});
    return true;
}

std::string InputScriptError::ToString() const {
    return line > 0 ? Format("line {0}: {1}", line, message) : message;
}

InputScriptReadResult ParseInputScript(std::string_view text) { return Reader().Run(text); }

InputScriptReadResult LoadInputScript(const std::string& path) {
    FileReading read = ReadRegularFile(path, kMaxScriptBytes);
    if (!read.ok()) {
        InputScriptReadResult result;
        result.error = {0, Format("cannot open input script '{0}': it {1}", path, read.error)};
        return result;
    }
    return ParseInputScript(read.content);
}

std::string WriteInputScript(const InputScript& script) {
    return WriteInputScript(script.meta, script.frames, script.screenshots);
}

// Shots must be sorted by frame, because a single index moves through them alongside the frames.
std::string WriteInputScript(const std::vector<ScriptMeta>& meta, const std::vector<ScriptFrame>& frames,
                             const std::vector<ScriptScreenshot>& shots) {
    // Written into one text grown once: a match's replay is a few thousand
    // frames, most of them in runs of quiet frames on one line.
    constexpr size_t kLineGuess = 24;
    size_t guess = 64 + kLineGuess * frames.size();
    // The 7 covers the rest of a meta line: 'meta ' is 5 characters, plus the space between key
    // and value and the newline.
    for (const ScriptMeta& m : meta) guess += m.key.size() + m.value.size() + 7;
    std::string out;
    out.reserve(guess);
    out += kMagic;
    out += ' ';
    out += std::to_string(kInputScriptVersion);
    out += '\n';
    for (const ScriptMeta& m : meta) {
        out += "meta ";
        out += m.key;
        out += ' ';
        out += m.value;
        out += '\n';
    }
    FrameTimeText frameTimes;
    size_t nextShot = 0;
    auto hasShot = [&](size_t frame) { return nextShot < shots.size() && shots[nextShot].frame == frame; };
    for (size_t i = 0; i < frames.size();) {
        const ScriptFrame& frame = frames[i];
        size_t run = 1;
        // A run ends before a frame with events or a screenshot; a shot
        // taken at the run's last frame is written after the run's line.
        auto quiet = [&](size_t f) { return frames[f].events.empty() && !hasShot(f); };
        // Takes in later frames while they have no events, share the frame time and lie no further
        // than the next shot. With five quiet frames of 0.5 and a shot at frame 2, the run stops
        // at 3 frames: 'frames 3 0.5', the screenshot line, then 'frames 2 0.5'.
        if (quiet(i))
            while (i + run < frames.size() && frames[i + run].events.empty() &&
                   (nextShot >= shots.size() || shots[nextShot].frame >= i + run) &&
                   frames[i + run].frameTime == frame.frameTime && run < kMaxFramesPerLine)
                ++run;
        if (run > 1) {
            out += "frames ";
            out += std::to_string(run);
            out += ' ';
        } else {
            out += "frame ";
        }
        frameTimes.Append(out, frame.frameTime);
        out += '\n';
        for (const InputEvent& e : frame.events) AppendEvent(out, e);
        i += run;
        // i is already past the run, so these are the shots of the line just written. They must
        // come out before the next frame line, since the reader ties a shot to the latest frame.
        while (nextShot < shots.size() && shots[nextShot].frame < i) {
            out += "screenshot ";
            out += shots[nextShot++].name;
            out += '\n';
        }
    }
    return out;
}

// Writes a temporary file beside the target and renames it into place, so a failed write leaves an
// existing script at path as it was. error may be null.
bool SaveInputScript(const std::string& path, const InputScript& script, std::string* error) {
    const std::string text = WriteInputScript(script);
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename, which matters on Windows, where an
        // open file generally cannot be renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered text out so that a full disk shows up in the test below, which also
        // catches a file that did not open.
        out.flush();
        if (!out) {
            if (error) *error = Format("cannot write '{0}'", temporary);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built before the remove, because that call overwrites ec.
        if (error) *error = Format("cannot rename '{0}' to '{1}': {2}", temporary, path, ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace eng
