/*
 * Sets the frame rate, finds the main camera and, as the two flags allow, builds missing walls
 * from the template and stands them at the edges of the view. Start creates before it positions,
 * because positioning skips a wall that is not there. The half width is read from the camera at
 * each placement, so placing again after a change of the screen is enough.
 */
#include "game/GameScripts/GameSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace pegfall {

namespace {
constexpr int kTargetFrameRate = 60;
}  // namespace

void GameSceneManager::Start() {
    engine().time.targetFrameRate = kTargetFrameRate;
    mainCamera = eng::Camera::Main(engine());
    if (!mainCamera) {
        eng::Log::Error("Main Camera not found!");
        return;
    }
    if (autoCreateWalls && wallTemplate) CreateWalls();
    if (positionWallsOnStart) PositionWalls();
}

void GameSceneManager::CreateWalls() {
    if (!wallTemplate) {
        eng::Log::Warning("Wall forma not assigned!");
        return;
    }
    // Built in place under this object rather than instantiated at a pose,
    // so the wall keeps the local placement its template gives it.
    const auto create = [this](const char* name) {
        eng::ConstructionScope scope(scene());
        eng::GameObject* wall = scene().CreateGameObject(name, &transform());
        wallTemplate(*wall);
        // The wall takes its name after the template, whatever the template calls it.
        wall->name = name;
        return wall;
    };
    // Only an unset reference is filled, so a wall authored in the scene is kept and a second call
    // adds no duplicate.
    if (!leftWall) leftWall = create("LeftWall");
    if (!rightWall) rightWall = create("RightWall");
    eng::Log::Info("Walls created successfully!");
}

void GameSceneManager::PositionWalls() {
    if (!mainCamera) mainCamera = eng::Camera::Main(engine());
    if (!mainCamera) return;
    const float h = GetScreenHalfWidth();
    const float t = wallThickness;
    const eng::Vec3 size{t, wallHeight, 1.0f};
    if (leftWall) {
        // Half a thickness further out puts the inner face on the edge itself: with h = 5 and t =
        // 0.5 the centre is at -5.25 and the face at -5. The sum takes the view to be centred on x
        // = 0.
        leftWall->transform.SetPosition({-h - t * 0.5f, 0.0f, 0.0f});
        leftWall->transform.SetLocalScale(size);
    }
    if (rightWall) {
        rightWall->transform.SetPosition({h + t * 0.5f, 0.0f, 0.0f});
        rightWall->transform.SetLocalScale(size);
    }
    eng::Log::Info("Walls positioned at screen edges. Screen half width: {0}", h);
}

void GameSceneManager::RefreshWallPositions() { PositionWalls(); }

float GameSceneManager::GetScreenHalfWidth() const {
    if (!mainCamera) return 0.0f;
    return mainCamera->ScreenHalfWidth();
}

float GameSceneManager::GetScreenWidth() const { return GetScreenHalfWidth() * 2.0f; }

}  // namespace pegfall
