#pragma once
// A real engine with the local platform and a game scene: either the game's
// own, or one built by the test with a main camera over a 10 × 10 unit view
// and whatever buckets, manager and hoop the test asks for. A match started with a seed loads that scene, so
// the deal draws from the real match stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/BucketTemplate.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/TournamentService.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"

namespace buckets_test {

using testing_support::kFrame;

class BucketsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (realGameScene) {
            pegfall::RegisterGameScene(t.engine.scenes);
        } else {
            RegisterTestScene();
        }
        pegfall::LocalPlatformDef def;
        def.dataFolder = records.path;
        platform = &pegfall::LocalPlatform::Install(t.engine, def);
    }

    void RegisterTestScene() {
        // A square 500 × 500 screen and an orthographic size of 5: the view is
        // 10 units wide and 10 high.
        SetScreen(500.0f, 500.0f);
        t.engine.scenes.Register(game::SceneNames::Game, game::SceneIndices::Game, [this](eng::Scene& scene) {
            eng::ConstructionScope construction(scene);
            if (withCamera) {
                eng::GameObject* camera = scene.CreateGameObject("Main Camera");
                camera->tag = eng::Camera::kMainCameraTag;
                camera->transform.SetPosition({0.0f, 0.0f, -10.0f});
                camera->AddComponent<eng::Camera>();
            }
            if (build) build(scene);
        });
    }

    // Starts a match with this seed and runs until the game scene has started.
    void StartMatch(uint64_t seed) {
        platform->StartMatch(seed);
        t.Frames(3);
        ASSERT_TRUE(t.engine.activeScene() && t.engine.activeScene()->name() == game::SceneNames::Game);
    }

    // A manager and `count` buckets left to right, in the manager's list.
    void BuildRow(int count, std::function<void(pegfall::BucketManager&)> configure = {}) {
        build = [count, configure](eng::Scene& scene) {
            auto& manager = *scene.CreateGameObject("Buckets")->AddComponent<pegfall::BucketManager>();
            if (configure) configure(manager);
            for (int i = 0; i < count; ++i)
                manager.AddBucket(&pegfall::InstantiateBucket(scene, {-4.0f + 1.0f * static_cast<float>(i), -4.0f, 0.0f}));
        };
    }

    eng::Scene& scene() { return *t.engine.activeScene(); }
    pegfall::BucketManager& manager() { return *scene().FindObjectOfType<pegfall::BucketManager>(); }
    std::vector<int> Multipliers() {
        std::vector<int> out;
        for (const eng::Ref<pegfall::Bucket>& bucket : manager().buckets) out.push_back(bucket->GetMultiplier());
        return out;
    }

    void SetScreen(float width, float height) {
        t.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(eng::Vec2{width, height}));
    }

    // How many values the deal drew from the match stream: the stream's next
    // value is compared with a fresh stream of the same seed.
    static int DrawsSoFar(uint64_t seed) {
        const float next = pegfall::TournamentService::RandomValue();
        eng::SharedRandom reference(seed);
        for (int drawn = 0; drawn < 64; ++drawn)
            if (reference.Value() == next) return drawn;
        return -1;
    }

    // The game's own game scene instead of the test's.
    bool realGameScene = false;
    bool withCamera = true;
    testing_support::TempFolder records;
    testing_support::TestEngine t;
    pegfall::LocalPlatform* platform = nullptr;
    std::function<void(eng::Scene&)> build;
};

// The game's own game scene, with its match object, bucket row and hoop.
class GameSceneFixture : public BucketsFixture {
protected:
    void SetUp() override {
        realGameScene = true;
        BucketsFixture::SetUp();
    }
    pegfall::Bucket& BucketAt(size_t index) { return *manager().buckets.at(index); }
};

}  // namespace buckets_test
