#include "game/GameScripts/CannonControllerMobile.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/EventSystem.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/AudioManager.h"
#include "game/GameScripts/GameManager.h"

namespace pegfall {

namespace {
// Below this world height the preview's free-flight arc is cut off.
constexpr float kPreviewFloor = -10.0f;

// A finger on the screen, or the left button going down, held or up.
bool PointerActive(const eng::Input& input) {
    return input.touchCount() > 0 || input.GetMouseButtonDown(0) || input.GetMouseButtonHeld(0) ||
           input.GetMouseButtonUp(0);
}
}  // namespace

void CannonControllerMobile::Start() {
    targetRotation = 0.0f;
    currentRotation = 0.0f;
    transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
    if (trajectoryLine) {
        trajectoryLine->SetPositionCount(PreviewPointCount());
        trajectoryLine->SetEnabled(false);
    }
    if (!shootingPoint) shootingPoint = &gameObject();
}

void CannonControllerMobile::Update() {
    ReadInput();
    SmoothBarrel();
    UpdatePreviewVisibility();
    // The preview follows the barrel as smoothed in this very frame.
    if (isDragging && trajectoryLine && canShoot && hasDraggedEnough) DrawTrajectory();
}

void CannonControllerMobile::OnDestroy() {
    // A line that outlives the cannon keeps the points it last showed.
    if (trajectoryLine) trajectoryLine->DropPending(*this);
}

void CannonControllerMobile::SmoothBarrel() {
    const float f = eng::Clamp01(engine().time.deltaTime * rotationSpeed);
    currentRotation = currentRotation + (targetRotation - currentRotation) * f;
    // A barrel at rest under an unmoved parent chain already has this pose.
    eng::Transform& t = transform();
    if (barrelPosed_ && currentRotation == posedRotation_ && t.chainVersion() == posedChain_) return;
    t.SetEulerAngles({0.0f, 0.0f, currentRotation});
    barrelPosed_ = true;
    posedRotation_ = currentRotation;
    posedChain_ = t.chainVersion();
}

void CannonControllerMobile::UpdatePreviewVisibility() {
    if (!trajectoryLine) return;
    const bool shown = isDragging && canShoot && hasDraggedEnough;
    if (trajectoryLine->enabled() != shown) trajectoryLine->SetEnabled(shown);
}

void CannonControllerMobile::ReadInput() {
    // Looked up once a frame and handed down.
    const eng::Input* input = engine().FindService<eng::Input>();
    // No finger, no button and no drag to end (most frames of a ball's
    // flight): the readers below would do nothing.
    if (!isDragging && (!input || !PointerActive(*input))) return;
    if (!CanControlCannon()) {
        if (isDragging) CancelDrag();
        return;
    }
    if (!input) return;
    if (input->touchCount() > 0) ReadTouch(*input);
    else ReadMouse(*input);
}

void CannonControllerMobile::ReadTouch(const eng::Input& input) {
    const eng::Touch& touch = input.GetTouch(0);
    switch (touch.phase) {
    case eng::TouchPhase::Began: Press(touch.position); break;
    case eng::TouchPhase::Moved:
        if (!startedOnUI) UpdateDrag(touch.position);
        break;
    case eng::TouchPhase::Stationary: break;
    case eng::TouchPhase::Ended: Release(); break;
    // The system took the touch away (a gesture or a dialog took over): the
    // player never lifted the finger, so the press ends without a shot.
    case eng::TouchPhase::Canceled:
        CancelDrag();
        startedOnUI = false;
        break;
    }
}

void CannonControllerMobile::ReadMouse(const eng::Input& input) {
    const eng::Vec2 position = input.mousePosition();
    if (input.GetMouseButtonDown(0)) Press(position);
    else if (input.GetMouseButtonHeld(0) && isDragging && !startedOnUI) UpdateDrag(position);
    else if (input.GetMouseButtonUp(0)) Release();
}

void CannonControllerMobile::Press(eng::Vec2 position) {
    if (IsPointerOverUI(position)) startedOnUI = true;
    else StartDrag(position);
}

void CannonControllerMobile::StartDrag(eng::Vec2 position) {
    lastTouchPosition = position;
    touchStartPosition = position;
    isDragging = true;
    hasDraggedEnough = false;
}

void CannonControllerMobile::UpdateDrag(eng::Vec2 position) {
    if (!isDragging) return;
    if (eng::Distance(touchStartPosition, position) >= minDragDistance) hasDraggedEnough = true;
    targetRotation = eng::Clamp(targetRotation + (position.x - lastTouchPosition.x) * dragSensitivity, minRotation,
                                maxRotation);
    lastTouchPosition = position;
}

void CannonControllerMobile::Release() {
    if (!startedOnUI) StopDrag();
    startedOnUI = false;
}

void CannonControllerMobile::StopDrag() {
    isDragging = false;
    if (canShoot && hasDraggedEnough && !startedOnUI) Shoot();
    hasDraggedEnough = false;
}

void CannonControllerMobile::CancelDrag() {
    isDragging = false;
    hasDraggedEnough = false;
    if (trajectoryLine) trajectoryLine->SetEnabled(false);
}

int CannonControllerMobile::PreviewPointCount() const {
    // A negative authored count draws nothing rather than asking the line
    // for a negative size every frame.
    return trajectoryPoints > 0 ? trajectoryPoints : 0;
}

eng::Transform& CannonControllerMobile::Muzzle() const {
    return shootingPoint ? shootingPoint->transform : transform();
}

eng::Vec2 CannonControllerMobile::GetShootingDirection() const {
    // The barrel is the transform's negative local up axis.
    const eng::Vec3 down = transform().TransformDirection({0.0f, -1.0f, 0.0f});
    return down.XY().Normalized();
}

bool CannonControllerMobile::IsPointerOverUI(eng::Vec2 screenPosition) const {
    const eng::EventSystem* events = eng::EventSystem::current(engine());
    if (!events) {
        eng::Log::Info("No EventSystem found - allowing cannon control");
        return false;
    }
    // The event system's own scratch list: a press over the UI allocates nothing.
    return events->IsPointerOverUI(screenPosition);
}

bool CannonControllerMobile::CanControlCannon() const {
    // A paused match takes no aim and fires nothing.
    if (engine().paused()) return false;
    const timereffect* clock = timereffect::instance(engine());
    if (!clock || !clock->timerIsRunning) return false;
    const GameManager* match = GameManager::Instance(engine());
    return match && match->ballsRemaining > 0;
}

void CannonControllerMobile::OnBallDestroyed() {
    canShoot = true;
    eng::Log::Info("Ready to shoot next ball");
    if (GameManager* match = GameManager::Instance(engine())) match->CheckLevelCompletion();
}

void CannonControllerMobile::Shoot() {
    if (!canShoot) {
        eng::Log::Info("Cannot shoot - ball already active!");
        return;
    }
    if (!ballTemplate) {
        eng::Log::Warning("Ball forma not assigned!");
        return;
    }
    if (AudioManager* audio = AudioManager::Instance(engine())) audio->PlayShootSound();
    const eng::Vec3 muzzle = Muzzle().position();
    eng::GameObject* ball = scene().Instantiate(ballTemplate, muzzle);
    eng::Rigidbody2D* body = ball ? ball->GetComponent<eng::Rigidbody2D>() : nullptr;
    if (!body) {
        eng::Log::Error("Ball forma is missing PhysicsBody2D component!");
        return;
    }
    // The launch is one velocity assignment: the ball's mass plays no part.
    body->SetVelocity(GetShootingDirection() * shootingForce);
    canShoot = false;
}

void CannonControllerMobile::DrawTrajectory() {
    // Only marked: the muzzle, the aim and the walls are read when something
    // reads the line, so a headless match, which draws nothing, never pays
    // for them or for the casts.
    trajectoryLine->SetPending(*this);
}

CannonControllerMobile::PreviewInputs CannonControllerMobile::CurrentPreview(const eng::LineRenderer& line) const {
    const eng::Vec3 start = Muzzle().position();
    const eng::PhysicsWorld& physics = scene().System<eng::PhysicsWorld>();
    return PreviewInputs{start.XY(),        start.z,           GetShootingDirection() * shootingForce,
                         physics.gravity(), PreviewPointCount(), trajectoryTimeStep,
                         physics.LayerChanges(wallLayer), &line};
}

void CannonControllerMobile::FillLine(eng::LineRenderer& line) {
    const PreviewInputs inputs = CurrentPreview(line);
    if (previewDrawn_ && inputs == drawnPreview_) return;
    drawnPreview_ = inputs;
    previewDrawn_ = true;
    const PreviewInputs& in = drawnPreview_;
    const eng::PhysicsWorld& physics = scene().System<eng::PhysicsWorld>();
    const int n = in.points;
    const eng::Vec2 p0 = in.start;
    const eng::Vec2 v = in.velocity;
    const eng::Vec2 g = in.gravity;
    const float dt = in.step;
    line.SetPositionCount(n);
    if (n <= 0) return;

    eng::Vec2 prev = p0;
    for (int k = 0; k < n; ++k) {
        const float t = static_cast<float>(k) * dt;
        const eng::Vec2 p = p0 + v * t + g * (0.5f * t * t);
        const eng::RaycastHit2D hit = physics.Linecast(prev, p, wallLayer);
        if (hit) {
            // One bounce: the launch velocity mirrored about the wall, at half
            // the speed, drawn from the contact point to the end of the line.
            const eng::Vec2 bounced = eng::Reflect(v, hit.normal) * 0.5f;
            for (int j = 0; k + j < n; ++j) {
                const float tj = static_cast<float>(j) * dt;
                line.SetPosition(k + j, eng::Vec3(hit.point + bounced * tj + g * (0.5f * tj * tj), 0.0f));
            }
            return;
        }
        line.SetPosition(k, eng::Vec3(p, in.startZ));
        if (p.y < kPreviewFloor) {
            line.SetPositionCount(k + 1);
            return;
        }
        prev = p;
    }
}

}  // namespace pegfall
