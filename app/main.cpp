// The `pegfall` command: plays the game in a window, and offers the headless
// tools (simulate, verify, render-board) as sub-commands.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (argc > 0) app::SetProgramName(argv[0]);
    return app::Run(args);
}
