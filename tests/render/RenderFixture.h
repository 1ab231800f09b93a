#pragma once
// A real engine with an empty scene, a main camera and the renderer, for the
// render tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "support/TestScene.h"

namespace render_test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override { t.Load([](eng::Scene&) {}); }

    eng::Scene& scene() { return t.scene(); }
    eng::Renderer& renderer() { return t.engine.Service<eng::Renderer>(); }

    // A null backend standing for a screen of this size.
    void SetScreen(float width, float height) {
        renderer().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{width, height}));
    }

    // The usual main camera: orthographic, 5 units up and down, at z = -10.
    eng::Camera* AddCamera(eng::Vec3 position = {0.0f, 0.0f, -10.0f}, std::string tag = eng::Camera::kMainCameraTag) {
        eng::GameObject* object = scene().CreateGameObject("Main Camera");
        object->tag = std::move(tag);
        object->transform.SetPosition(position);
        return object->AddComponent<eng::Camera>();
    }

    template <typename T>
    T* Add(const std::string& name, eng::Vec3 position = {}) {
        eng::GameObject* object = scene().CreateGameObject(name);
        object->transform.SetPosition(position);
        return object->AddComponent<T>();
    }

    testing_support::TestEngine t;
};

}  // namespace render_test
