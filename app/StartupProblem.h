#pragma once
// "StartupProblem": the scene the window shows instead of the start menu when
// the game cannot be played (its boards cannot be read): what is wrong, in
// full, naming the file, and a button that quits.

#include <string>

namespace eng {
class SceneManager;
}

namespace app {

constexpr const char* kStartupProblemScene = "StartupProblem";

// Registers the scene with the problem it shows.
void RegisterStartupProblem(eng::SceneManager& scenes, std::string title, std::string detail);

}  // namespace app
