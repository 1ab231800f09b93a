// The authored boards in the real game scene, started as a match of the local
// platform: the board comes from the match seed's first shared draw, so two
// matches with the same seed play the same board, and the match's record
// keeps its name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/GameScripts/Peg.h"
#include "game/scenes/GameScene.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"

namespace {

struct Played {
    int index = -1;
    std::string board;
    std::string recorded;
    int pegs = 0;
    int matchPegs = 0;
};

// Plays the first frames of a match with this seed in a fresh engine.
Played PlayMatch(uint64_t seed) {
    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::RegisterGameScene(engine.scenes);
    pegfall::LocalPlatformDef def;
    def.dataFolder = folder.path;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, def);
    platform.StartMatch(seed);
    engine.RunUntil([&] { return engine.activeScene() && engine.activeScene()->FindObjectOfType<pegfall::LevelLayoutManager>(); },
                    10, 1.0f / 60.0f);
    engine.RunFrames(3, 1.0f / 60.0f);
    Played played;
    eng::Scene& scene = *engine.activeScene();
    auto* manager = scene.FindObjectOfType<pegfall::LevelLayoutManager>();
    played.index = manager->GetCurrentLayoutIndex();
    if (manager->GetCurrentLayout()) played.board = manager->GetCurrentLayout()->name;
    if (platform.CurrentMatch()) played.recorded = platform.CurrentMatch()->board;
    played.pegs = static_cast<int>(scene.FindObjectsOfType<pegfall::Peg>().size());
    if (auto* match = pegfall::GameManager::Instance()) played.matchPegs = match->totalPegsAtStart;
    return played;
}

TEST(GameSceneBoard, TheMatchSeedChoosesTheBoard) {
    const int boards = static_cast<int>(pegfall::LoadBoardTemplates(pegfall::DefaultBoardFolder()).size());
    ASSERT_GE(boards, 8);
    for (uint64_t seed : {0x2Aull, 0x1234ull, 0xBEEFull}) {
        SCOPED_TRACE(seed);
        const Played first = PlayMatch(seed);
        // The board takes the stream's first value.
        eng::SharedRandom stream(seed);
        const int expected = static_cast<int>(stream.Value() * static_cast<float>(boards));
        EXPECT_EQ(first.index, expected);
        ASSERT_FALSE(first.board.empty());
        EXPECT_EQ(first.board.rfind("Layout_" + std::to_string(expected) + "_", 0), 0u) << first.board;
        EXPECT_EQ(first.recorded, first.board);
        EXPECT_GT(first.pegs, 0);
        EXPECT_EQ(first.matchPegs, first.pegs);

        const Played again = PlayMatch(seed);
        EXPECT_EQ(again.board, first.board);
        EXPECT_EQ(again.pegs, first.pegs);
    }
}

}  // namespace
