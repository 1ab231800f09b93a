// Pictures of boards drawn headless in the real game scene, and the
// developer's board option, which holds outside tournament matches only.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/scenes/BoardPicture.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"
#include "ScriptedDraws.h"

namespace {

// Holds an image file as loaded, plus a copy in one known pixel layout that At can read. If the
// file can't be loaded both pointers stay null, and At uses the copy without checking it. The
// struct owns both surfaces and frees them when it goes out of scope, so keep it as a local and
// don't copy it.
struct Picture {
    explicit Picture(const std::filesystem::path& path) : surface(IMG_Load(path.string().c_str())) {
        if (surface) converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    ~Picture() {
        // SDL ignores a null surface here, so a picture that failed to load is destroyed the same
        // way.
        SDL_FreeSurface(converted);
        SDL_FreeSurface(surface);
    }
    // Red, green and blue of the pixel at (x, y), y down from the top.
    SDL_Color At(int x, int y) const {
        // The pitch is a row's length in bytes and may include padding, so the row is found on a
        // byte pointer before it is read as 32-bit pixels.
        const auto* row = static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch;
        const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
        // Each cast keeps the low eight bits after the shift: 0xFFFF0000 gives red 255, green 0,
        // blue 0. Alpha is reported as 255 whatever the pixel holds.
        return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb), 255};
    }
    SDL_Surface* surface = nullptr;
    SDL_Surface* converted = nullptr;
};

class BoardPictureTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder.path / name;
        // The stream is a temporary, so the text is flushed and the file closed before the path is
        // returned.
        std::ofstream(path) << text;
        return path;
    }
    testing_support::TempFolder folder;
    eng::ScopedLogCapture log;
};

TEST_F(BoardPictureTest, ABoardIsDrawnWhereTheGameShowsIt) {
    // One ordinary peg at the centre of the field, one red box off to the right.
    const auto file = Write("one.json", R"({"format": 1, "name": "One", "pegs": [{"position": [0, 0]}],
        "obstacles": [{"shape": "box", "position": [2, 0], "size": [0.6, 0.6], "color": "#FF0000"}]})");
    const auto out = folder.path / "one.png";
    std::string problem;
    ASSERT_TRUE(pegfall::RenderBoardPicture({file}, out, {}, problem)) << problem;
    Picture picture(out);
    ASSERT_TRUE(picture.converted);
    EXPECT_EQ(picture.converted->w, 540);
    EXPECT_EQ(picture.converted->h, 960);
    // The camera shows 16 units of height on 960 pixels: 60 pixels a unit,
    // the field's centre at the picture's centre.
    const SDL_Color peg = picture.At(270, 480);
    EXPECT_GT(peg.b, 200);
    EXPECT_LT(peg.r, 100);
    // The box's centre is 2 units, or 120 pixels, right of the middle. At 0.6 units wide it covers
    // about x 372 to 408, so 390 is well inside it.
    const SDL_Color box = picture.At(270 + 120, 480);
    EXPECT_GT(box.r, 200);
    EXPECT_LT(box.b, 60);
    // One unit right is x 330, short of the box's left edge, so this reads the dark background.
    const SDL_Color between = picture.At(270 + 60, 480);
    EXPECT_LT(between.r, 100);
    EXPECT_LT(between.b, 100);
}

TEST_F(BoardPictureTest, SeveralBoardsMakeAContactSheet) {
    const auto a = Write("a.json", R"({"format": 1, "name": "A", "pegs": [{"position": [0, 0]}]})");
    const auto b = Write("b.json", R"({"format": 1, "name": "B", "pegs": [{"position": [1, 1]}]})");
    pegfall::BoardPictureOptions options;
    options.width = 90;
    options.height = 160;
    options.gap = 4;
    std::string problem;
    const auto out = folder.path / "sheet.png";
    ASSERT_TRUE(pegfall::RenderBoardPicture({a, b, a}, out, options, problem)) << problem;
    Picture sheet(out);
    ASSERT_TRUE(sheet.converted);
    // There is a gap on both outer sides as well as between boards: 270 + 16 = 286 wide, 160 + 8 =
    // 168 high.
    EXPECT_EQ(sheet.converted->w, 3 * 90 + 4 * 4);
    EXPECT_EQ(sheet.converted->h, 160 + 2 * 4);
    // With two columns the third board wraps to a second row, giving 192 by 332.
    options.columns = 2;
    ASSERT_TRUE(pegfall::RenderBoardPicture({a, b, a}, out, options, problem)) << problem;
    Picture twoRows(out);
    EXPECT_EQ(twoRows.converted->w, 2 * 90 + 3 * 4);
    EXPECT_EQ(twoRows.converted->h, 2 * 160 + 3 * 4);
}

TEST_F(BoardPictureTest, ABrokenBoardWritesNothingAndSaysWhy) {
    // The position has one number where two are needed; the message must name the file and the
    // path to that value.
    const auto file = Write("broken.json", R"({"format": 1, "name": "B", "pegs": [{"position": [0]}]})");
    const auto out = folder.path / "broken.png";
    std::string problem;
    EXPECT_FALSE(pegfall::RenderBoardPicture({file}, out, {}, problem));
    EXPECT_NE(problem.find("broken.json, at /pegs/0/position: expected an array of 2 numbers"), std::string::npos)
        << problem;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(BoardPictureTest, EveryAuthoredBoardIsDrawn) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(pegfall::DefaultBoardFolder()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Keeps the test from passing on an empty or wrong folder.
    ASSERT_GE(files.size(), 8u);
    pegfall::BoardPictureOptions options;
    options.width = 54;
    options.height = 96;
    std::string problem;
    EXPECT_TRUE(pegfall::RenderBoardPicture(files, folder.path / "all.png", options, problem)) << problem;
}

// The developer's board option in a real engine with the local platform.
class DeveloperLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        pegfall::RegisterGameScene(engine.scenes);
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        platform = &pegfall::LocalPlatform::Install(engine, def);
        // Set before a scene is loaded; each test then enters the game scene in its own way.
        pegfall::ShowLayoutOutsideMatches(engine, 3);
    }
    // Looks the manager up anew on each call, and needs the game scene to be active already.
    pegfall::LevelLayoutManager& Manager() {
        return *engine.activeScene()->FindObjectOfType<pegfall::LevelLayoutManager>();
    }
    // Members are destroyed in reverse order, so the engine goes first, while the platform's data
    // folder still exists.
    testing_support::TempFolder folder;
    eng::ScopedLogCapture log;
    eng::Engine engine;
    pegfall::LocalPlatform* platform = nullptr;
};

TEST_F(DeveloperLayoutTest, OutsideAMatchTheChosenBoardIsShown) {
    engine.scenes.LoadSceneNow(game::SceneNames::Game);
    engine.RunFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(Manager().GetCurrentLayoutIndex(), 3);
    EXPECT_EQ(Manager().specificLayoutIndex, 3);
    // Exactly one load shows that no other board was loaded first and then replaced.
    EXPECT_EQ(board_test::LinesStarting(*log, "Loaded layout"), 1);
}

TEST_F(DeveloperLayoutTest, InAMatchTheDrawStands) {
    // A seed whose first draw is not board 3, so the option would show.
    uint64_t seed = 1;
    // The loop below repeats the draw: a value in [0, 1) times the board count, rounded down. With
    // 8 boards, values from 0.375 up to 0.5 give board 3, and such seeds are passed over.
    const int boards = static_cast<int>(pegfall::LoadBoardTemplates(pegfall::DefaultBoardFolder()).size());
    while (static_cast<int>(eng::SharedRandom(seed).Value() * static_cast<float>(boards)) == 3) ++seed;
    platform->StartMatch(seed);
    // The match brings up the game scene over some frames, and there may be no active scene until
    // then.
    engine.RunUntil([&] { return engine.activeScene() && engine.activeScene()->name() == game::SceneNames::Game; }, 10,
                    1.0f / 60.0f);
    engine.RunFrames(2, 1.0f / 60.0f);
    EXPECT_TRUE(log->Contains("The developer's board 3 is not shown in a tournament match: the drawn board stands",
                              eng::LogLevel::Warning));
    EXPECT_EQ(Manager().specificLayoutIndex, -1);
    EXPECT_NE(Manager().GetCurrentLayoutIndex(), 3);
    // An index of -1 would also differ from 3, so this checks that a board was really loaded.
    EXPECT_GE(Manager().GetCurrentLayoutIndex(), 0);
}

}  // namespace
