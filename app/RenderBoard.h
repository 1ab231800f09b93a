#pragma once
// `pegfall render-board FILE... --out PNG [--size WxH] [--columns N]`: draws
// boards headless as the game shows them; several files make a contact sheet.

#include <string>
#include <vector>

namespace app {

// The usage lines of render-board.
extern const char* const kRenderBoardUsage;

// Runs the command on the arguments after its name; returns the exit code
// (0 written, 1 a board or the picture failed, 2 bad usage).
int RunRenderBoard(const std::vector<std::string>& args);

}  // namespace app
