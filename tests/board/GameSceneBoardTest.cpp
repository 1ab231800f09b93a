// The authored boards in the real game scene, started as a match of the local
// platform: the board comes from the match seed's first shared draw, so two
// matches with the same seed play the same board, and the match's record
// keeps its name.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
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
#include "game/scenes/SceneNames.h"
#include "game/tournament/LocalPlatform.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"
#include "ScriptedDraws.h"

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
    if (auto* match = pegfall::GameManager::Instance(engine)) played.matchPegs = match->totalPegsAtStart;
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

// A board folder with a broken file: the game scene still starts, the
// file's problem is logged, and a draw that lands on it plays no board.
TEST(GameSceneBoard, ABrokenBoardFileIsReportedAndTheMatchRunsOn) {
    testing_support::TempFolder boards;
    std::ofstream(boards.path / "1-broken.json") << R"({"format": 1, "name": "Broken", "pegs": [{"position": [0, 1e9]}]})";
    std::ofstream(boards.path / "2-good.json") << R"({"format": 1, "name": "Good", "pegs": [{"position": [0, 0]}]})";
    testing_support::ScopedEnvironment environment;
    environment.Set("PEGFALL_BOARD_DIR", boards.path.string());

    eng::ScopedLogCapture log;
    board_test::ScriptedDraws draws{{0.1f}};
    testing_support::TestEngine test;
    test.Load(pegfall::BuildGameScene, game::SceneNames::Game, game::SceneIndices::Game);
    test.Frames(60);
    EXPECT_TRUE(log->Contains("Board file 1-broken.json, at /pegs/0/position/1: 1000000000 is out of range (allowed: "
                              "-20 to 20)",
                              eng::LogLevel::Error));
    EXPECT_TRUE(log->Contains("Layout forma at index 0 is null!", eng::LogLevel::Error));
    auto* manager = test.scene().FindObjectOfType<pegfall::LevelLayoutManager>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetTotalLayoutCount(), 2);
    EXPECT_EQ(manager->GetCurrentLayoutIndex(), -1);
    EXPECT_EQ(test.scene().FindObjectsOfType<pegfall::Peg>().size(), 0u);
    // The good board is still there; with no board placed, previous is the last.
    manager->LoadPreviousLayout();
    EXPECT_EQ(manager->GetCurrentLayout()->name, "Layout_1_Good");
}

}  // namespace
