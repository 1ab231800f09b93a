// The game scene built by its builder: the frame every match needs is there
// and counts down from its first frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/SettingsManager.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/AudioManager.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/GameSceneManager.h"
#include "game/GameScripts/Hoop.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TestScene.h"

namespace {

using pegfall::GameManager;
using pegfall::timereffect;

// Loads the game scene by its registered name, as opposed to building it directly, and checks that
// a match is ready to play. The first test covers registration and the clock's start, the second
// the parts, their references and the log, and the third where the ball count lands on screens of
// different shapes. Each works on its own TestEngine without MatchFixture. Where a test needs the
// platform or a screen size, it sets them before LoadSceneNow, so that the scene finds them when
// it is built.
TEST(GameScene, RegisteredUnderTheGameSceneNameWithTheMatchFrame) {
    testing_support::TestEngine test;
    pegfall::RegisterGameScene(test.engine.scenes);
    ASSERT_TRUE(test.engine.scenes.HasScene(game::SceneNames::Game));
    ASSERT_TRUE(test.engine.scenes.HasScene(game::SceneIndices::Game));
    test.engine.scenes.LoadSceneNow(game::SceneNames::Game);
    test.Frames(1);

    ASSERT_NE(GameManager::Instance(test.engine), nullptr);
    ASSERT_NE(timereffect::instance(test.engine), nullptr);
    EXPECT_NE(eng::Camera::Main(test.engine), nullptr);
    EXPECT_TRUE(timereffect::instance(test.engine)->timerIsRunning);
    EXPECT_EQ(timereffect::instance(test.engine)->timeText->text, "02:00");
    // Half a second takes 120 to about 119.5, and the label cuts the fraction: 119 s reads 01:59.
    test.Seconds(0.5f);
    EXPECT_EQ(timereffect::instance(test.engine)->timeText->text, "01:59");
}

// Components of type T in the scene, on active objects or not.
template <typename T>
int CountOf(const eng::Scene& scene) {
    int count = 0;
    // The cast also accepts classes derived from T, so a subclass counts as the part it extends.
    for (const eng::Component* component : scene.components())
        if (dynamic_cast<const T*>(component)) ++count;
    return count;
}

// Checks the whole scene at once: a missing or doubled part, an unset reference, a pop-up shown
// too soon, or a log line above Info each fails on its own.
TEST(GameScene, HoldsOneOfEachMatchPartWiredToEachOtherAndBuildsWithoutComplaint) {
    // Declared before the engine, so it is destroyed after it and also catches what the engine
    // logs while it is being set up.
    eng::ScopedLogCapture log;
    testing_support::TestEngine test;
    // The board and the multipliers draw through the platform, outside a
    // match from the ordinary source.
    pegfall::LocalPlatformDef platform;
    // Uses the test engine's own data folder, so the engine has to exist before the platform is
    // described.
    platform.dataFolder = test.dataFolder.path;
    pegfall::LocalPlatform::Install(test.engine, platform);
    pegfall::RegisterGameScene(test.engine.scenes);
    test.engine.scenes.LoadSceneNow(game::SceneNames::Game);
    // A second of play lets start-up work and the first frames add their log lines before these
    // are checked.
    test.Seconds(1.0f);
    const eng::Scene& scene = test.scene();

    // The counts are gathered in a table so that a failure names its part. A second copy fails as
    // well as a missing one, since the lookups by type expect a single object.
    const struct {
        const char* part;
        int count;
    } parts[] = {
        {"GameManager", CountOf<GameManager>(scene)},
        {"PegManager", CountOf<pegfall::PegManager>(scene)},
        {"CannonControllerMobile", CountOf<pegfall::CannonControllerMobile>(scene)},
        {"BucketManager", CountOf<pegfall::BucketManager>(scene)},
        {"Hoop", CountOf<pegfall::Hoop>(scene)},
        {"AudioManager", CountOf<pegfall::AudioManager>(scene)},
        {"LevelLayoutManager", CountOf<pegfall::LevelLayoutManager>(scene)},
        {"GameSceneManager", CountOf<pegfall::GameSceneManager>(scene)},
        {"timereffect", CountOf<timereffect>(scene)},
        {"ScoreScreen", CountOf<pegfall::ScoreScreen>(scene)},
        {"SettingsManager", CountOf<pegfall::SettingsManager>(scene)},
    };
    for (const auto& p : parts) EXPECT_EQ(p.count, 1) << p.part;
    // Buckets come in numbers that the layout decides, so it is enough that there are some.
    EXPECT_GT(CountOf<pegfall::Bucket>(scene), 0);

    // Every authored reference of the match object and the clock is set, and
    // both ends that they decide open the one summary of the scene.
    const GameManager& match = *GameManager::Instance(test.engine);
    const timereffect& clock = *timereffect::instance(test.engine);
    const pegfall::ScoreScreen* summary = scene.FindObjectOfType<pegfall::ScoreScreen>();
    // Wrapped references are tested through their bool conversion, plain pointers against nullptr.
    // The two ScoreManager rows ask for more: they must point at the very summary found in the
    // scene, not just at some object.
    const struct {
        const char* reference;
        bool set;
    } references[] = {
        {"GameManager.scoreText", bool(match.scoreText)},
        {"GameManager.ballCountText", bool(match.ballCountText)},
        {"GameManager.progressSlider", bool(match.progressSlider)},
        {"GameManager.progressText", bool(match.progressText)},
        {"GameManager.pegManager", bool(match.pegManager)},
        {"GameManager.GameManagerAudio", bool(match.GameManagerAudio)},
        {"GameManager.OutOfBalls", match.OutOfBalls != nullptr},
        {"GameManager.WinGame", match.WinGame != nullptr},
        {"GameManager.OutOfBallsOverlay", bool(match.OutOfBallsOverlay)},
        {"GameManager.GameCompletedOverlay", bool(match.GameCompletedOverlay)},
        {"GameManager.WinPanel", bool(match.WinPanel)},
        {"GameManager.ScoreManager", match.ScoreManager.Get() == summary},
        {"GameManager.ExtraBall", bool(match.ExtraBall)},
        {"timereffect.timeText", bool(clock.timeText)},
        {"timereffect.TimeoverImage", bool(clock.TimeoverImage)},
        {"timereffect.RemainingTime", bool(clock.RemainingTime)},
        {"timereffect.timeraudio", bool(clock.timeraudio)},
        {"timereffect.minuteaudio", clock.minuteaudio != nullptr},
        {"timereffect.thirtysecaudio", clock.thirtysecaudio != nullptr},
        {"timereffect.TimeOver", clock.TimeOver != nullptr},
        {"timereffect.minutehaptics", clock.minutehaptics != nullptr},
        {"timereffect.thirtyhaptics", clock.thirtyhaptics != nullptr},
        {"timereffect.timerhaptic", bool(clock.timerhaptic)},
        {"timereffect.ScoreManager", clock.ScoreManager.Get() == summary},
    };
    // Without a summary, an unset ScoreManager would equal it, null against null, and its row
    // would pass. Stopping here rules that out before the rows are read.
    ASSERT_NE(summary, nullptr);
    // EXPECT lets the loop go on, so one run lists all the unset references.
    for (const auto& r : references) EXPECT_TRUE(r.set) << r.reference;
    // The pop-ups and banners wait inactive for their moment.
    for (const eng::Component* element :
         {static_cast<const eng::Component*>(match.OutOfBallsOverlay.Get()),
          static_cast<const eng::Component*>(match.GameCompletedOverlay.Get()),
          static_cast<const eng::Component*>(match.ExtraBall.Get()),
          static_cast<const eng::Component*>(clock.TimeoverImage.Get()),
          static_cast<const eng::Component*>(clock.RemainingTime.Get())})
        if (element) {
            // Looks at the object's own flag; activeInHierarchy would also be false under an
            // inactive parent and hide an element that was left switched on. A null element is
            // skipped above, because its reference row has already failed.
            EXPECT_FALSE(element->gameObject().activeSelf()) << element->gameObject().name;
        }

    // Anything above Info fails, so a warning raised during the build or the first second counts
    // as a complaint.
    for (const eng::LogLine& line : log->lines)
        EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
}

TEST(GameScene, TheBallCountInThePlayFieldIsOnScreenAndNoControlCoversIt) {
    // Three portrait shapes: 9:16, the taller 9:20 and the wider 5:8. The camera's view and the
    // controls' layout may shift against each other between them.
    const eng::Vec2 screens[] = {{1080.0f, 1920.0f}, {720.0f, 1600.0f}, {1200.0f, 1920.0f}};
    for (const eng::Vec2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        testing_support::TestEngine test;
        // Set before the scene loads, so that the camera and the controls work with this size from
        // their first frame. The null backend gives a screen size without a window.
        test.engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(screen));
        pegfall::LocalPlatformDef platform;
        platform.dataFolder = test.dataFolder.path;
        pegfall::LocalPlatform::Install(test.engine, platform);
        pegfall::RegisterGameScene(test.engine.scenes);
        test.engine.scenes.LoadSceneNow(game::SceneNames::Game);
        test.Frames(2);

        // This label stands in the world and not in the UI, so its place on screen depends on the
        // camera.
        const eng::WorldText* balls = GameManager::Instance(test.engine)->ballCountText.Get();
        ASSERT_NE(balls, nullptr);
        // Projects the label's position to pixels, the unit of the screen size and of the pointer
        // test below.
        const eng::Vec3 at = eng::Camera::Main(test.engine)->WorldToScreenPoint(balls->transform().position());
        // The bounds are strict and apply to the label's position alone, not to the full extent of
        // its digits.
        EXPECT_GT(at.x, 0.0f);
        EXPECT_LT(at.x, screen.x);
        EXPECT_GT(at.y, 0.0f);
        EXPECT_LT(at.y, screen.y);
        // Asks the UI about the same pixel, as if a finger were there; a control over it would
        // hide the count.
        EXPECT_FALSE(eng::EventSystem::current(test.engine)->IsPointerOverUI({at.x, at.y}));
    }
}

}  // namespace
