#pragma once
// A camera: what part of the world the screen shows.
//
// The camera looks along its local forward axis (+z when unrotated), so a
// camera at z = -10 sees the plane z = 0 at a depth of 10. World x runs to the
// right of the screen and world y up, as screen pixels do (see DrawList.h).
//
// Orthographic cameras show a fixed height of 2 × orthographicSize world
// units; the width follows the screen's aspect ratio. That is how the portrait
// play field keeps its height while its width follows the window. Perspective
// cameras show a height of 2 × depth × tan(fieldOfView / 2) at a given depth.
//
// Viewport points run from (0, 0) at the bottom-left of the screen to (1, 1)
// at its top-right; the z of a viewport or screen point is the depth in world
// units in front of the camera.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Engine;

// The values the conversions need, taken from a camera at one moment: the
// renderer takes one per frame so every drawable of the frame sees the same
// camera.
struct CameraView {
    Vec3 position{0.0f, 0.0f, -10.0f};
    // World directions of the camera's local x, y and z axes.
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    bool orthographic = true;
    float orthographicSize = 5.0f;
    float fieldOfView = 60.0f;
    // The screen in pixels (never below 1 × 1, so the aspect is always defined).
    Vec2 screen{540.0f, 960.0f};
    // The camera's roll about its forward axis, degrees counter-clockwise.
    float roll = 0.0f;

    float aspect() const { return screen.x / screen.y; }
    // Half the visible height in world units at `depth` in front of the camera.
    float HalfHeightAt(float depth) const;
    // Screen pixels per world unit at `depth` (the same across and up the screen).
    float PixelsPerUnitAt(float depth) const { return screen.y * 0.5f / HalfHeightAt(depth); }

    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const { return {viewport.x * screen.x, viewport.y * screen.y, viewport.z}; }
    Vec3 ScreenToViewportPoint(Vec3 pixels) const { return {pixels.x / screen.x, pixels.y / screen.y, pixels.z}; }
};

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // The tag that marks the main camera.
    static constexpr const char* kMainCameraTag = "MainCamera";

    // The main camera of the running scenes: the first active and enabled
    // camera tagged "MainCamera" (active scene before the persistent one),
    // else the first active and enabled camera of any tag; nullptr when there
    // is none.
    static Camera* Main(Engine& engine);

    // Authored settings.
    bool orthographic = true;
    // Half the visible height in world units (orthographic).
    float orthographicSize = 5.0f;
    // The vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    // The colour the screen is cleared to before the world is drawn.
    Color backgroundColor = Color::Hex(0x1B2233);
    // Among several cameras, the main one is chosen by tag, then creation;
    // this is kept for scenes that set it and for the next engineer.
    int depth = -1;

    // The screen size in pixels, from the engine's renderer.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Conversions; see the header comment for the spaces.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const { return View().ViewportToWorldPoint(viewport); }
    Vec3 ViewportToWorldPoint(float x, float y, float depthInFront) const { return ViewportToWorldPoint({x, y, depthInFront}); }
    Vec3 WorldToViewportPoint(Vec3 world) const { return View().WorldToViewportPoint(world); }
    Vec3 WorldToScreenPoint(Vec3 world) const { return View().WorldToScreenPoint(world); }
    Vec3 ScreenToWorldPoint(Vec3 pixels) const { return View().ScreenToWorldPoint(pixels); }
    Vec3 ViewportToScreenPoint(Vec3 viewport) const { return View().ViewportToScreenPoint(viewport); }
    Vec3 ScreenToViewportPoint(Vec3 pixels) const { return View().ScreenToViewportPoint(pixels); }

    // Half of the visible width in world units at a depth equal to the
    // camera's distance from the plane z = 0 (|position.z|): the x distance
    // between the viewport points (0, 0) and (1, 1) there, × 0.5.
    float ScreenHalfWidth() const;

    // A snapshot of this camera for the current screen size.
    CameraView View() const;

    // A short shake of the picture only: the renderer draws the world
    // offset by a decaying wobble of `amplitude` world units for `seconds`
    // of game time. The camera's transform and every conversion above stay
    // where they are, so input and play never see it.
    void Shake(float amplitude, float seconds);
    // The offset the shake adds to the drawn world now (zero when still).
    Vec3 ShakeOffset() const;

    void Awake() override;
    void OnDestroy() override;

private:
    Engine* registeredWith_ = nullptr;
    float shakeAmplitude_ = 0.0f;
    float shakeSeconds_ = 0.0f;
    double shakeStart_ = 0.0;
};

}  // namespace eng
