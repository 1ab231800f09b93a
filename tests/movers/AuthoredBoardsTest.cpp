// The moving and rotating elements of the authored boards in assets/boards,
// run as the game runs them. Every one of them really moves: a PingPong
// movement that starts from its max bound, a swing that starts at its far
// angle or a speed of zero are all legal settings, but on a board they leave
// an "animated" obstacle standing still. And no peg they carry ever passes
// through another peg.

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
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegTemplate.h"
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

// A board built in a scene of its own, its elements started.
struct RunningBoard {
    testing_support::TestEngine t;
    eng::Scene* scene = nullptr;

    // The elements start on the first frame.
    explicit RunningBoard(const pegfall::BoardDefinition& board) {
        scene = &t.Load([&](eng::Scene& s) { pegfall::BuildBoard(*s.CreateGameObject("Board"), board); });
        t.Frames(1);
    }
};

TEST(AuthoredBoards, EveryMovingAndRotatingElementMoves) {
    const std::vector<std::filesystem::path> files = BoardFiles();
    ASSERT_FALSE(files.empty()) << "no boards in " << pegfall::DefaultBoardFolder();
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const pegfall::BoardLoadResult loaded = pegfall::LoadBoardFile(file);
        ASSERT_TRUE(loaded.board) << (loaded.error ? loaded.error->ToString() : "not read");

        RunningBoard run(*loaded.board);
        std::vector<Watched> watched;
        for (pegfall::MovingElement* e : run.scene->FindObjectsOfType<pegfall::MovingElement>())
            watched.push_back({&e->gameObject(), "moving element", e->transform().position(), 0.0f, 0.0f});
        for (pegfall::RotatingElement* e : run.scene->FindObjectsOfType<pegfall::RotatingElement>())
            watched.push_back({&e->gameObject(), "rotating element", {}, e->transform().eulerAngles().z, 0.0f});

        for (int i = 0; i < kSamples; ++i) {
            run.t.Seconds(kWatchSeconds / kSamples);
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

TEST(AuthoredBoards, NoCarriedPegPassesThroughAnotherPeg) {
    for (const std::filesystem::path& file : BoardFiles()) {
        SCOPED_TRACE(file.filename().string());
        const pegfall::BoardLoadResult loaded = pegfall::LoadBoardFile(file);
        ASSERT_TRUE(loaded.board);
        RunningBoard run(*loaded.board);
        const std::vector<pegfall::Peg*> pegs = run.scene->FindObjectsOfType<pegfall::Peg>();
        // Two pegs closer than this overlap.
        const float touching = 2.0f * pegfall::kPegRadius;
        float closest = 1e9f;
        std::string where;
        for (int step = 0; step <= 2 * kSamples; ++step) {
            for (size_t a = 0; a < pegs.size(); ++a)
                for (size_t b = a + 1; b < pegs.size(); ++b) {
                    const float gap = (pegs[a]->transform().position() - pegs[b]->transform().position()).Length();
                    if (gap >= closest) continue;
                    closest = gap;
                    where = "pegs " + std::to_string(a) + " and " + std::to_string(b) + " at " +
                            std::to_string(step * kWatchSeconds / kSamples) + " s";
                }
            run.t.Seconds(kWatchSeconds / kSamples);
        }
        EXPECT_GE(closest, touching) << "closest " << closest << ": " << where;
    }
}

}  // namespace
