#pragma once
// The game's own pictures and colours, one look for every scene: the match,
// the menu's idle board, the tutorial, the lobby, the summary and the
// progression screens all draw with these.
//
// Pictures are drawn by code into the renderer's art library on first use
// (shapes in light greys, so the tints of the match's components colour
// them); RegisterGameArt adds their generators once per library.

#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/ArtLibrary.h"

namespace eng {
class Engine;
class GameObject;
class Scene;
}  // namespace eng

namespace pegfall::art {

// Picture names.
constexpr std::string_view kPeg = "pegShaded";
constexpr std::string_view kBall = "ballShaded";
constexpr std::string_view kHoop = "hoopShaded";
constexpr std::string_view kHoopGloss = "hoopGloss";
constexpr std::string_view kBucket = "bucketShaded";
constexpr std::string_view kBarrel = "barrelShaded";
constexpr std::string_view kCannonBase = "cannonBase";
constexpr std::string_view kWall = "wallGlow";
constexpr std::string_view kBackdrop = "backdrop";
constexpr std::string_view kIconClock = "iconClock";
constexpr std::string_view kIconScore = "iconScore";
constexpr std::string_view kIconBall = "iconBall";
constexpr std::string_view kIconPeg = "iconPeg";
constexpr std::string_view kBanner = "banner";
constexpr std::string_view kButton = "button";

// The palette.
constexpr eng::Color kNight = eng::Color::Hex(0x0B1F3A);
constexpr eng::Color kNightTop = eng::Color::Hex(0x1A3466);
constexpr eng::Color kNightBottom = eng::Color::Hex(0x060E20);
constexpr eng::Color kGold = eng::Color::Hex(0xFFD166);
constexpr eng::Color kBannerCleared = eng::Color::Hex(0x1E8C6E);
constexpr eng::Color kBannerTime = eng::Color::Hex(0xD9822B);
constexpr eng::Color kBannerBalls = eng::Color::Hex(0xB8336A);
// The rank colours of the multipliers, low to high: warm to cool, and the
// prize a bright violet that nothing else on the board shows.
constexpr eng::Color kMultiplier1 = eng::Color(1.0f, 0.3f, 0.3f, 1.0f);
constexpr eng::Color kMultiplier2 = eng::Color(1.0f, 0.6f, 0.2f, 1.0f);
constexpr eng::Color kMultiplier4 = eng::Color(1.0f, 0.8f, 0.2f, 1.0f);
constexpr eng::Color kMultiplier6 = eng::Color(0.4f, 1.0f, 0.3f, 1.0f);
constexpr eng::Color kMultiplier10 = eng::Color::Hex(0xE040FB);

// Adds the game's pictures to the library (once; later calls do nothing).
void RegisterGameArt(eng::ArtLibrary& library);
// The same, for the engine's renderer.
void RegisterGameArt(eng::Engine& engine);

// The backdrop every scene draws behind its world: a night gradient with
// soft lights and darker corners, on a component of the scene's camera
// object (so a scene gains no objects for it).
void AddBackdrop(eng::Scene& scene, eng::GameObject& cameraObject);

}  // namespace pegfall::art
