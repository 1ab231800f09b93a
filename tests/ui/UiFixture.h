#pragma once
// A real engine with one empty scene, a screen of a chosen size, an overlay
// canvas and an event system, and small builders for UI elements.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"
#include "support/TestScene.h"

namespace ui_test {

struct Layout {
    eng::Vec2 anchorMin{0.5f, 0.5f};
    eng::Vec2 anchorMax{0.5f, 0.5f};
    eng::Vec2 pivot{0.5f, 0.5f};
    eng::Vec2 size{100.0f, 100.0f};
    eng::Vec2 position{};
};

class UiTest : public ::testing::Test {
public:
    void SetUp() override {
        t.Load([](eng::Scene&) {});
        SetScreen({1080.0f, 1920.0f});
        canvasObject = scene().CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<eng::Canvas>();
        events = scene().CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
    }

    eng::Scene& scene() { return t.scene(); }
    // The headless screen: the renderer's null backend at this size.
    void SetScreen(eng::Vec2 size) {
        t.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(size));
    }

    // An element under parent (the canvas when null) laid out as given.
    eng::RectTransform* Element(const std::string& name, const Layout& layout, eng::GameObject* parent = nullptr) {
        eng::GameObject* o = scene().CreateGameObject(name, &(parent ? parent : canvasObject)->transform);
        auto* rt = o->AddComponent<eng::RectTransform>();
        rt->SetAnchors(layout.anchorMin, layout.anchorMax);
        rt->SetPivot(layout.pivot);
        rt->SetSizeDelta(layout.size);
        rt->SetAnchoredPosition(layout.position);
        return rt;
    }
    eng::UiImage* ImageElement(const std::string& name, const Layout& layout, eng::GameObject* parent = nullptr) {
        return Element(name, layout, parent)->gameObject().AddComponent<eng::UiImage>();
    }

    // One frame with the given pointer sample fed to the event system.
    void Pointer(eng::Vec2 position, bool pressed, bool released, int id = 0) {
        events->Feed({id, position, pressed, released, false});
        t.Frames(1);
    }
    void Press(eng::Vec2 p, int id = 0) { Pointer(p, true, false, id); }
    void MoveTo(eng::Vec2 p, int id = 0) { Pointer(p, false, false, id); }
    void Release(eng::Vec2 p, int id = 0) { Pointer(p, false, true, id); }
    void Tap(eng::Vec2 p, int id = 0) { Pointer(p, true, true, id); }

    testing_support::TestEngine t;
    eng::GameObject* canvasObject = nullptr;
    eng::Canvas* canvas = nullptr;
    eng::EventSystem* events = nullptr;
};

inline void ExpectRect(const eng::RectF& actual, const eng::RectF& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

}  // namespace ui_test
