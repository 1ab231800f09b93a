// The score summary's ways out in the real game scene of a local-platform
// match: the way on to the progression scene stays shut until the score has
// landed (leaving earlier would stop the retries), then opens the scene at
// build index 2 with the match in its chart.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/FrameScripts/ProgressionChart.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A tap on the named control of the running scene, or of the persistent one.
void Tap(eng::Engine& engine, const char* name) {
    eng::GameObject* object = engine.activeScene()->Find(name);
    if (!object) object = engine.scenes.persistentScene().Find(name);
    ASSERT_NE(object, nullptr) << name;
    const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
    eng::EventSystem::current(engine)->Feed({0, {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, true, true,
                                             false});
    engine.RunFrames(3, kFrame);
}

TEST(SummaryOnward, TheProgressButtonWaitsForTheScoreThenOpensTheProgressionScene) {
    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatformDef def;
    def.dataFolder = folder.path;
    // The first submission fails, so the summary opens without a score landed.
    def.faults.failFirst = 1;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, def);
    pegfall::RegisterScenes(engine.scenes);
    platform.StartMatch(0x2A);
    engine.RunFrames(30, kFrame);
    ASSERT_EQ(engine.activeScene()->name(), game::SceneNames::Game);

    auto* summary = engine.activeScene()->FindObjectOfType<pegfall::ScoreScreen>();
    ASSERT_NE(summary, nullptr);
    summary->ShowScore();
    engine.RunFrames(30, kFrame);
    // The failure opened the platform's results screen; closing it uncovers
    // the summary.
    Tap(engine, "Close");
    Tap(engine, "ProgressButton");
    EXPECT_EQ(engine.activeScene()->name(), game::SceneNames::Game) << "left before the score landed";

    // The retry lands the score; the reveal ends.
    engine.RunFrames(8 * 60, kFrame);
    ASSERT_EQ(platform.History().size(), 1u);
    EXPECT_EQ(platform.History()[0].state, pegfall::SubmissionState::Submitted);
    Tap(engine, "ProgressButton");
    engine.RunFrames(30, kFrame);
    ASSERT_EQ(engine.activeScene()->name(), game::SceneNames::Progression);
    EXPECT_EQ(engine.activeScene()->buildIndex(), game::SceneIndices::Progression);
    auto* chart = engine.activeScene()->FindObjectOfType<pegfall::ProgressionChart>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->figures.matchesPlayed, 1);
    EXPECT_FALSE(platform.InMatch());
}

}  // namespace
