#pragma once
// The real game scene, built by its builder and run headless at 60 frames a
// second, with a few pegs of the peg template on the board so that a match has
// pegs to count. Log lines are captured; sounds and pulses are read back from
// the audio and haptic services' play logs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/haptics/Haptics.h"
#include "engine/ui/RectTransform.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/GameScripts/PegTemplate.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "support/TestScene.h"

namespace matchlife_test {

using pegfall::GameManager;
using pegfall::timereffect;
using testing_support::kFrame;

class MatchFixture : public ::testing::Test {
public:
    // Builds the game scene with `pegs` more pegs on the board, then `extra`
    // (which may change authored values before anything awakes).
    void Build(int pegs = 4, const std::function<void(eng::Scene&)>& extra = {}) {
        // Each build is a fresh start of the program.
        if (built) test = std::make_unique<testing_support::TestEngine>();
        built = true;
        test->Load(
            [pegs, extra](eng::Scene& scene) {
                eng::ConstructionScope construction(scene);
                pegfall::BuildGameScene(scene);
                if (pegs > 0 && !scene.FindObjectOfType<pegfall::PegManager>())
                    scene.CreateGameObject("PegManager")->AddComponent<pegfall::PegManager>();
                for (int i = 0; i < pegs; ++i)
                    scene.Instantiate(pegfall::PegTemplate(), {-1.5f + static_cast<float>(i), -2.0f, 0.0f});
                if (extra) extra(scene);
            },
            game::SceneNames::Game, game::SceneIndices::Game);
    }

    GameManager& Match() { return *GameManager::Instance(test->engine); }
    timereffect& Clock() { return *timereffect::instance(test->engine); }
    eng::GameObject& Object(const std::string& name) {
        for (eng::GameObject* object : test->scene().objects())
            if (object->name == name) return *object;
        ADD_FAILURE() << "no object named " << name;
        return *test->scene().objects().front();
    }
    bool Active(const std::string& name) { return Object(name).activeInHierarchy(); }
    eng::RectTransform& Rect(const std::string& name) { return *Object(name).GetComponent<eng::RectTransform>(); }

    void Frames(int count) { test->Frames(count); }
    void Seconds(float seconds) { test->Seconds(seconds); }
    // Runs frames until `done` holds; returns the game time that took, or
    // a negative value when it never held within `limit` seconds.
    float SecondsUntil(const std::function<bool()>& done, float limit) {
        const double start = test->engine.time.time;
        if (!test->engine.RunUntil(done, static_cast<int>(limit / kFrame) + 1, kFrame)) return -1.0f;
        return static_cast<float>(test->engine.time.time - start);
    }

    int Lines(const std::string& text) { return log->Count(text); }
    // How many voices of the clip named `clip` the object named `source` started.
    int Played(const std::string& clip, const std::string& source) {
        int count = 0;
        for (const auto& record : test->engine.Service<eng::AudioEngine>().playLog())
            if (record.clipName() == clip && record.source == source) ++count;
        return count;
    }
    // The names of the haptic clips played, in order.
    std::string Pulses() {
        std::string names;
        for (const auto& record : test->engine.Service<eng::HapticEngine>().playLog()) {
            if (!names.empty()) names += ',';
            names += record.clipName();
        }
        return names;
    }

    // Ends the current shot: every peg counted, or none.
    void HitEveryPeg() {
        while (Match().pegsHit < Match().totalPegsAtStart) Match().OnPegHit();
    }

    eng::ScopedLogCapture log;
    std::unique_ptr<testing_support::TestEngine> test = std::make_unique<testing_support::TestEngine>();
    bool built = false;
};

}  // namespace matchlife_test
