#include "game/GameScripts/PlayFieldFit.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/BucketRow.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/GameScripts/Hoop.h"

namespace pegfall {

void PlayFieldFit::Start() {
    if (!walls) walls = scene().FindObjectOfType<GameSceneManager>();
    if (!buckets) buckets = scene().FindObjectOfType<BucketManager>();
    if (!hoop) hoop = scene().FindObjectOfType<Hoop>();
    // The parts laid themselves out for the size at their own start; only a
    // later change needs a fit.
    screenListener =
        engine().Service<eng::Renderer>().AddScreenSizeListener([this](eng::Vec2 screen) { OnScreenSizeChanged(screen); });
}

void PlayFieldFit::OnDestroy() {
    if (screenListener == 0) return;
    engine().Service<eng::Renderer>().RemoveScreenSizeListener(screenListener);
    screenListener = 0;
}

void PlayFieldFit::OnScreenSizeChanged(eng::Vec2 screen) {
    // A window shrunk to nothing (minimised) shows no field to fit; the size
    // it comes back with is announced again.
    if (!(screen.x >= 1.0f) || !(screen.y >= 1.0f)) {
        eng::Log::Info("Play field: a screen of {0} x {1} pixels has no area; keeping the layout", screen.x, screen.y);
        return;
    }
    FitToScreen();
}

void PlayFieldFit::FitToScreen() {
    if (!mainCamera) mainCamera = eng::Camera::Main(engine());
    if (!mainCamera) {
        eng::Log::Error("Play field: no main camera to fit the walls, buckets and hoop to");
        return;
    }
    if (walls) walls->RefreshWallPositions();
    if (buckets) LayOutBuckets(*buckets, BucketRowLayout::Across(*mainCamera));
    // A hoop halted on purpose stays halted; a sweeping one starts afresh
    // between the new ends.
    if (hoop && hoop->IsMoving()) hoop->StartPingPongMovement();
    eng::Log::Info("Play field fitted to a screen half width of {0}", mainCamera->ScreenHalfWidth());
}

}  // namespace pegfall
