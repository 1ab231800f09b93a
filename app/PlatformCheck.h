#pragma once
// "PlatformCheck": a small scene that exercises the whole platform layer in a
// real window or headless: a ball bouncing under physics through a row of
// pegs between walls, a button and a slider on an overlay canvas, text
// labels, and touch or mouse input (a press on the board drops a ball
// there). Started with `pegfall play --scene PlatformCheck`.

namespace eng {
class SceneManager;
}

namespace app {

constexpr const char* kPlatformCheckScene = "PlatformCheck";

// Registers the scene (under a build index of its own, past the game's).
void RegisterPlatformCheck(eng::SceneManager& scenes);

}  // namespace app
