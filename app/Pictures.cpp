/*
 * Makes pictures out of replays and other pictures, with three commands that parse their own
 * arguments and return an exit code. RunFilm plays a recorded match in an engine without a window,
 * feeding it the recorded input and saving chosen frames. RunContactSheet and RunAnimate both load
 * files through LoadScaled; the first lays them out with the engine's renderer, the second takes
 * apart PNGs written by SDL_image and reassembles their chunks into one animation. Bad usage gives
 * 2 and failed work gives 1, by way of Usage and Fail.
 */
#include "app/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameScripts/GameManager.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/ScratchFolder.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"

namespace app {

const char* const kPicturesUsage =
    "picture commands (the README's pictures, made by the game itself):\n"
    "  film REPLAY --out-dir DIR [--shot NAME@FRAME]... [--sequence PREFIX@FROM-TO/STEP]\n"
    "       [--tail SECONDS] [--log-frames]\n"
    "                       play a replay headless and write the frames asked for as PNGs\n"
    "                       (frames count from the replay's first; --tail plays on after it;\n"
    "                       --log-frames prints each log line and score change with its frame)\n"
    "  contact-sheet --out PNG [--columns N] [--width W] CAPTION=PICTURE.png...\n"
    "                       lay pictures out in rows, W pixels wide each, with captions\n"
    "  animate --out PNG [--delay MS] [--width W] FRAME.png...\n"
    "                       write the frames as one looping animated PNG\n";

namespace {

// Length of a frame once the recording has run out; recorded frames bring their own.
constexpr float kFrameTime = 1.0f / 60.0f;
// Frames drawn before each shot of a film.
constexpr int kWarmUpFrames = 150;

int Fail(const std::string& message) {
    std::fprintf(stderr, "pegfall: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "pegfall: %s\n%s", problem.c_str(), kPicturesUsage);
    return 2;
}

// Succeeds only if all of the text is the number: an empty string, 12px, +5 and a value too large
// for int are refused.
bool ParseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A picture as 32-bit RGBA, scaled to `width` pixels wide (0 keeps its size).
Surface LoadScaled(const std::string& path, int width, std::string& problem) {
    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        problem = "cannot read " + path + ": " + IMG_GetError();
        return nullptr;
    }
    // Brought to one pixel format whatever the file held: ToImage copies four bytes a pixel, and
    // the stretch below needs source and target in the same 32-bit format.
    Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        problem = std::string("cannot convert ") + path + ": " + SDL_GetError();
        return nullptr;
    }
    if (width <= 0 || width == rgba->w) return rgba;
    // Keeps the proportions: 1080 x 1920 at width 270 gives 1920 * 270 / 1080 = 480. A very flat
    // picture would come out as 0 high, hence at least 1.
    const int height = std::max(1, rgba->h * width / rgba->w);
    Surface scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!scaled || SDL_SoftStretchLinear(rgba.get(), nullptr, scaled.get(), nullptr) != 0) {
        problem = std::string("cannot scale ") + path + ": " + SDL_GetError();
        return nullptr;
    }
    return scaled;
}

eng::Image ToImage(SDL_Surface& surface) {
    eng::Image image(surface.w, surface.h);
    SDL_LockSurface(&surface);
    // Row by row, because a surface's pitch can be larger than width * 4, while the image's rows
    // follow one another without padding.
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.pitch;
        std::copy(row, row + static_cast<ptrdiff_t>(surface.w) * 4,
                  image.rgba.begin() + static_cast<ptrdiff_t>(y) * surface.w * 4);
    }
    SDL_UnlockSurface(&surface);
    return image;
}

// ------------------------------------------------------------------ film

struct Shot {
    std::string name;
    int frame = 0;
};

// Prints each log line with the film's frame, to find the moments to shoot.
class FrameLog : public eng::LogSink {
public:
    explicit FrameLog(const int& frame) : frame_(frame) {}
    void Write(const eng::LogLine& line) override { std::printf("frame %d: %s\n", frame_, line.text.c_str()); }

private:
    // A reference, since the film loop advances the counter while the sink stays registered; a
    // copy would print the starting frame on every line.
    const int& frame_;
};

bool ParseShot(const std::string& value, Shot& shot) {
    const size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    shot.name = value.substr(0, at);
    if (std::filesystem::path(shot.name).extension() != ".png") shot.name += ".png";
    if (shot.name.find('/') != std::string::npos || shot.name.find('\\') != std::string::npos) return false;
    return ParseInt(std::string_view(value).substr(at + 1), shot.frame) && shot.frame >= 0;
}

// PREFIX@FROM-TO/STEP: a shot named PREFIX-NNN.png every STEP frames.
bool ParseSequence(const std::string& value, std::vector<Shot>& shots) {
    const size_t at = value.rfind('@');
    // Searched from the @ on, so dashes in the prefix do not count: in end-game@0-10/5 the dash
    // found is the one between 0 and 10.
    const size_t dash = value.find('-', at == std::string::npos ? 0 : at);
    const size_t slash = value.find('/', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || at == 0 || dash == std::string::npos || slash == std::string::npos || slash < dash)
        return false;
    const std::string prefix = value.substr(0, at);
    if (prefix.find('/') != std::string::npos) return false;
    int from = 0;
    int to = 0;
    int step = 0;
    const std::string_view v(value);
    if (!ParseInt(v.substr(at + 1, dash - at - 1), from) || !ParseInt(v.substr(dash + 1, slash - dash - 1), to) ||
        !ParseInt(v.substr(slash + 1), step) || from < 0 || to < from || step < 1 || (to - from) / step > 2000)
        return false;
    int n = 0;
    // For 0-10/5 the frames are 0, 5 and 10, numbered 000, 001 and 002: the number in the name
    // counts pictures, not frames.
    for (int f = from; f <= to; f += step) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%03d.png", prefix.c_str(), n++);
        shots.push_back({name, f});
    }
    return true;
}

}  // namespace

int RunFilm(const std::vector<std::string>& args) {
    std::string file;
    std::string outDir;
    std::vector<Shot> shots;
    double tail = 0.0;
    bool logFrames = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--log-frames") {
            logFrames = true;
            continue;
        }
        if (a == "--out-dir" || a == "--shot" || a == "--sequence" || a == "--tail") {
            if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--out-dir") {
                outDir = value;
            } else if (a == "--shot") {
                Shot shot;
                if (!ParseShot(value, shot)) return Usage("--shot needs NAME@FRAME (a plain file name), not '" + value + "'");
                shots.push_back(shot);
            } else if (a == "--sequence") {
                if (!ParseSequence(value, shots))
                    return Usage("--sequence needs PREFIX@FROM-TO/STEP (at most 2000 frames), not '" + value + "'");
            } else {
                const char* end = value.data() + value.size();
                auto [ptr, ec] = std::from_chars(value.data(), end, tail);
                // Written as a negated >= so that a NaN, which from_chars can read, is refused as
                // well.
                if (ec != std::errc() || ptr != end || !(tail >= 0.0) || tail > 600.0)
                    return Usage("--tail needs seconds from 0 to 600, not '" + value + "'");
            }
        } else if (!a.empty() && a.rfind("--", 0) != 0 && file.empty()) {
            file = a;
        } else {
            return Usage("film: unexpected '" + a + "'");
        }
    }
    if (file.empty()) return Usage("film needs a replay FILE");
    if (outDir.empty()) return Usage("film needs --out-dir DIR");
    pegfall::ReplayReadResult read = pegfall::LoadReplay(file);
    if (!read.replay) return Fail("replay " + file + ": " + read.error);
    const pegfall::MatchReplay& replay = *read.replay;
    std::error_code made;
    std::filesystem::create_directories(outDir, made);

    // The match's own lines would bury the command's; --log-frames shows them.
    eng::Log::SetStderrEnabled(false);
    pegfall::ScratchFolder folder;
    eng::Engine engine;
    if (!folder.path().empty()) eng::StoredSettings::Install(engine, folder.path());
    eng::Input& input = engine.Service<eng::Input>();
    eng::Renderer& renderer = engine.Service<eng::Renderer>();
    const int width = static_cast<int>(replay.screen.x);
    const int height = static_cast<int>(replay.screen.y);
    pegfall::LocalPlatformDef platformDef;
    platformDef.dataFolder = folder.path();
    // The recorded cosmetic seed and clock state go to the platform in place of fresh ones, so
    // that the match can come out as recorded. The lambda holds its own copy of the seed.
    platformDef.newCosmeticSeed = [seed = replay.cosmeticSeed] { return seed; };
    platformDef.restoreClock = replay.clock;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, std::move(platformDef));
    pegfall::RegisterScenes(engine.scenes);
    platform.StartMatch(replay.seed);
    // A frame of zero length, run before the script is attached, so it uses up no recorded input.
    // The film's frame 0 is then the recording's first.
    engine.Frame(0.0f);

    eng::InputScript script;
    script.frames = replay.frames;
    auto owned = std::make_unique<eng::ScriptInputSource>(std::move(script));
    // Taken before ownership passes to the input service; the loop still has to ask the source
    // whether recorded frames are left.
    eng::ScriptInputSource& source = *owned;
    input.SetSource(std::move(owned));

    // Shots by frame, in ascending order for the lower_bound below; each frame has a list, since
    // several names may ask for the same one.
    std::map<int, std::vector<std::string>> due;
    int last = 0;
    for (const Shot& shot : shots) {
        due[shot.frame].push_back(shot.name);
        last = std::max(last, shot.frame);
    }
    // Rounded to the nearest whole frame: 2 seconds give 120.
    const int tailFrames = static_cast<int>(tail / kFrameTime + 0.5);
    int written = 0;
    int frame = 0;
    int lastScore = 0;
    std::shared_ptr<FrameLog> frameLog;
    if (logFrames) {
        frameLog = std::make_shared<FrameLog>(frame);
        eng::Log::AddSink(frameLog);
    }
    // Frames are drawn only in the stretch before each shot (long enough for
    // trails, sparks and rising points to be there); the rest of the match
    // plays undrawn, which changes nothing of it.
    const auto drawn = [&due](int f) {
        // The next shot at or after f decides. With a single shot at frame 400, frames 250 to 400
        // are drawn, while 249 and 401 are not.
        auto next = due.lower_bound(f);
        return next != due.end() && next->first - f <= kWarmUpFrames;
    };
    for (;; ++frame) {
        // Read once before the frame runs, so that the exit tests and the choice of frame time go
        // by the same answer even if this frame uses up the recording.
        const bool scripted = !source.finished();
        const bool draw = drawn(frame);
        // The backend is replaced only when the answer changes, so consecutive drawn frames share
        // one. This comes before engine.Frame so that the frame about to run already has the right
        // backend.
        if (draw != renderer.backend().drawsPixels())
            renderer.SetBackend(draw ? std::make_unique<eng::OffscreenRenderBackend>(width, height) : nullptr);
        // Both exits wait for the recording to run out, so the match is played in full even when
        // the last shot comes early. With 600 recorded frames and a 2 second tail, frame 719 is
        // the last one played.
        if (!scripted && frame >= static_cast<int>(replay.frames.size()) + tailFrames) break;
        // Past the last shot the tail has no more pictures to give, so it is cut short unless its
        // log lines are wanted.
        if (frame > last && !scripted && !logFrames) break;
        engine.Frame(scripted ? source.nextFrameTime() : kFrameTime);
        if (logFrames)
            if (const pegfall::GameManager* match = pegfall::GameManager::Instance(engine);
                match && match->GetScore() != lastScore) {
                std::printf("frame %d: score %d (+%d)\n", frame, match->GetScore(), match->GetScore() - lastScore);
                lastScore = match->GetScore();
            }
        // Saved after engine.Frame has run for this number, so the picture is that of the frame
        // asked for. A due frame is always a drawn one, since its distance to the shot is 0.
        if (auto it = due.find(frame); it != due.end())
            for (const std::string& name : it->second) {
                const std::string path = (std::filesystem::path(outDir) / name).string();
                if (!renderer.SaveFramePng(path)) return Fail("cannot write " + path);
                ++written;
            }
    }
    if (frameLog) eng::Log::RemoveSink(frameLog);
    // A differing hash, or no replay at all, changes only the message below and not the exit code.
    const std::optional<pegfall::MatchReplay>& again = platform.LastReplay();
    std::printf("filmed %d pictures; %s\n", written,
                again && again->hash == replay.hash ? "the match ended as recorded" : "the match did not end as recorded");
    engine.Quit();
    eng::Log::SetStderrEnabled(true);
    // A shot whose frame the loop did not reach was not written: with 600 recorded frames and no
    // tail, a shot at 650 leaves the count one short.
    return written == static_cast<int>(shots.size()) ? 0 : Fail("some frames lie past the end of the film");
}

// ------------------------------------------------------------ contact sheet

int RunContactSheet(const std::vector<std::string>& args) {
    std::string out;
    int columns = 4;
    int width = 270;
    std::vector<std::pair<std::string, std::string>> pictures;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out" || a == "--columns" || a == "--width") {
            if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--out") out = value;
            else if (!ParseInt(value, a == "--columns" ? columns : width) || columns < 1 || width < 16 || width > 2000)
                return Usage(a + " needs a whole number in range, not '" + value + "'");
        } else if (const size_t eq = a.find('='); eq != std::string::npos && eq > 0) {
            // The first = splits the argument, so a path may contain one but a caption may not.
            pictures.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        } else {
            return Usage("contact-sheet takes CAPTION=PICTURE.png, not '" + a + "'");
        }
    }
    if (out.empty()) return Usage("contact-sheet needs --out PNG");
    if (pictures.empty()) return Usage("contact-sheet needs at least one CAPTION=PICTURE.png");

    // Everything is drawn by the engine's own renderer: the pictures as
    // textures, the captions in the game's font.
    std::vector<eng::Image> images;
    int tallest = 0;
    for (const auto& [caption, path] : pictures) {
        std::string problem;
        Surface surface = LoadScaled(path, width, problem);
        if (!surface) return Fail(problem);
        images.push_back(ToImage(*surface));
        tallest = std::max(tallest, images.back().height);
    }
    const int count = static_cast<int>(images.size());
    // Fewer pictures than columns narrow the sheet: 2 pictures with 4 columns asked for give 2.
    columns = std::min(columns, count);
    // Rounded up: 7 pictures in 4 columns give (7 + 3) / 4 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    constexpr int kGap = 14;
    constexpr int kCaption = 34;
    // One gap more than there are columns, to cover both edges: 4 columns of 270 give 1080 + 5 *
    // 14 = 1150.
    const int sheetWidth = columns * width + (columns + 1) * kGap;
    const int cell = tallest + kCaption;
    const int sheetHeight = rows * cell + (rows + 1) * kGap;

    eng::Engine engine;
    eng::Renderer& renderer = engine.Service<eng::Renderer>();
    renderer.SetBackend(std::make_unique<eng::OffscreenRenderBackend>(sheetWidth, sheetHeight));
    eng::DrawList list;
    list.screenSize = {static_cast<float>(sheetWidth), static_cast<float>(sheetHeight)};
    list.clearColor = eng::Color::Hex(0x0A1426);
    for (int i = 0; i < count; ++i) {
        const eng::Image& image = images[static_cast<size_t>(i)];
        const eng::TextureId texture = renderer.art().Add("sheet" + std::to_string(i), image);
        const int column = i % columns;
        const int row = i / columns;
        // Screen y runs up: row 0 at the top.
        const float left = static_cast<float>(kGap + column * (width + kGap));
        // With two rows and a tallest picture of 480, a cell is 514 and the sheet 1070 high. The
        // rows start at 1056 and 528, and the second ends at 528 - 514 = 14, which is the bottom
        // gap.
        const float top = static_cast<float>(sheetHeight - kGap - row * (cell + kGap));
        eng::QuadCommand quad;
        quad.texture = texture;
        // Puts the picture's top left corner at the position, so pictures of unequal height line
        // up along their tops.
        quad.pivot = {0.0f, 1.0f};
        quad.position = {left, top};
        quad.size = {static_cast<float>(image.width), static_cast<float>(image.height)};
        list.AddQuad(quad, eng::DrawLayer::World, 0);
        eng::TextCommand text;
        text.fontSize = 20.0f;
        text.style = eng::FontStyle::Bold;
        text.color = eng::Color::Hex(0xE8F1FF);
        // The y given is the lower edge of the caption strip, which lies right under this picture
        // even when it is shorter than the tallest one.
        text.box = {left, top - static_cast<float>(image.height) - kCaption, static_cast<float>(width),
                    static_cast<float>(kCaption)};
        list.AddText(pictures[static_cast<size_t>(i)].first, text, eng::DrawLayer::Ui, 0);
    }
    list.Sort();
    renderer.backend().Draw(list, renderer.art());
    if (!renderer.backend().SavePng(out)) return Fail("cannot write " + out);
    std::printf("wrote %s: %d pictures, %d x %d pixels\n", out.c_str(), count, sheetWidth, sheetHeight);
    return 0;
}

// ------------------------------------------------------------ animated PNG

namespace {

// Returns the running value without the closing inversion, so a further call could carry on from
// it; PutChunk does the inversion. The table is built once, on the first call.
uint32_t Crc(const uint8_t* data, size_t length, uint32_t crc = 0xFFFFFFFFu) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

// PNG stores its numbers high byte first: 1000 becomes 0, 0, 3, 232.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
uint32_t GetU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the start is marked after
    // the length. It is an index and not a pointer because the inserts can move the buffer.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// One PNG's chunks: its header and the image data.
struct PngParts {
    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> data;
};

bool SplitPng(const std::vector<uint8_t>& png, PngParts& parts) {
    static constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return false;
    size_t at = 8;
    // Twelve bytes surround each chunk's data: length, type and checksum, four each. A header
    // chunk at 8 with 13 bytes of data puts the next chunk at 8 + 12 + 13 = 33.
    while (at + 12 <= png.size()) {
        const uint32_t length = GetU32(&png[at]);
        if (at + 12 + length > png.size()) return false;
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        std::vector<uint8_t> data(png.begin() + static_cast<ptrdiff_t>(at + 8),
                                  png.begin() + static_cast<ptrdiff_t>(at + 8 + length));
        // Chunks of other types are dropped. The old checksums are not carried over, as PutChunk
        // makes new ones.
        if (type == "IHDR") parts.header = std::move(data);
        else if (type == "IDAT") parts.data.push_back(std::move(data));
        at += 12 + length;
    }
    return parts.header.size() == 13 && !parts.data.empty();
}

std::vector<uint8_t> FrameControl(uint32_t sequence, const std::vector<uint8_t>& header, int delayMs) {
    std::vector<uint8_t> c;
    PutU32(c, sequence);
    c.insert(c.end(), header.begin(), header.begin() + 8);  // width and height
    PutU32(c, 0);                                           // x offset
    PutU32(c, 0);                                           // y offset
    // The delay is a fraction of a second, with the 1000 below as its denominator: 66 means
    // 66/1000. Delays above 65535 are cut to what two bytes can hold.
    PutU16(c, static_cast<uint16_t>(std::clamp(delayMs, 1, 65535)));
    PutU16(c, 1000);
    c.push_back(0);  // dispose: none
    c.push_back(0);  // blend: source
    return c;
}

}  // namespace

int RunAnimate(const std::vector<std::string>& args) {
    std::string out;
    int delay = 66;
    int width = 0;
    std::vector<std::string> frames;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out" || a == "--delay" || a == "--width") {
            if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--out") out = value;
            else if (!ParseInt(value, a == "--delay" ? delay : width) || delay < 1 || width < 0 || width > 4000)
                return Usage(a + " needs a whole number in range, not '" + value + "'");
        } else if (!a.empty() && a.rfind("--", 0) != 0) {
            frames.push_back(a);
        } else {
            return Usage("animate: unexpected '" + a + "'");
        }
    }
    if (out.empty()) return Usage("animate needs --out PNG");
    if (frames.empty()) return Usage("animate needs FRAME.png files");

    // Each frame is scaled, written as a plain PNG by SDL_image, and its
    // compressed data moved into the animation's frame chunks.
    pegfall::ScratchFolder scratch;
    const std::filesystem::path temp = scratch.path().empty() ? std::filesystem::temp_directory_path() : scratch.path();
    std::vector<uint8_t> apng = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> header;
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string problem;
        Surface surface = LoadScaled(frames[i], width, problem);
        if (!surface) return Fail(problem);
        // Named by index, so input files of the same name from different folders do not overwrite
        // one another.
        const std::filesystem::path plain = temp / ("frame" + std::to_string(i) + ".png");
        if (IMG_SavePNG(surface.get(), plain.string().c_str()) != 0) return Fail("cannot write " + plain.string());
        std::ifstream in(plain, std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PngParts parts;
        if (!SplitPng(png, parts)) return Fail("cannot read the PNG made of " + frames[i]);
        if (i == 0) {
            header = parts.header;
            PutChunk(apng, "IHDR", header);
            std::vector<uint8_t> control;
            PutU32(control, static_cast<uint32_t>(frames.size()));
            PutU32(control, 0);  // loop for ever
            // Has to stand before the first image data, where decoders look for it to treat the
            // file as animated.
            PutChunk(apng, "acTL", control);
        } else if (parts.header != header) {
            // An animated PNG has one header for all its frames. With --width set, a frame of
            // other proportions gets another height and is refused here.
            return Fail(frames[i] + " is not the size and kind of the first frame");
        }
        // Control and data chunks share one counter without gaps. With one data chunk a frame, the
        // first frame uses 0 and the second uses 1 and 2.
        PutChunk(apng, "fcTL", FrameControl(sequence++, header, delay));
        for (const std::vector<uint8_t>& data : parts.data) {
            if (i == 0) {
                // The first frame stays ordinary image data, without a number, so a viewer that
                // knows no animation still shows it as a plain PNG.
                PutChunk(apng, "IDAT", data);
                continue;
            }
            std::vector<uint8_t> chunk;
            PutU32(chunk, sequence++);
            chunk.insert(chunk.end(), data.begin(), data.end());
            PutChunk(apng, "fdAT", chunk);
        }
    }
    PutChunk(apng, "IEND", {});
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(apng.data()), static_cast<std::streamsize>(apng.size()));
    if (!file) return Fail("cannot write " + out);
    std::printf("wrote %s: %zu frames, %zu bytes\n", out.c_str(), frames.size(), apng.size());
    return 0;
}

}  // namespace app
