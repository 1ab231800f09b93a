#pragma once
// The real start menu on a real engine: stored settings and the local
// platform's records in a temporary folder, the start menu and an empty lobby
// registered by their names, a 1080 × 1920 headless screen (one canvas unit
// per pixel), and pointer helpers that go through the event system.

#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartMenuScene.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"

namespace frontend_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr eng::Vec2 kScreen{1080.0f, 1920.0f};

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override { Launch(); }
    void TearDown() override {
        platform = nullptr;
        engine.reset();
    }

    // A fresh engine over the same folder: the next run of the game.
    // `beforeLoad` sees the new engine before the start menu is built.
    void Launch(const std::function<void(eng::Engine&)>& beforeLoad = {}) {
        platform = nullptr;
        engine.reset();
        engine = std::make_unique<eng::Engine>();
        eng::StoredSettings::Install(*engine, folder.path);
        engine->Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(kScreen));
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        def.clock = [] { return std::string("2026-12-23 10:15:00"); };
        platform = &pegfall::LocalPlatform::Install(*engine, def);
        engine->scenes.Register(game::SceneNames::Lobby, game::SceneIndices::Lobby, [](eng::Scene& scene) {
            scene.CreateGameObject("LobbyRoot");
        });
        pegfall::RegisterStartMenuScene(engine->scenes);
        if (beforeLoad) beforeLoad(*engine);
        engine->scenes.LoadSceneNow(game::SceneNames::StartMenu);
        // The scene-start steps and the first layout.
        Frames(1);
    }

    eng::Scene& scene() { return *engine->activeScene(); }
    std::string ActiveScene() const { return engine->activeScene() ? engine->activeScene()->name() : ""; }
    eng::StoredSettings& settings() { return eng::StoredSettings::Of(*engine); }
    void Frames(int count) { engine->RunFrames(count, kFrame); }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    template <typename T>
    T& Find() {
        T* found = scene().FindObjectOfType<T>();
        EXPECT_NE(found, nullptr) << "no active " << typeid(T).name() << " in the scene";
        if (!found) throw std::runtime_error("component missing");
        return *found;
    }
    eng::GameObject& Object(const std::string& name) {
        eng::GameObject* found = scene().Find(name);
        EXPECT_NE(found, nullptr) << "no active object named " << name;
        if (!found) throw std::runtime_error("object missing: " + name);
        return *found;
    }

    // Pointer samples through the event system, one frame each.
    void Pointer(eng::Vec2 position, bool pressed, bool released) {
        eng::EventSystem* events = eng::EventSystem::current(*engine);
        ASSERT_NE(events, nullptr);
        events->Feed({0, position, pressed, released, false});
        Frames(1);
    }
    eng::Vec2 CentreOf(const eng::GameObject& object) {
        const eng::RectF rect = object.GetComponent<eng::RectTransform>()->ScreenRect();
        return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    }
    // A press and release on the named object's centre.
    void Click(const std::string& name) {
        const eng::Vec2 at = CentreOf(Object(name));
        Pointer(at, true, false);
        Pointer(at, false, true);
    }
    // A drag from `from` over `dx` pixels sideways, in a few moves, then a release.
    void Drag(eng::Vec2 from, float dx) {
        Pointer(from, true, false);
        for (int i = 1; i <= 4; ++i) Pointer({from.x + dx * static_cast<float>(i) / 4.0f, from.y}, false, false);
        Pointer({from.x + dx, from.y}, false, true);
    }

    testing_support::TempFolder folder;
    std::unique_ptr<eng::Engine> engine;
    pegfall::LocalPlatform* platform = nullptr;
};

}  // namespace frontend_test
