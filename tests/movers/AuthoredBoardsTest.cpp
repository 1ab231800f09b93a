// Every moving and rotating element of the authored boards in assets/boards
// really moves once its board is in the scene. A PingPong movement that starts
// from its max bound, a swing that starts at its far angle or a speed of zero
// are all legal settings, but on a board they leave an "animated" obstacle
// standing still.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/BoardFile.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/MovingElement.h"
#include "game/GameScripts/RotatingElement.h"
#include "support/TestScene.h"

namespace {

// Long enough for the slowest authored cycle to show movement, sampled often
// enough that no swing can return to its start between two samples unseen.
constexpr float kWatchSeconds = 6.0f;
constexpr int kSamples = 24;
// Below this an element counts as standing still (world units or degrees).
constexpr float kStill = 0.05f;

struct Watched {
    eng::Ref<eng::GameObject> object;
    std::string what;
    eng::Vec3 startPosition{};
    float startAngle = 0.0f;
    float largestMove = 0.0f;
};

std::vector<std::filesystem::path> BoardFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(pegfall::DefaultBoardFolder()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    return files;
}

TEST(AuthoredBoards, EveryMovingAndRotatingElementMoves) {
    const std::vector<std::filesystem::path> files = BoardFiles();
    ASSERT_FALSE(files.empty()) << "no boards in " << pegfall::DefaultBoardFolder();
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const pegfall::BoardLoadResult loaded = pegfall::LoadBoardFile(file);
        ASSERT_TRUE(loaded.board) << (loaded.error ? loaded.error->ToString() : "not read");

        testing_support::TestEngine t;
        eng::Scene& scene = t.Load([&](eng::Scene& s) {
            pegfall::BuildBoard(*s.CreateGameObject("Board"), *loaded.board);
        });
        // The elements start on the first frame.
        t.Frames(1);
        std::vector<Watched> watched;
        for (pegfall::MovingElement* e : scene.FindObjectsOfType<pegfall::MovingElement>())
            watched.push_back({&e->gameObject(), "moving element", e->transform().position(), 0.0f, 0.0f});
        for (pegfall::RotatingElement* e : scene.FindObjectsOfType<pegfall::RotatingElement>())
            watched.push_back({&e->gameObject(), "rotating element", {}, e->transform().eulerAngles().z, 0.0f});

        for (int i = 0; i < kSamples; ++i) {
            t.Seconds(kWatchSeconds / kSamples);
            for (Watched& w : watched) {
                ASSERT_TRUE(w.object) << w.what << " destroyed";
                const eng::Transform& at = w.object->transform;
                const float move = w.what == "moving element"
                                       ? (at.position() - w.startPosition).Length()
                                       : std::abs(eng::WrapAngle(at.eulerAngles().z - w.startAngle));
                w.largestMove = std::max(w.largestMove, move);
            }
        }
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_GT(watched[i].largestMove, kStill) << watched[i].what << " " << i << " stands still";
    }
}

}  // namespace
