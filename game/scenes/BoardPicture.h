#pragma once
// Pictures of boards as the game shows them: the real game scene, drawn by the
// offscreen renderer with the board of a file in place of the drawn one (its
// moving and rotating elements at their start). One file gives one picture;
// several give a contact sheet, a row of up to `columns` boards at a time, in
// the order given.
//
//   std::string problem;
//   if (!pegfall::RenderBoardPicture({"assets/boards/05-windmill.json"}, "windmill.png", {}, problem))
//       std::fprintf(stderr, "%s\n", problem.c_str());

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pegfall {

// The most pixels a picture may hold (a sheet of 8192 x 4096; 128 MiB).
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 4096;

struct BoardPictureOptions {
    // The size of one board's picture, pixels (portrait, as a phone's screen).
    int width = 540;
    int height = 960;
    // Boards per row of a contact sheet.
    int columns = 5;
    // Pixels between the boards of a sheet.
    int gap = 12;
};

// Draws the boards and writes the PNG. False, with the reason in `problem`
// (a refused board file names its place and problem), when nothing was written.
bool RenderBoardPicture(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out,
                        const BoardPictureOptions& options, std::string& problem);

}  // namespace pegfall
