/*
 * Turns parsed board data into scene objects, and a folder of board files into the templates that
 * hold that data until a layout is wanted. Loading goes from file text through a per-path cache to
 * a shared, immutable BoardDefinition, which each template's build function keeps alive. Building
 * walks that definition recursively, with groups becoming parents of their own contents, inside
 * one construction scope so that settings land before components awake. The remaining functions
 * give a scene its layout manager and let a chosen board replace the draw outside matches.
 */
#include "game/GameScripts/BoardTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/Format.h"
#include "game/GameScripts/BoardSet.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameScripts/MovingElement.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegTemplate.h"
#include "game/GameScripts/RotatingElement.h"
#include "game/tournament/LocalPlatform.h"

namespace pegfall {

namespace {

// Obstacles draw just below the pegs.
constexpr int kObstacleSortingOrder = 8;

// Position and angle are set through the local setters after parenting, so they are relative to
// `parent`: a child at x 1 in a group at x 3, neither rotated nor scaled, stands at x 4.
eng::GameObject& Child(eng::GameObject& parent, std::string name, eng::Vec2 position, float angle) {
    eng::GameObject* object = parent.scene().CreateGameObject(std::move(name), &parent.transform);
    object->transform.SetLocalPosition({position.x, position.y, 0.0f});
    object->transform.SetLocalEulerAngles({0.0f, 0.0f, angle});
    return *object;
}

void AddPeg(eng::GameObject& parent, const BoardPeg& data) {
    eng::GameObject& object = Child(parent, "Peg", data.position, 0.0f);
    // The template's components awake once the whole board is built, so the
    // settings below are in place for the peg's creation step.
    PegTemplate(data.special)(object);
    // Overrides come after the template has run, so a value from the file wins and an absent one
    // leaves what the template set. The pointer is used directly, so the template must have
    // attached a Peg.
    Peg* peg = object.GetComponent<Peg>();
    if (data.normalColor) peg->normalColor = *data.normalColor;
    if (data.hitColor) peg->hitColor = *data.hitColor;
    if (data.pointValue) peg->pointValue = *data.pointValue;
}

void AddObstacle(eng::GameObject& parent, const BoardObstacle& data) {
    const bool box = data.shape == BoardObstacle::Shape::Box;
    eng::GameObject& object = Child(parent, box ? "Box" : "Circle", data.position, data.angle);
    eng::ArtLibrary& art = object.scene().engine().Service<eng::Renderer>().art();
    auto* sprite = object.AddComponent<eng::SpriteRenderer>();
    if (box) {
        object.AddComponent<eng::BoxCollider2D>()->SetSize(data.size);
        // A bevelled bar whose corners keep their size however long it is.
        sprite->SetSprite(art, eng::art::kPanel, data.size);
        // The shorter side sets the border: a 4 by 0.5 bar gets 0.15, so two borders take 0.3 of
        // its height and leave a middle strip. A share of the longer side (1.2) would exceed the
        // bar's height.
        sprite->sprite.border = std::min(std::fabs(data.size.x), std::fabs(data.size.y)) * 0.3f;
    } else {
        object.AddComponent<eng::CircleCollider2D>()->SetRadius(data.radius);
        // The sprite is sized by width and height, the collider by radius, hence the doubling:
        // radius 0.5 draws 1 by 1 and matches the collider's outline.
        sprite->SetSprite(art, eng::art::kSphere, {2.0f * data.radius, 2.0f * data.radius});
        sprite->gloss = art.Find(eng::art::kSphereGloss);
        sprite->glossColor = eng::Color::White().WithAlpha(0.45f);
    }
    sprite->color = data.color.value_or(kObstacleColor);
    sprite->sortingOrder = kObstacleSortingOrder;
}

// Copies only the settings that are present; a group giving just movementDuration changes that one
// field. The enumerations arrive as plain ints and are cast without a range check, so they must
// already hold valid values.
void Apply(MovingElement& element, const BoardMovingSettings& s) {
    if (s.moveOnStart) element.moveOnStart = *s.moveOnStart;
    if (s.movementAxis) element.movementAxis = static_cast<MovingElement::MovementAxis>(*s.movementAxis);
    if (s.minPosition) element.minPosition = *s.minPosition;
    if (s.maxPosition) element.maxPosition = *s.maxPosition;
    if (s.useLocalPosition) element.useLocalPosition = *s.useLocalPosition;
    if (s.movementStyle) element.movementStyle = static_cast<MovingElement::MovementStyle>(*s.movementStyle);
    if (s.movementDuration) element.movementDuration = *s.movementDuration;
    if (s.movementEase) element.movementEase = *s.movementEase;
    if (s.intervalDuration) element.intervalDuration = *s.intervalDuration;
    if (s.intervalDelay) element.intervalDelay = *s.intervalDelay;
    if (s.intervalEase) element.intervalEase = *s.intervalEase;
    if (s.startFrom) element.startFrom = static_cast<MovingElement::StartPosition>(*s.startFrom);
}

void Apply(RotatingElement& element, const BoardRotatingSettings& s) {
    if (s.rotateOnStart) element.rotateOnStart = *s.rotateOnStart;
    if (s.rotationAxis) element.rotationAxis = *s.rotationAxis;
    if (s.rotationSpeed) element.rotationSpeed = *s.rotationSpeed;
    if (s.rotateMode) element.rotateMode = static_cast<eng::RotateMode>(*s.rotateMode);
    if (s.rotationStyle) element.rotationStyle = static_cast<RotatingElement::RotationStyle>(*s.rotationStyle);
    if (s.swingAngle) element.swingAngle = *s.swingAngle;
    if (s.swingDuration) element.swingDuration = *s.swingDuration;
    if (s.swingEase) element.swingEase = *s.swingEase;
    if (s.intervalRotationAmount) element.intervalRotationAmount = *s.intervalRotationAmount;
    if (s.intervalDuration) element.intervalDuration = *s.intervalDuration;
    if (s.intervalDelay) element.intervalDelay = *s.intervalDelay;
    if (s.intervalEase) element.intervalEase = *s.intervalEase;
}

// Declared ahead because AddGroup and AddContent call each other.
void AddContent(eng::GameObject& parent, const BoardContent& content);

// Recursion ends because BoardContent holds its groups by value, so the data is a finite tree.
// Only the settings matching `kind` are read; the other set is ignored.
void AddGroup(eng::GameObject& parent, const BoardGroup& data) {
    const bool moving = data.kind == BoardGroup::Kind::Moving;
    eng::GameObject& object = Child(parent, moving ? "MovingElement" : "RotatingElement", data.position, data.angle);
    // One kinematic body carries the group's pegs and obstacles as its
    // shapes: the element moves it along its path with real velocities.
    object.AddComponent<eng::Rigidbody2D>()->SetBodyType(eng::RigidbodyType2D::Kinematic);
    if (moving) Apply(*object.AddComponent<MovingElement>(), data.moving);
    else Apply(*object.AddComponent<RotatingElement>(), data.rotating);
    AddContent(object, data.content);
}

void AddContent(eng::GameObject& parent, const BoardContent& content) {
    for (const BoardObstacle& obstacle : content.obstacles) AddObstacle(parent, obstacle);
    for (const BoardPeg& peg : content.pegs) AddPeg(parent, peg);
    for (const BoardGroup& group : content.groups) AddGroup(parent, group);
}

}  // namespace

void BuildBoard(eng::GameObject& root, const BoardDefinition& board) {
    // Everything awakes together once the board is complete, so each piece's
    // settings are in place for its creation step also outside a template.
    eng::ConstructionScope construction(root.scene());
    AddContent(root, board.content);
}

// The lambda holds its own shared_ptr, so the definition lives as long as any copy of `build` and
// can be built repeatedly. `board` must not be null, since its name is read at once.
LayoutTemplate BoardLayoutTemplate(std::shared_ptr<const BoardDefinition> board) {
    LayoutTemplate layout;
    layout.name = board->name;
    layout.build = [board](eng::GameObject& root) { BuildBoard(root, *board); };
    return layout;
}

namespace {

// What one reading of a board file gave.
struct BoardReading {
    // Null when the file was refused, in which case `error` is set. Being shared, it lets a cached
    // reading be copied without copying the board.
    std::shared_ptr<const BoardDefinition> board;
    std::optional<BoardProblem> error;
    std::vector<BoardProblem> warnings;
};

// The board file at `path`, parsed only when its text differs from the last
// reading of that file: every match start reads the whole folder, and a board
// is immutable once read.
BoardReading ReadBoardCached(const std::filesystem::path& path) {
    struct Kept {
        std::string text;
        BoardReading reading;
    };
    static std::mutex mutex;
    static std::map<std::filesystem::path, Kept> kept;
    std::string text;
    // A file that cannot be read returns before the lock and leaves the cache alone, so an earlier
    // entry serves again if the same text comes back.
    if (std::optional<BoardProblem> problem = ReadBoardText(path, text)) return {nullptr, std::move(problem), {}};
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = kept.find(path);
    if (found != kept.end() && found->second.text == text) return found->second.reading;
    // Parsing happens under the lock, so threads asking for the same changed text parse it once.
    BoardLoadResult result = ParseBoard(text, path.filename().string());
    BoardReading reading;
    if (result.board) reading.board = std::make_shared<const BoardDefinition>(std::move(*result.board));
    reading.error = std::move(result.error);
    reading.warnings = std::move(result.warnings);
    // Refusals are kept too: an unchanged broken file gives the same error without another parse.
    // `reading` is copied here, not moved, because it is returned next.
    kept[path] = Kept{std::move(text), reading};
    return reading;
}

}  // namespace

std::vector<LayoutTemplate> LoadBoardTemplates(const std::filesystem::path& folder,
                                               std::vector<std::string>* problems) {
    // Logs before pushing, because the push moves the line away.
    const auto refuse = [problems](std::string line) {
        eng::Log::Error("{0}", line);
        if (problems) problems->push_back(std::move(line));
    };
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A folder that cannot be opened sets `error` and yields no entries, so the check can follow
    // the loop. Subfolders are not entered, and the extension must match exactly: "A.JSON" is
    // skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (error) {
        refuse(eng::Format("Board folder {0} cannot be read: {1}", folder.string(), error.message()));
        return {};
    }
    // Directory iteration has no specified order, so without the sort an index could mean
    // different boards on different devices.
    std::sort(files.begin(), files.end());

    std::vector<LayoutTemplate> templates;
    for (const std::filesystem::path& file : files) {
        const BoardReading read = ReadBoardCached(file);
        for (const BoardProblem& warning : read.warnings) eng::Log::Warning("Board file {0}", warning.ToString());
        if (!read.board) {
            refuse("Board file " + read.error->ToString());
            // Keeps later indices steady: with a, b and c where b is refused, c stays at 2 instead
            // of sliding to 1.
            templates.push_back({file.stem().string(), {}});
            continue;
        }
        templates.push_back(BoardLayoutTemplate(read.board));
    }
    return templates;
}

LevelLayoutManager& AddLevelLayout(eng::Scene& scene) {
    auto* manager = scene.CreateGameObject("LevelLayoutManager")->AddComponent<LevelLayoutManager>();
    manager->layoutTemplates = GameBoards().templates;
    return *manager;
}

// Each call adds another handler to the engine's list, and `index` is fixed at that moment.
void ShowLayoutOutsideMatches(eng::Engine& engine, int index) {
    engine.scenes.onSceneLoaded.push_back([&engine, index](eng::Scene& scene) {
        auto* manager = scene.FindObjectOfType<LevelLayoutManager>();
        if (!manager) return;
        const auto* platform = engine.FindService<LocalPlatform>();
        // With no platform service registered, the scene counts as outside a match.
        if (platform && platform->InMatch()) {
            eng::Log::Warning("The developer's board {0} is not shown in a tournament match: the drawn board stands",
                              index);
            return;
        }
        manager->loadRandomLayoutOnStart = false;
        manager->specificLayoutIndex = index;
        // Called last so that the hook sees both settings already changed.
        manager->OnValidate();
    });
}

std::filesystem::path DefaultBoardFolder() { return BoardFolder(); }

}  // namespace pegfall
