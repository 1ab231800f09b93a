#pragma once
// The commands that make the README's pictures from the game itself:
//   film REPLAY --out-dir DIR [--shot NAME@FRAME]... [--sequence PREFIX@FROM-TO/STEP]
//        [--tail SECONDS]
//     plays a replay headless, drawn in software, and writes the frames asked
//     for (frames count from the replay's first; --tail runs on that many
//     seconds after its last, for the end of the match and the summary);
//   contact-sheet --out PNG [--columns N] [--width W] CAPTION=PICTURE.png...
//     lays pictures out in rows, each scaled to W pixels wide with its caption;
//   animate --out PNG [--delay MS] [--width W] FRAME.png...
//     writes the frames as one animated PNG that loops.

#include <string>
#include <vector>

namespace app {

extern const char* const kPicturesUsage;

int RunFilm(const std::vector<std::string>& args);
int RunContactSheet(const std::vector<std::string>& args);
int RunAnimate(const std::vector<std::string>& args);

}  // namespace app
