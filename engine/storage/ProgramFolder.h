#pragma once
// The folder of the running program's own executable, for files installed
// beside it (the game's boards), whatever the current folder is.

#include <filesystem>
#include <optional>

namespace eng {

// The folder holding the executable, or nothing where the system cannot say.
std::optional<std::filesystem::path> ProgramFolder();

}  // namespace eng
