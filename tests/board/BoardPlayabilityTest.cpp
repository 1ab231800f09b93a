// Every authored board, played headless in the real game scene on the
// narrowest screen the game supports (9:20) and a common one (9:16): the cannon fires a sweep of
// aims, each shot's lit pegs are cleared as in a match, and the board must be
// cleared within a budget of shots (so every peg is reachable, perhaps after
// the pegs in front of it are gone), with no ball ever staying in play longer
// than a ball can: a ball that neither leaves nor is freed by the stuck
// rescue is a trap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/BoardFile.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/GameScripts/Peg.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "support/TestScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The narrowest portrait screen the boards are made for (9:20) and the
// common one (9:16).
constexpr eng::Vec2 kScreens[] = {{432.0f, 960.0f}, {540.0f, 960.0f}};
constexpr int kShotBudget = 150;
// Far more than any free ball needs to leave play or be rescued.
constexpr float kLongestShot = 40.0f;
// The re-arming after the longest clearing sequence of a board.
constexpr float kLongestClearing = 20.0f;

struct PlayReport {
    std::string board;
    int shots = 0;
    int pegs = 0;
    int pegsLeft = 0;
    // The aim of a shot whose ball never left play, or NaN.
    float trappedAt = NAN;
    float longestShot = 0.0f;
    // Shots that ended in the stuck rescue, and pegs the rescue removed.
    int rescues = 0;
    int pegHits = 0;
    std::vector<eng::Vec3> left;
};

// The aims of the sweep: spread over the cannon's range by the golden ratio,
// so consecutive shots differ and moving elements are met in many phases.
float Aim(int shot, float min, float max) {
    const double phase = std::fmod(0.5 + shot * 0.6180339887498949, 1.0);
    return static_cast<float>(min + phase * (max - min));
}

int PegsIn(eng::Scene& scene) { return static_cast<int>(scene.FindObjectsOfType<pegfall::Peg>().size()); }
bool BallInPlay(eng::Scene& scene) { return scene.FindWithTag("Ball") != nullptr; }

PlayReport PlayBoard(const std::filesystem::path& file, eng::Vec2 screen) {
    PlayReport report;
    pegfall::BoardLoadResult read = pegfall::LoadBoardFile(file);
    if (!read.board) {
        report.board = read.error->ToString();
        report.pegsLeft = -1;
        return report;
    }
    report.board = read.board->name;
    eng::ScopedLogCapture log;
    testing_support::TestEngine test;
    test.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(screen));
    pegfall::LayoutTemplate layout =
        pegfall::BoardLayoutTemplate(std::make_shared<const pegfall::BoardDefinition>(*read.board));
    test.Load(
        [&](eng::Scene& scene) {
            pegfall::BuildGameScene(scene);
            auto* manager = scene.FindObjectOfType<pegfall::LevelLayoutManager>();
            manager->layoutTemplates = {layout};
            manager->loadRandomLayoutOnStart = false;
            manager->specificLayoutIndex = 0;
            manager->OnValidate();
        },
        game::SceneNames::Game, game::SceneIndices::Game);
    eng::Scene& scene = test.scene();
    // A match long and rich enough for the whole sweep.
    pegfall::GameManager::Instance(test.engine)->ballsRemaining = 1000000;
    pegfall::timereffect::instance(test.engine)->timeRemaining = 1.0e7f;
    auto* cannon = scene.FindObjectOfType<pegfall::CannonControllerMobile>();
    test.Frames(2);
    report.pegs = PegsIn(scene);

    while (report.shots < kShotBudget && PegsIn(scene) > 0) {
        if (!test.engine.RunUntil([&] { return cannon->CanShoot(); }, static_cast<int>(kLongestClearing / kFrame), kFrame))
            break;
        if (PegsIn(scene) == 0) break;
        const float aim = Aim(report.shots, cannon->minRotation, cannon->maxRotation);
        cannon->targetRotation = aim;
        cannon->currentRotation = aim;
        cannon->transform().SetEulerAngles({0.0f, 0.0f, aim});
        cannon->Shoot();
        ++report.shots;
        const double start = test.engine.time.time;
        const bool left = test.engine.RunUntil([&] { return !BallInPlay(scene); },
                                               static_cast<int>(kLongestShot / kFrame), kFrame);
        report.longestShot = std::max(report.longestShot, static_cast<float>(test.engine.time.time - start));
        if (!left) {
            report.trappedAt = aim;
            break;
        }
    }
    // Let the last clearing sequence finish.
    test.Seconds(3.0f);
    report.pegsLeft = PegsIn(scene);
    for (pegfall::Peg* peg : scene.FindObjectsOfType<pegfall::Peg>()) report.left.push_back(peg->transform().position());
    for (const eng::LogLine& line : log->lines) {
        if (line.text.rfind("Ball detected as stuck!", 0) == 0) ++report.rescues;
        if (line.text.rfind("Peg hit!", 0) == 0) ++report.pegHits;
    }
    return report;
}

TEST(BoardPlayability, EveryBoardIsClearedBySomeShotsAndTrapsNoBall) {
    eng::Log::SetStderrEnabled(false);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(pegfall::DefaultBoardFolder()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u);
    for (const std::filesystem::path& file : files) for (const eng::Vec2 screen : kScreens) {
        const PlayReport report = PlayBoard(file, screen);
        SCOPED_TRACE(file.filename().string() + " on " + std::to_string(static_cast<int>(screen.x)) + " x " +
                     std::to_string(static_cast<int>(screen.y)));
        std::printf("board %s at %.0f x %.0f: %d pegs cleared in %d shots (%d hits), longest shot %.1f s, %d stuck rescues\n",
                    report.board.c_str(), screen.x, screen.y, report.pegs - report.pegsLeft, report.shots, report.pegHits,
                    report.longestShot, report.rescues);
        EXPECT_TRUE(std::isnan(report.trappedAt)) << "a ball fired at " << report.trappedAt << " degrees never left play";
        EXPECT_EQ(report.pegsLeft, 0) << report.board << ": pegs left after " << report.shots << " shots";
        for (const eng::Vec3& p : report.left) ADD_FAILURE() << "unreached peg at (" << p.x << ", " << p.y << ")";
    }
    eng::Log::SetStderrEnabled(true);
}

}  // namespace
