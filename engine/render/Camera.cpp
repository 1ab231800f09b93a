/*
 * Takes a snapshot of a camera's transform and settings, and converts between world, viewport and
 * screen points on that snapshot. The conversions rest on the half height visible at a depth, the
 * one place where orthographic and perspective cameras differ. The component registers with the
 * renderer in Awake and leaves in OnDestroy or, failing that, in its destructor. The shake is
 * worked out from game time on request and stays out of the snapshot.
 */
#include "engine/render/Camera.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr float Dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

// The floor of 1e-6 keeps callers' divisions finite at depth 0 and behind the camera. With a 60
// degree field of view, depth 10 gives 10 × tan(30°), about 5.77.
float CameraView::HalfHeightAt(float depth) const {
    if (orthographic) return std::max(orthographicSize, 1e-6f);
    // Stops short of 180 degrees, where the tangent of the half angle has no finite value.
    const float fov = Clamp(fieldOfView, 1e-3f, 179.0f);
    return std::max(depth * eng::math::Tan(fov * 0.5f * kDegToRad), 1e-6f);
}

// Maps 0..1 to -1..1 and scales by the half extents. With CameraView's defaults the half width is
// 5 × 540 / 960 = 2.8125, so (1, 1, 10) lands on (2.8125, 5, 0).
Vec3 CameraView::ViewportToWorldPoint(Vec3 viewport) const {
    const float halfHeight = HalfHeightAt(viewport.z);
    const float halfWidth = halfHeight * aspect();
    const float x = (viewport.x * 2.0f - 1.0f) * halfWidth;
    const float y = (viewport.y * 2.0f - 1.0f) * halfHeight;
    return position + right * x + up * y + forward * viewport.z;
}

// The inverse of ViewportToWorldPoint, which holds as long as the three axes are unit length and
// perpendicular. A point behind the camera comes back with a negative z, so check it before using
// x and y.
Vec3 CameraView::WorldToViewportPoint(Vec3 world) const {
    const Vec3 offset = world - position;
    const float depth = Dot3(offset, forward);
    const float halfHeight = HalfHeightAt(depth);
    const float halfWidth = halfHeight * aspect();
    return {Dot3(offset, right) / halfWidth * 0.5f + 0.5f, Dot3(offset, up) / halfHeight * 0.5f + 0.5f, depth};
}

Vec3 CameraView::WorldToScreenPoint(Vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 CameraView::ScreenToWorldPoint(Vec3 pixels) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(pixels));
}

Camera::Camera() = default;

Camera::~Camera() {
    // A camera deleted without OnDestroy (its scene torn down) still leaves the registry.
    if (registeredWith_)
        if (Renderer* renderer = registeredWith_->FindService<Renderer>()) renderer->UnregisterCamera(this);
}

void Camera::Awake() {
    registeredWith_ = &engine();
    engine().Service<Renderer>().RegisterCamera(this);
}

void Camera::OnDestroy() {
    if (!registeredWith_) return;
    if (Renderer* renderer = registeredWith_->FindService<Renderer>()) renderer->UnregisterCamera(this);
    // The pointer doubles as the registered flag; clearing it keeps the destructor from
    // unregistering again.
    registeredWith_ = nullptr;
}

Camera* Camera::Main(Engine& engine) {
    Renderer* renderer = engine.FindService<Renderer>();
    return renderer ? renderer->mainCamera() : nullptr;
}

int Camera::pixelWidth() const { return static_cast<int>(View().screen.x); }
int Camera::pixelHeight() const { return static_cast<int>(View().screen.y); }
float Camera::aspect() const { return View().aspect(); }

float Camera::ScreenHalfWidth() const {
    const CameraView view = View();
    const float depthToPlane = std::fabs(transform().position().z);
    const Vec3 left = view.ViewportToWorldPoint({0.0f, 0.0f, depthToPlane});
    const Vec3 right = view.ViewportToWorldPoint({1.0f, 1.0f, depthToPlane});
    // Only world x is compared, so this is the visible half width for a camera that isn't turned.
    // At z = -10 with 60 degrees on 540 × 960 it is about 3.25.
    return (right.x - left.x) * 0.5f;
}

CameraView Camera::View() const {
    CameraView view;
    const Mat3 rotation = transform().WorldRotation();
    view.position = transform().position();
    view.right = rotation * Vec3{1.0f, 0.0f, 0.0f};
    view.up = rotation * Vec3{0.0f, 1.0f, 0.0f};
    view.forward = rotation * Vec3{0.0f, 0.0f, 1.0f};
    view.roll = eng::math::Atan2(view.right.y, view.right.x) * kRadToDeg;
    view.orthographic = orthographic;
    view.orthographicSize = orthographicSize;
    view.fieldOfView = fieldOfView;
    const Vec2 screen = engine().Service<Renderer>().screenSize();
    view.screen = {std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)};
    return view;
}

}  // namespace eng

namespace eng {

void Camera::Shake(float amplitude, float seconds) {
    // A stronger shake replaces a weaker one still running; a weaker one waits.
    if (ShakeOffset() != Vec3{} && amplitude < shakeAmplitude_) return;
    shakeAmplitude_ = std::max(amplitude, 0.0f);
    shakeSeconds_ = std::max(seconds, 0.0f);
    shakeStart_ = engine().time.time;
}

Vec3 Camera::ShakeOffset() const {
    if (shakeSeconds_ <= 0.0f || shakeAmplitude_ <= 0.0f) return {};
    const float t = static_cast<float>(engine().time.time - shakeStart_);
    if (t < 0.0f || t >= shakeSeconds_) return {};
    // Squared below, so the wobble fades fast at first: halfway through, an amplitude of 0.4 is
    // down to 0.1.
    const float decay = 1.0f - t / shakeSeconds_;
    const float a = shakeAmplitude_ * decay * decay;
    // Two unrelated frequencies across and up, so it does not look like a slide.
    return {a * eng::math::Sin(t * 71.0f), a * 0.8f * eng::math::Sin(t * 53.0f + 1.3f), 0.0f};
}

}  // namespace eng
