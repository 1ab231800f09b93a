#pragma once
// A board as data: the versioned JSON file of one board layout (the format is
// documented in docs/boards.md), read into plain values and checked in full.
//
//   BoardLoadResult result = LoadBoardFile("assets/boards/windmill.json");
//   if (!result.board) eng::Log::Error("{0}", result.error->ToString());
//
// A file is either read whole or refused with one problem that names the
// file, the place in it (a JSON pointer such as /pegs/3/position, or the line
// and column of a syntax error) and what is wrong. Nothing a file holds can
// make the reader crash or throw.
//
// Settings of moving and rotating groups are kept only where the file gives
// them: an absent setting keeps the component's own default.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace pegfall {

// The format version this game reads and writes.
inline constexpr int kBoardFormatVersion = 1;

// Limits that keep a hostile or mistaken file from exhausting the game.
struct BoardLimits {
    static constexpr std::size_t maxFileBytes = 1 << 20;
    // How far from the board's centre anything may stand, world units.
    static constexpr float maxCoordinate = 20.0f;
    static constexpr float maxSize = 20.0f;
    static constexpr float maxAngle = 3600.0f;
    static constexpr float maxDuration = 600.0f;
    // The shortest duration of a movement, swing or interval, seconds: three
    // frames at 60 frames a second. Shorter ones would have the element
    // cross many loops in every frame.
    static constexpr float minDuration = 0.05f;
    static constexpr float maxRotationSpeed = 3600.0f;
    // The slowest rotation speed above 0, degrees a second (a turn an hour).
    static constexpr float minRotationSpeed = 0.1f;
    static constexpr int maxPointValue = 1000000;
    static constexpr int maxPegs = 1000;
    static constexpr int maxPieces = 2000;
    // Groups inside groups, counting the outermost as 1.
    static constexpr int maxGroupDepth = 8;
    static constexpr std::size_t maxNameLength = 64;
};

struct BoardPeg {
    eng::Vec2 position{};
    bool special = false;
    std::optional<eng::Color> normalColor;
    std::optional<eng::Color> hitColor;
    std::optional<int32_t> pointValue;
};

struct BoardObstacle {
    enum class Shape { Box, Circle };
    Shape shape = Shape::Box;
    eng::Vec2 position{};
    // Degrees, counter-clockwise.
    float angle = 0.0f;
    // Box: width and height. Circle: unused.
    eng::Vec2 size{1.0f, 1.0f};
    // Circle: radius. Box: unused.
    float radius = 0.5f;
    std::optional<eng::Color> color;
};

// The settings a moving group gives its MovingElement; the enumerations are
// kept by their values (MovementAxis, MovementStyle, StartPosition).
struct BoardMovingSettings {
    std::optional<bool> moveOnStart;
    std::optional<int> movementAxis;
    std::optional<float> minPosition;
    std::optional<float> maxPosition;
    std::optional<bool> useLocalPosition;
    std::optional<int> movementStyle;
    std::optional<float> movementDuration;
    std::optional<eng::Ease> movementEase;
    std::optional<float> intervalDuration;
    std::optional<float> intervalDelay;
    std::optional<eng::Ease> intervalEase;
    std::optional<int> startFrom;
};

// The settings a rotating group gives its RotatingElement; the enumerations
// are kept by their values (RotationStyle, the rotate mode).
struct BoardRotatingSettings {
    std::optional<bool> rotateOnStart;
    std::optional<eng::Vec3> rotationAxis;
    std::optional<float> rotationSpeed;
    std::optional<int> rotateMode;
    std::optional<int> rotationStyle;
    std::optional<float> swingAngle;
    std::optional<float> swingDuration;
    std::optional<eng::Ease> swingEase;
    std::optional<float> intervalRotationAmount;
    std::optional<float> intervalDuration;
    std::optional<float> intervalDelay;
    std::optional<eng::Ease> intervalEase;
};

struct BoardGroup;

// What a board or a group holds.
struct BoardContent {
    std::vector<BoardPeg> pegs;
    std::vector<BoardObstacle> obstacles;
    std::vector<BoardGroup> groups;
};

// A moving or rotating element with its own children, placed relative to
// the group (or board) that holds it.
struct BoardGroup {
    enum class Kind { Moving, Rotating };
    Kind kind = Kind::Moving;
    eng::Vec2 position{};
    float angle = 0.0f;
    BoardMovingSettings moving;
    BoardRotatingSettings rotating;
    BoardContent content;
};

struct BoardDefinition {
    int format = kBoardFormatVersion;
    std::string name;
    BoardContent content;
};

// One thing wrong with a board file.
struct BoardProblem {
    std::string file;
    // A JSON pointer ("" is the top level), or "line L, column C".
    std::string place;
    std::string problem;

    // "FILE, at PLACE: PROBLEM".
    std::string ToString() const;
};

struct BoardLoadResult {
    // Present exactly when the file was read whole.
    std::optional<BoardDefinition> board;
    // Present exactly when it was refused.
    std::optional<BoardProblem> error;
    // Accepted oddities (a rotation speed of 0 or below).
    std::vector<BoardProblem> warnings;
};

// Reads a board from the text of a file; `fileName` is used in problems only.
BoardLoadResult ParseBoard(std::string_view text, const std::string& fileName);
// Reads the board file at `path`.
BoardLoadResult LoadBoardFile(const std::filesystem::path& path);
// The text of the board file at `path`, or the problem that kept it from being
// read: only a regular file within maxFileBytes is read (see FileReader.h).
std::optional<BoardProblem> ReadBoardText(const std::filesystem::path& path, std::string& text);

// Every peg of the content, its groups' pegs included.
int CountPegs(const BoardContent& content);

}  // namespace pegfall
