#pragma once
// The cannon at the top of the play field. The player aims it by dragging
// sideways anywhere off the UI (the aim is relative: each press continues from
// where the last one left the barrel), sees a preview of the ball's path while
// dragging, and fires one ball by lifting the finger. After a shot the cannon
// stays disarmed until the peg registry has cleared the shot's pegs and calls
// OnBallDestroyed().
//
// Angles are degrees about the screen normal, counter-clockwise positive,
// 0 = barrel straight down; the barrel points along the cannon's negative
// local up axis, so angle θ shoots along (sin θ, −cos θ).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"

namespace eng {
class Input;
}

namespace pegfall {

class CannonControllerMobile : public eng::Component, public eng::LineSource {
public:
    // Authored settings.
    float minRotation = -60.0f;
    float maxRotation = 60.0f;
    // Smoothing rate of the barrel towards the target angle, per second.
    float rotationSpeed = 10.0f;
    // Degrees of aim per pixel of horizontal pointer movement.
    float dragSensitivity = 0.5f;
    // The ball a shot creates; it must carry a Rigidbody2D.
    eng::Template ballTemplate;
    // The muzzle; when empty the cannon's own object is used.
    eng::Ref<eng::GameObject> shootingPoint;
    // Launch speed in world units per second.
    float shootingForce = 15.0f;
    // The aim preview; optional.
    eng::Ref<eng::LineRenderer> trajectoryLine;
    int trajectoryPoints = 50;
    // Simulated seconds between two preview points.
    float trajectoryTimeStep = 0.1f;
    // The only layers whose colliders the preview's line casts test.
    uint32_t wallLayer = 0;
    // Pixels the pointer must move from the press before a release fires.
    float minDragDistance = 1.0f;

    // Run-time state.
    bool isDragging = false;
    float targetRotation = 0.0f;
    float currentRotation = 0.0f;
    eng::Vec2 lastTouchPosition{};
    eng::Vec2 touchStartPosition{};
    bool startedOnUI = false;
    bool hasDraggedEnough = false;
    bool canShoot = true;

    // Fires one ball from the muzzle along the barrel.
    void Shoot();
    // Re-arms the cannon once the shot's pegs are cleared, then asks the
    // match whether it is over.
    void OnBallDestroyed();
    bool CanShoot() const { return canShoot; }
    float GetCurrentRotation() const { return currentRotation; }
    // The unit direction of the barrel as the transform shows it now.
    eng::Vec2 GetShootingDirection() const;
    // Input counts only while the clock runs and a ball is left.
    bool CanControlCannon() const;
    bool IsPointerOverUI(eng::Vec2 screenPosition) const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ReadInput();
    void ReadTouch(const eng::Input& input);
    void ReadMouse(const eng::Input& input);
    void Press(eng::Vec2 position);
    void StartDrag(eng::Vec2 position);
    void UpdateDrag(eng::Vec2 position);
    void Release();
    void StopDrag();
    void CancelDrag();
    void SmoothBarrel();
    void UpdatePreviewVisibility();
    void DrawTrajectory();
    // Works the preview out from the cannon as it stands and casts it into
    // the line: run when the line's points are first read (drawn, or asked
    // for), not per frame. An unchanged preview keeps the points it has.
    void FillLine(eng::LineRenderer& line) override;
    int PreviewPointCount() const;
    eng::Transform& Muzzle() const;

    // What the drawn preview is worked out from: while none of it changes
    // (the muzzle, the launch velocity, gravity, the points asked for, the
    // walls), the line already shows the preview and is not cast again.
    // The walls stand still, so a cast at the first read of the line meets
    // the same walls as a cast in this frame's update.
    struct PreviewInputs {
        eng::Vec2 start{};
        float startZ = 0.0f;
        eng::Vec2 velocity{};
        eng::Vec2 gravity{};
        int points = 0;
        float step = 0.0f;
        uint64_t walls = 0;
        const eng::LineRenderer* line = nullptr;
        bool operator==(const PreviewInputs&) const = default;
    };
    PreviewInputs CurrentPreview(const eng::LineRenderer& line) const;
    PreviewInputs drawnPreview_{};
    // The barrel angle last written to the transform, and the transform's
    // chain version right after: while both hold, the write is skipped.
    bool barrelPosed_ = false;
    float posedRotation_ = 0.0f;
    uint32_t posedChain_ = 0;
    bool previewDrawn_ = false;
};

}  // namespace pegfall
