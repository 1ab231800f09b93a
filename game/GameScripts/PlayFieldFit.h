#pragma once
// Keeps the play field fitted to the screen. The field keeps its height and
// its width follows the window (see Camera.h), but the walls, the bucket row
// and the hoop's sweep are laid out from the visible width once, when the
// scene starts. When the renderer announces a new screen size, this re-places
// the walls through their manager's refresh, re-lays the buckets across the
// new width and restarts the hoop's sweep between the new ends (from the left
// end, as a restart does). It listens for the change and does nothing while
// the size stays the same: it has no per-frame step.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace pegfall {

class BucketManager;
class GameSceneManager;
class Hoop;

class PlayFieldFit : public eng::Component {
public:
    // Authored references; left empty, each is taken from the scene by type
    // when the scene starts. Any of them may be absent: its part is skipped.
    eng::Ref<GameSceneManager> walls;
    eng::Ref<BucketManager> buckets;
    eng::Ref<Hoop> hoop;

    // Run-time state.
    eng::Ref<eng::Camera> mainCamera;
    // The renderer's id of this component's screen-size listener; 0 while not listening.
    int screenListener = 0;

    // Fits the walls, the bucket row and the hoop's sweep to the main
    // camera's current visible width.
    void FitToScreen();

    void Start() override;
    void OnDestroy() override;

private:
    void OnScreenSizeChanged(eng::Vec2 screen);
};

}  // namespace pegfall
