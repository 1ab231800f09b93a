/*
 * Turns one command's arguments into a list of board files, an output path and picture options,
 * and hands them to pegfall::RenderBoardPicture. Everything on the command line is read before
 * drawing starts, so a bad argument leaves no picture behind. Wrong usage prints the usage text
 * and gives 2; an unusable output path or a failed drawing prints only the reason and gives 1.
 */
#include "app/RenderBoard.h"

#include "app/OutputPath.h"

#include <charconv>
#include <cstdio>

#include "engine/core/Log.h"
#include "game/scenes/BoardPicture.h"

namespace app {

const char* const kRenderBoardUsage =
    "render-board options (pegfall render-board FILE... --out PNG):\n"
    "  --out PNG            write the picture here (required)\n"
    "  --size WxH           pixels of one board's picture (default 540x960)\n"
    "  --columns N          boards per row when several files make a contact sheet (default 5)\n"
    "                       (a picture holds at most 8192 x 4096 pixels in all)\n";

namespace {

// Limits each number ParseCount reads, so it bounds --columns as well as both sides of --size. The
// usage text and the --size message spell the figure out and have to change with it.
constexpr int kMaxPixels = 8192;

int Usage(const std::string& problem) {
    std::fprintf(stderr, "pegfall render-board: %s\n\n%s", problem.c_str(), kRenderBoardUsage);
    return 2;
}

// The whole text has to be the number: "12px" stops at the p and is refused, as are "0", "-3" and
// "9000" by the range. `out` may already have been overwritten when this returns false, so callers
// must give up then.
bool ParseCount(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 1 && out <= kMaxPixels;
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for the
// height, which ParseCount refuses.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    return x != std::string::npos && ParseCount(std::string_view(text).substr(0, x), width) &&
           ParseCount(std::string_view(text).substr(x + 1), height);
}

}  // namespace

int RunRenderBoard(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> files;
    std::string out;
    pegfall::BoardPictureOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out" || a == "--size" || a == "--columns") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("option " + a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--out") out = value;
            else if (a == "--size" && !ParseSize(value, options.width, options.height))
                return Usage("--size needs WIDTHxHEIGHT in pixels (1 to 8192 each), not '" + value + "'");
            else if (a == "--columns" && !ParseCount(value, options.columns))
                return Usage("--columns needs a whole number of 1 or more, not '" + value + "'");
            continue;
        }
        if (a.rfind("--", 0) == 0) return Usage("unknown option '" + a + "'");
        files.emplace_back(a);
    }
    if (files.empty()) return Usage("give the board file to draw");
    if (out.empty()) return Usage("give the picture's file with --out PNG");
    if (const std::string problem = OutputProblem("--out", out); !problem.empty()) {
        std::fprintf(stderr, "pegfall render-board: %s\n", problem.c_str());
        return 1;
    }

    // The game's own lines (placements, deals) are not this command's output.
    eng::Log::SetStderrEnabled(false);
    std::string problem;
    const bool written = pegfall::RenderBoardPicture(files, out, options, problem);
    // Switched back on before the result is looked at, so the failure path leaves logging on too.
    eng::Log::SetStderrEnabled(true);
    if (!written) {
        std::fprintf(stderr, "pegfall render-board: %s\n", problem.c_str());
        return 1;
    }
    std::printf("render-board: %zu board%s drawn to %s\n", files.size(), files.size() == 1 ? "" : "s", out.c_str());
    return 0;
}

}  // namespace app
