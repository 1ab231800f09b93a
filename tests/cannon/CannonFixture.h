#pragma once
// A real game-scene slice for the cannon: a 600 × 1000 headless screen under
// a camera 10 units high (6 units across), the match clock and the match
// object, the play-field walls at the screen edges, an overlay canvas with one
// button in the bottom-left corner and an event system, and the cannon at the
// top with its muzzle, the real ball template and a preview line. Input goes
// through the engine's real Input service.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/BallTemplate.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/GameScripts/PegTemplate.h"
#include "game/GameScripts/WallTemplate.h"
#include "support/TestScene.h"

namespace cannon_test {

constexpr eng::Vec2 kScreen{600.0f, 1000.0f};
// The cannon's place: near the top of the 10-unit-high view.
constexpr eng::Vec3 kCannonPosition{0.0f, 4.0f, 0.0f};
// The muzzle, below the pivot along the barrel and a little in front of the
// board, so the preview's two depths can be told apart.
constexpr eng::Vec3 kMuzzleLocal{0.0f, -0.5f, -0.25f};
// The button covers screen pixels [0, 200] × [0, 100].
constexpr eng::Vec2 kOverButton{100.0f, 50.0f};
// The middle of the screen, off the UI.
constexpr eng::Vec2 kMiddle{300.0f, 500.0f};

struct SceneOptions {
    bool eventSystem = true;
    bool previewLine = true;
    bool muzzle = true;
};

class CannonFixture : public ::testing::Test {
protected:
    void Load(const SceneOptions& options = {}) {
        t.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(kScreen));
        pegfall::NameWallLayer();
        // Each load is a scene of its own name, so a test may start over.
        ++loads_;
        t.Load([this, options](eng::Scene& scene) { Build(scene, options); }, "Cannon" + std::to_string(loads_),
               loads_);
        // The first frame runs every Start.
        t.Frames(1);
    }

    void Build(eng::Scene& scene, const SceneOptions& options) {
        eng::GameObject* camera = scene.CreateGameObject("Main Camera");
        camera->tag = eng::Camera::kMainCameraTag;
        camera->transform.SetPosition({0.0f, 0.0f, -10.0f});
        camera->AddComponent<eng::Camera>();

        clock = scene.CreateGameObject("Clock")->AddComponent<pegfall::timereffect>();
        clock->timerIsRunning = true;
        match = scene.CreateGameObject("Match")->AddComponent<pegfall::GameManager>();

        auto* walls = scene.CreateGameObject("Walls")->AddComponent<pegfall::GameSceneManager>();
        walls->autoCreateWalls = true;
        walls->wallTemplate = pegfall::WallTemplate();

        // Two pegs below the view, out of every shot's way, so re-arming
        // after a shot does not find the board cleared.
        scene.CreateGameObject("PegManager")->AddComponent<pegfall::PegManager>();
        scene.Instantiate(pegfall::PegTemplate(), {-2.5f, -7.0f, 0.0f});
        scene.Instantiate(pegfall::PegTemplate(), {2.5f, -7.0f, 0.0f});

        // A canvas of one unit per pixel, so the button's place reads in pixels.
        eng::GameObject* canvas = scene.CreateGameObject("Canvas");
        eng::EnsureRectTransform(*canvas);
        canvas->AddComponent<eng::Canvas>()->scaleMode = eng::CanvasScaleMode::ConstantPixelSize;
        eng::GameObject* buttonObject = scene.CreateGameObject("Button", &canvas->transform);
        eng::RectTransform* rect = &eng::EnsureRectTransform(*buttonObject);
        rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect->SetPivot({0.0f, 0.0f});
        rect->SetSizeDelta({200.0f, 100.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
        buttonObject->AddComponent<eng::UiImage>();
        buttonObject->AddComponent<eng::Button>()->onClick.AddListener([this] { ++buttonClicks; });
        if (options.eventSystem) scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();

        eng::GameObject* cannonObject = scene.CreateGameObject("Cannon");
        cannonObject->transform.SetPosition(kCannonPosition);
        cannon = cannonObject->AddComponent<pegfall::CannonControllerMobile>();
        cannon->ballTemplate = pegfall::BallTemplate();
        cannon->wallLayer = pegfall::kWallLayerMask;
        if (options.muzzle) {
            eng::GameObject* muzzle = scene.CreateGameObject("Muzzle", &cannonObject->transform);
            muzzle->transform.SetLocalPosition(kMuzzleLocal);
            cannon->shootingPoint = muzzle;
        }
        if (options.previewLine)
            cannon->trajectoryLine = scene.CreateGameObject("Trajectory")->AddComponent<eng::LineRenderer>();
    }

    eng::Input& input() { return t.engine.Service<eng::Input>(); }

    // One frame with these events delivered at its start.
    void Frame(std::initializer_list<eng::InputEvent> events) {
        for (const eng::InputEvent& e : events) input().Feed(e);
        t.Frames(1);
    }
    void TouchDown(eng::Vec2 p) { Frame({eng::InputEvent::Touch(eng::InputEventType::TouchDown, 0, p)}); }
    void TouchMove(eng::Vec2 p) { Frame({eng::InputEvent::Touch(eng::InputEventType::TouchMove, 0, p)}); }
    void TouchUp(eng::Vec2 p) { Frame({eng::InputEvent::Touch(eng::InputEventType::TouchUp, 0, p)}); }
    void MouseDown(eng::Vec2 p) { Frame({eng::InputEvent::Mouse(eng::InputEventType::MouseDown, 0, p)}); }
    void MouseMove(eng::Vec2 p) { Frame({eng::InputEvent::MouseMoveTo(p)}); }
    void MouseUp(eng::Vec2 p) { Frame({eng::InputEvent::Mouse(eng::InputEventType::MouseUp, 0, p)}); }

    // A touch drag from `from` by `dx` pixels in `steps` moves, held down.
    void TouchDrag(eng::Vec2 from, float dx, int steps = 4) {
        TouchDown(from);
        for (int i = 1; i <= steps; ++i) TouchMove({from.x + dx * static_cast<float>(i) / steps, from.y});
    }

    int BallCount() { return static_cast<int>(t.scene().FindGameObjectsWithTag("Ball").size()); }
    eng::GameObject* FirstBall() { return t.scene().FindWithTag("Ball"); }

    testing_support::TestEngine t;
    eng::ScopedLogCapture log;
    pegfall::timereffect* clock = nullptr;
    pegfall::GameManager* match = nullptr;
    pegfall::CannonControllerMobile* cannon = nullptr;
    int buttonClicks = 0;

private:
    int loads_ = 0;
};

}  // namespace cannon_test
