#pragma once
// The play-field walls: two upright walls just outside the left and right
// screen edges, placed from the main camera's visible width when the scene
// starts, so balls bounce back into view whatever the window's shape. The
// component also sets the game's target frame rate.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace pegfall {

class GameSceneManager : public eng::Component {
public:
    // Authored settings.
    eng::Ref<eng::GameObject> leftWall;
    eng::Ref<eng::GameObject> rightWall;
    // The walls' x and y scales: a unit-sized wall template's size.
    float wallThickness = 0.5f;
    float wallHeight = 20.0f;
    bool positionWallsOnStart = true;
    bool autoCreateWalls = false;
    // The wall, one world unit wide and tall at scale 1.
    eng::Template wallTemplate;

    // Run-time state.
    eng::Ref<eng::Camera> mainCamera;

    // Creates whichever wall is missing from the template.
    void CreateWalls();
    // Places both walls just outside the screen edges and sizes them.
    void PositionWalls();
    // The same as PositionWalls, for a later change of the screen.
    void RefreshWallPositions();
    // Half the camera's visible width in world units (0 without a camera).
    float GetScreenHalfWidth() const;
    float GetScreenWidth() const;

    void Start() override;
};

}  // namespace pegfall
