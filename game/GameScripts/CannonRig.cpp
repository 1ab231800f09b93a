/*
 * Builds the cannon and the wall manager as objects in the scene it is given. The cannon is one
 * root object at the pivot carrying the controller, with barrel, base and muzzle as its children,
 * so turning the root swings all three about the pivot. The controller is added first and its
 * references are filled in once the muzzle and the preview line exist. The caller gets plain
 * pointers to the two controlling components.
 */
#include "game/GameScripts/CannonRig.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/BallTemplate.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/GameScripts/WallTemplate.h"
#include "game/art/GameArt.h"

namespace pegfall {

namespace {

// The barrel hangs below the pivot; the muzzle sits just inside its end so a
// new ball starts clear of the base.
constexpr eng::Vec2 kBarrelSize{0.42f, 0.95f};
constexpr float kMuzzleBelowPivot = 0.85f;
constexpr float kBaseDiameter = 0.8f;
// A brass barrel on a steel-blue dome.
constexpr eng::Color kBarrelColor = eng::Color::Hex(0xF2C46D);
constexpr eng::Color kBaseColor = eng::Color::Hex(0x4A6FB5);
// The preview fades out along its length, under the ball and the pegs.
constexpr float kPreviewWidth = 0.1f;
constexpr eng::Color kPreviewStart{1.0f, 1.0f, 1.0f, 0.9f};
constexpr eng::Color kPreviewEnd{1.0f, 1.0f, 1.0f, 0.15f};
constexpr int kPreviewSortingOrder = -5;
constexpr int kBarrelSortingOrder = 25;

// Returns the new sprite so that the caller can set what only one picture needs, such as the
// barrel's border or the dome's gloss.
eng::SpriteRenderer& Picture(eng::GameObject& object, std::string_view art, eng::Vec2 size, eng::Color color,
                             int order) {
    auto* sprite = object.AddComponent<eng::SpriteRenderer>();
    sprite->SetSprite(object.scene().engine().Service<eng::Renderer>().art(), art, size);
    sprite->color = color;
    sprite->sortingOrder = order;
    return *sprite;
}

// The line has no parent, so it doesn't turn with the cannon; its width narrows from 0.1 to 0.05.
eng::LineRenderer& MakePreview(eng::Scene& scene) {
    auto* line = scene.CreateGameObject("TrajectoryPreview")->AddComponent<eng::LineRenderer>();
    line->startWidth = kPreviewWidth;
    line->endWidth = kPreviewWidth * 0.5f;
    line->startColor = kPreviewStart;
    line->endColor = kPreviewEnd;
    line->sortingOrder = kPreviewSortingOrder;
    return *line;
}

CannonControllerMobile& MakeCannon(eng::Scene& scene) {
    eng::GameObject& root = *scene.CreateGameObject("Cannon");
    root.transform.SetPosition(kCannonPivot);
    auto* cannon = root.AddComponent<CannonControllerMobile>();

    eng::GameObject& barrel = *scene.CreateGameObject("Barrel", &root.transform);
    // Half the length down puts the barrel's top edge on the pivot: centre at -0.475, lower end at
    // -0.95, which is 0.1 past the muzzle at -0.85.
    barrel.transform.SetLocalPosition({0.0f, -kBarrelSize.y * 0.5f, 0.0f});
    // Comes before the first Picture call, which asks the renderer's art for pictures by name.
    art::RegisterGameArt(scene.engine());
    Picture(barrel, art::kBarrel, kBarrelSize, kBarrelColor, kBarrelSortingOrder).sprite.border = kBarrelSize.x * 0.4f;
    eng::GameObject& base = *scene.CreateGameObject("Base", &root.transform);
    // Order 26 against the barrel's 25 draws the dome over the barrel's upper end.
    eng::SpriteRenderer& dome =
        Picture(base, art::kCannonBase, {kBaseDiameter, kBaseDiameter}, kBaseColor, kBarrelSortingOrder + 1);
    dome.gloss = scene.engine().Service<eng::Renderer>().art().Find(eng::art::kSphereGloss);
    dome.glossColor = eng::Color::White().WithAlpha(0.5f);
    eng::GameObject& muzzle = *scene.CreateGameObject("Muzzle", &root.transform);
    muzzle.transform.SetLocalPosition({0.0f, -kMuzzleBelowPivot, 0.0f});

    cannon->ballTemplate = BallTemplate();
    cannon->shootingPoint = &muzzle;
    cannon->trajectoryLine = &MakePreview(scene);
    // A layer mask, not a layer index.
    cannon->wallLayer = kWallLayerMask;
    return *cannon;
}

GameSceneManager& MakeWalls(eng::Scene& scene) {
    auto* walls = scene.CreateGameObject("GameSceneManager")->AddComponent<GameSceneManager>();
    walls->autoCreateWalls = true;
    walls->wallTemplate = WallTemplate();
    return *walls;
}

}  // namespace

CannonParts AddCannonAndWalls(eng::Scene& scene) {
    NameWallLayer();
    CannonParts parts;
    parts.walls = &MakeWalls(scene);
    parts.cannon = &MakeCannon(scene);
    return parts;
}

}  // namespace pegfall
