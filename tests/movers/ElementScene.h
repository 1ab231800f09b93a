#pragma once
// A real engine with one board object and one element object hanging below
// it, stepped in 60 Hz frames and sampled at absolute times since the element
// started. The board sits off the origin so local and world positions differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/TestScene.h"

namespace movers_test {

constexpr float kFrame = testing_support::kFrame;
inline const eng::Vec3 kBoardAt{1.0f, 2.0f, 0.0f};

template <typename Element>
struct ElementScene {
    testing_support::TestEngine test;
    eng::GameObject* board = nullptr;
    eng::GameObject* object = nullptr;
    Element* element = nullptr;
    // Frames run since the scene was loaded; the element starts in frame 1.
    long frames = 0;

    // `setup` sets the element's fields and the object's authored pose before
    // the element starts.
    explicit ElementScene(const std::function<void(Element&, eng::Transform&)>& setup) {
        test.Load([&](eng::Scene& scene) {
            board = scene.CreateGameObject("Board");
            board->transform.SetPosition(kBoardAt);
            object = scene.CreateGameObject("Element", &board->transform);
            element = object->template AddComponent<Element>();
            setup(*element, object->transform);
        });
    }

    // Runs frames until `seconds` of game time have passed since the element's
    // first frame began (its tweens advance in that frame too).
    void At(float seconds) {
        const long target = std::lround(seconds / kFrame);
        if (target > frames) test.Frames(static_cast<int>(target - frames));
        frames = std::max(frames, target);
    }
    // Runs `seconds` more.
    void For(float seconds) { At(static_cast<float>(frames) * kFrame + seconds); }
    eng::Transform& transform() { return object->transform; }
};

// Captured lines containing `part`.
inline int LinesContaining(const eng::CaptureSink& sink, std::string_view part) {
    int count = 0;
    for (const eng::LogLine& line : sink.lines) count += line.text.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Captured errors containing `part`.
inline int ErrorsContaining(const eng::CaptureSink& sink, std::string_view part) {
    int count = 0;
    for (const eng::LogLine& line : sink.lines)
        count += line.level == eng::LogLevel::Error && line.text.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Names parametrised cases by their `name` field.
struct ByName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Difference of two angles, wrapped to (-180, 180].
inline float AngleGap(float a, float b) { return eng::WrapAngle(a - b); }

}  // namespace movers_test
