// The board manager in a real scene: the shared draw picks the board, loads
// replace it, out-of-range and empty entries are reported, stepping wraps,
// and the peg registry and match object recount only the board in place.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegManager.h"
#include "game/GameScripts/PegTemplate.h"
#include "support/TestScene.h"
#include "ScriptedDraws.h"

namespace {

using eng::LogLevel;
using pegfall::LayoutTemplate;
using pegfall::LevelLayoutManager;

// A board of `pegs` real pegs in a row.
LayoutTemplate Pegs(std::string name, int pegs) {
    return {std::move(name), [pegs](eng::GameObject& root) {
                for (int i = 0; i < pegs; ++i) {
                    eng::GameObject* peg = root.scene().CreateGameObject("Peg", &root.transform);
                    peg->transform.SetLocalPosition({0.5f * static_cast<float>(i), 0.0f, 0.0f});
                    pegfall::PegTemplate()(*peg);
                }
            }};
}

class LevelLayoutTest : public ::testing::Test {
protected:
    // Builds a scene with a peg registry and the manager holding `templates`,
    // and runs its first frame (the scene start).
    LevelLayoutManager& Start(std::vector<LayoutTemplate> templates, bool loadOnStart = true) {
        test.Load([&](eng::Scene& scene) {
            scene.CreateGameObject("PegManager")->AddComponent<pegfall::PegManager>();
            scene.CreateGameObject("GameManager")->AddComponent<pegfall::GameManager>();
            manager = scene.CreateGameObject("LevelLayoutManager")->AddComponent<LevelLayoutManager>();
            manager->layoutTemplates = std::move(templates);
            manager->loadRandomLayoutOnStart = loadOnStart;
        });
        test.Frames(1);
        return *manager;
    }
    std::vector<LayoutTemplate> Four() { return {Pegs("A", 1), Pegs("B", 2), Pegs("C", 3), Pegs("D", 4)}; }
    int PegsInScene() { return static_cast<int>(test.scene().FindObjectsOfType<pegfall::Peg>().size()); }

    eng::ScopedLogCapture log;
    board_test::ScriptedDraws draws{{0.74f}};
    testing_support::TestEngine test;
    LevelLayoutManager* manager = nullptr;
};

TEST_F(LevelLayoutTest, FourTemplatesAndADrawOf074PlaceLayout2) {
    LevelLayoutManager& m = Start(Four());
    EXPECT_EQ(draws.draws, 1);
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 2);
    ASSERT_TRUE(m.GetCurrentLayout());
    EXPECT_EQ(m.GetCurrentLayout()->name, "Layout_2_C");
    // The board hangs under the manager's object at the spawn position.
    EXPECT_EQ(m.GetCurrentLayout()->transform.parent(), &m.transform());
    EXPECT_TRUE(log->Contains("Loaded layout: Layout_2_C (Index: 2)", LogLevel::Info));
    EXPECT_EQ(draws.boards, std::vector<std::string>{"Layout_2_C"});
    EXPECT_EQ(PegsInScene(), 3);
    test.Frames(1);
    EXPECT_EQ(test.scene().FindObjectOfType<pegfall::PegManager>()->GetRemainingPegCount(), 3);
}

TEST_F(LevelLayoutTest, OneTemplateStillTakesOneDraw) {
    draws.values = {0.99f};
    LevelLayoutManager& m = Start({Pegs("Only", 2)});
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 0);
    EXPECT_EQ(draws.draws, 1);
    m.ReloadCurrentLayout();
    // A reload of a placed board draws nothing.
    EXPECT_EQ(draws.draws, 1);
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 0);
}

TEST_F(LevelLayoutTest, AnEmptyEntryAtTheDrawnIndexLogsItAndRefreshesNothing) {
    std::vector<LayoutTemplate> templates = Four();
    templates[2] = {};
    LevelLayoutManager& m = Start(templates, false);
    m.LoadLayout(0);
    ASSERT_EQ(m.GetCurrentLayoutIndex(), 0);
    test.Frames(1);
    log->Clear();

    draws.values = {0.74f};
    m.LoadRandomLayout();
    EXPECT_TRUE(log->Contains("Layout forma at index 2 is null!", LogLevel::Error));
    // The old board went first, and nothing took its place.
    EXPECT_TRUE(log->Contains("Clearing current layout: Layout_0_A", LogLevel::Info));
    EXPECT_FALSE(m.GetCurrentLayout());
    EXPECT_EQ(m.GetCurrentLayoutIndex(), -1);
    EXPECT_EQ(board_test::LinesStarting(*log, "Found"), 0);
    EXPECT_EQ(board_test::LinesStarting(*log, "Level started"), 0);
    EXPECT_EQ(board_test::LinesStarting(*log, "Loaded layout"), 0);
    test.Frames(1);
    EXPECT_EQ(PegsInScene(), 0);
}

// A board's name is logged as it stands, braces included.
TEST_F(LevelLayoutTest, BoardNamesAreLoggedAsTheyStand) {
    LevelLayoutManager& m = Start({Pegs("Odd {0} {{x}}", 1), Pegs("B", 1)}, false);
    m.LoadLayout(0);
    m.LoadLayout(1);
    EXPECT_TRUE(log->Contains("Loaded layout: Layout_0_Odd {0} {{x}} (Index: 0)", LogLevel::Info));
    EXPECT_TRUE(log->Contains("Clearing current layout: Layout_0_Odd {0} {{x}}", LogLevel::Info));
}

TEST_F(LevelLayoutTest, AnOutOfRangeIndexKeepsTheCurrentBoard) {
    LevelLayoutManager& m = Start(Four());
    eng::GameObject* placed = m.GetCurrentLayout();
    log->Clear();
    for (int index : {4, -1}) {
        m.LoadLayout(index);
        EXPECT_TRUE(log->Contains("Layout index " + std::to_string(index) + " is out of range! Available layouts: 0-3",
                                  LogLevel::Error));
        EXPECT_EQ(m.GetCurrentLayout(), placed);
        EXPECT_EQ(m.GetCurrentLayoutIndex(), 2);
    }
    EXPECT_EQ(board_test::LinesStarting(*log, "Clearing"), 0);
    test.Frames(1);
    EXPECT_EQ(PegsInScene(), 3);
}

TEST_F(LevelLayoutTest, NextAndPreviousWrap) {
    LevelLayoutManager& m = Start(Four(), false);
    // With no board placed, next is the first and previous the last.
    m.LoadNextLayout();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 0);
    m.ClearCurrentLayout();
    m.LoadPreviousLayout();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 3);
    m.LoadNextLayout();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 0);
    EXPECT_EQ(m.GetCurrentLayout()->name, "Layout_0_A");
    m.LoadPreviousLayout();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 3);
    m.LoadPreviousLayout();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 2);
    EXPECT_EQ(draws.draws, 0);
}

TEST_F(LevelLayoutTest, AReplacementIsRecountedWithoutTheOldBoardsPegs) {
    LevelLayoutManager& m = Start(Four());
    log->Clear();
    m.LoadLayout(3);
    // The old board waits for the end of the frame to be destroyed, but it
    // is out of the scene's search already.
    EXPECT_TRUE(log->Contains("Found 4 pegs in scene", LogLevel::Info));
    EXPECT_TRUE(log->Contains("Level started with 4 pegs", LogLevel::Info));
    EXPECT_EQ(pegfall::GameManager::Instance(test.engine)->totalPegsAtStart, 4);
    EXPECT_EQ(m.GetCurrentLayout()->name, "Layout_3_D");
    test.Frames(1);
    EXPECT_EQ(PegsInScene(), 4);
}

TEST_F(LevelLayoutTest, NoTemplatesAreReportedForEveryLoad) {
    LevelLayoutManager& m = Start({});
    EXPECT_TRUE(log->Contains("No layout formas assigned to LevelLayoutManager!", LogLevel::Error));
    EXPECT_EQ(draws.draws, 0);
    log->Clear();
    m.LoadLayout(0);
    EXPECT_EQ(log->Count("No layout formas assigned to LevelLayoutManager!"), 1);
    m.LoadNextLayout();
    m.LoadPreviousLayout();
    EXPECT_EQ(log->Count("No layout formas assigned!"), 2);
    EXPECT_EQ(m.GetTotalLayoutCount(), 0);
    EXPECT_EQ(m.GetCurrentLayoutIndex(), -1);
}

// Draws at the edges of [0, 1) and beyond it, from a binding that breaks its
// promise, still place a board that exists.
TEST_F(LevelLayoutTest, EveryDrawPlacesAnExistingBoard) {
    struct Case {
        float value;
        int index;
    };
    LevelLayoutManager& m = Start(Four(), false);
    for (const Case c : {Case{0.0f, 0}, Case{0.2499999f, 0}, Case{0.25f, 1}, Case{0.99999994f, 3}, Case{1.0f, 3},
                         Case{7.5f, 3}, Case{-0.5f, 0}, Case{NAN, 0}}) {
        draws.values = {c.value};
        m.LoadRandomLayout();
        EXPECT_EQ(m.GetCurrentLayoutIndex(), c.index) << c.value;
    }
}

TEST_F(LevelLayoutTest, ReloadWithNoBoardDrawsAgain) {
    LevelLayoutManager& m = Start(Four(), false);
    EXPECT_EQ(draws.draws, 0);
    draws.values = {0.1f};
    m.ReloadCurrentLayout();
    EXPECT_EQ(draws.draws, 1);
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 0);
}

TEST_F(LevelLayoutTest, TheBoardHangsUnderTheLayoutParentAtItsPosition) {
    LevelLayoutManager& m = Start(Four(), false);
    eng::GameObject* parent = test.scene().CreateGameObject("BoardHolder");
    parent->transform.SetPosition({0.0f, -1.5f, 0.0f});
    m.layoutParent = parent;
    m.spawnPosition = {9.0f, 9.0f, 0.0f};
    m.LoadLayout(1);
    EXPECT_EQ(m.GetCurrentLayout()->transform.parent(), &parent->transform);
    EXPECT_EQ(m.GetCurrentLayout()->transform.position(), (eng::Vec3{0.0f, -1.5f, 0.0f}));

    // Without a parent the spawn position is used; a destroyed parent counts as none.
    test.scene().Destroy(parent);
    test.Frames(1);
    m.LoadLayout(0);
    EXPECT_EQ(m.GetCurrentLayout()->transform.parent(), &m.transform());
    EXPECT_EQ(m.GetCurrentLayout()->transform.position(), (eng::Vec3{9.0f, 9.0f, 0.0f}));
}

TEST_F(LevelLayoutTest, ASpecificLayoutIsPlacedWhenTheSettingsChange) {
    LevelLayoutManager& m = Start(Four(), false);
    m.OnValidate();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), -1);
    m.specificLayoutIndex = 3;
    m.OnValidate();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 3);
}

TEST_F(LevelLayoutTest, ABoardDestroyedByOtherMeansLeavesNoneInPlace) {
    LevelLayoutManager& m = Start(Four());
    test.scene().Destroy(m.GetCurrentLayout());
    test.Frames(1);
    EXPECT_EQ(m.GetCurrentLayoutIndex(), -1);
    log->Clear();
    m.ClearCurrentLayout();
    EXPECT_EQ(board_test::LinesStarting(*log, "Clearing"), 0);
    EXPECT_EQ(m.GetCurrentLayoutIndex(), -1);
    m.LoadNextLayout();
    EXPECT_EQ(m.GetCurrentLayoutIndex(), 0);
}

}  // namespace

#include <fstream>

#include "game/GameScripts/BoardTemplate.h"
#include "support/TempFolder.h"

namespace {

// A folder of board files, one of them broken: the broken one keeps its
// place as an empty entry, so a draw that lands on it takes the null path.
TEST_F(LevelLayoutTest, ABrokenBoardFileLeavesAnEmptyEntryAtItsPlace) {
    testing_support::TempFolder folder;
    std::ofstream(folder.path / "a-good.json") << R"({"format": 1, "name": "Good", "pegs": [{"position": [0, 0]}]})";
    std::ofstream(folder.path / "b-broken.json") << R"({"format": 1, "name": "Broken", "pegs": [{"position": [0, 0]}],)";
    std::ofstream(folder.path / "c-good.json") << R"({"format": 1, "name": "Also good", "pegs": [{"position": [1, 0]}]})";
    std::ofstream(folder.path / "notes.txt") << "not a board";

    std::vector<LayoutTemplate> templates = pegfall::LoadBoardTemplates(folder.path);
    ASSERT_EQ(templates.size(), 3u);
    EXPECT_EQ(templates[0].name, "Good");
    EXPECT_TRUE(templates[1].empty());
    EXPECT_EQ(templates[1].name, "b-broken");
    EXPECT_EQ(templates[2].name, "Also good");
    EXPECT_TRUE(log->Contains("Board file b-broken.json, at line 1, column 64: not valid JSON: syntax error while "
                              "parsing object key - unexpected end of input; expected string literal",
                              LogLevel::Error));

    draws.values = {0.5f};
    LevelLayoutManager& m = Start(templates);
    EXPECT_TRUE(log->Contains("Layout forma at index 1 is null!", LogLevel::Error));
    EXPECT_EQ(m.GetCurrentLayoutIndex(), -1);
    m.LoadNextLayout();
    EXPECT_EQ(m.GetCurrentLayout()->name, "Layout_0_Good");
    m.LoadPreviousLayout();
    EXPECT_EQ(m.GetCurrentLayout()->name, "Layout_2_Also good");
}

// Reading the folder again (every match start does) gives each file as it is
// now: a file rewritten with a text of the same length, a file that broke, and
// one that was mended; the problems of a broken file are reported each time.
TEST_F(LevelLayoutTest, ReadingTheFolderAgainFollowsEveryChangeOfItsFiles) {
    testing_support::TempFolder folder;
    auto write = [&](const char* file, const std::string& text) { std::ofstream(folder.path / file) << text; };
    const std::string good = R"({"format": 1, "name": "Good", "pegs": [{"position": [0, 0]}]})";
    const std::string broken = R"({"format": 1, "name": "Broken", "pegs": [{"position": [0, 0]}],)";
    write("a.json", R"({"format": 1, "name": "AAAA", "pegs": [{"position": [0, 0]}]})");
    write("b.json", good);
    write("c.json", broken);
    std::vector<LayoutTemplate> first = pegfall::LoadBoardTemplates(folder.path);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].name, "AAAA");
    EXPECT_EQ(first[1].name, "Good");
    EXPECT_TRUE(first[2].empty());
    EXPECT_EQ(board_test::LinesStarting(*log, "Board file c.json"), 1);

    // Unchanged files give the same boards again, and the same report.
    std::vector<LayoutTemplate> again = pegfall::LoadBoardTemplates(folder.path);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].name, "AAAA");
    EXPECT_EQ(board_test::LinesStarting(*log, "Board file c.json"), 2);

    write("a.json", R"({"format": 1, "name": "BBBB", "pegs": [{"position": [0, 0]}]})");
    write("b.json", broken);
    write("c.json", good);
    std::vector<LayoutTemplate> changed = pegfall::LoadBoardTemplates(folder.path);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0].name, "BBBB");
    EXPECT_TRUE(changed[1].empty());
    EXPECT_EQ(changed[2].name, "Good");
    EXPECT_EQ(board_test::LinesStarting(*log, "Board file b.json"), 1);
    EXPECT_EQ(board_test::LinesStarting(*log, "Board file c.json"), 2);
}

TEST_F(LevelLayoutTest, AMissingBoardFolderGivesNoTemplates) {
    testing_support::TempFolder folder;
    EXPECT_TRUE(pegfall::LoadBoardTemplates(folder.path / "missing").empty());
    EXPECT_EQ(board_test::LinesStarting(*log, "Board folder "), 1);
}

}  // namespace
