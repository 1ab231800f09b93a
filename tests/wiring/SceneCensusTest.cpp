// Every scene holds exactly its own components, wired to each other, and
// every sound of the menu and the match goes through the mixer (so the
// settings' sliders reach it): the start menu holds the menu, the tutorial,
// the more-games panel and the settings, with the platform's scene manager in
// the persistent scene; the game scene one of each match part; the lobby and
// the progression screens none of the match's.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/FrameScripts/MenuManager.h"
#include "game/FrameScripts/MoreGames.h"
#include "game/FrameScripts/ProgressionChart.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/SettingsManager.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/FrameScripts/TutorialScreen.h"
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
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/PlatformSceneManager.h"
#include "support/TempFolder.h"

namespace {

using namespace pegfall;

// How many of each kind the scene holds.
struct Census {
    // The parts of the front end. Everything starts at 0, and Count fills in the whole struct.
    int menu = 0, tutorial = 0, tutorialPages = 0, moreGames = 0, settings = 0;
    // The parts of a match, under plain names that differ from the classes they count: the
    // registry is PegManager, the walls GameSceneManager, the clock timereffect and the summary
    // ScoreScreen.
    int match = 0, registry = 0, cannon = 0, bucketManager = 0, buckets = 0, hoop = 0, sounds = 0, layout = 0,
        walls = 0, clock = 0, summary = 0;
    int lobby = 0, charts = 0;
};

// Counts active and inactive objects alike: panels wait inactive until opened.
Census Count(eng::Scene& scene) {
    // The argument is a null pointer that only carries the type to count; it is never followed.
    // The dynamic_cast also accepts classes derived from that type, so a subclass counts as its
    // base.
    auto n = [&scene]<typename T>(T*) {
        int count = 0;
        for (eng::Component* component : scene.components())
            if (dynamic_cast<T*>(component)) ++count;
        return count;
    };
    Census c;
    c.menu = n((MenuManager*)nullptr);
    c.tutorial = n((TutorialManager*)nullptr);
    c.tutorialPages = n((TutorialScreen*)nullptr);
    c.moreGames = n((MoreGames*)nullptr);
    c.settings = n((SettingsManager*)nullptr);
    c.match = n((GameManager*)nullptr);
    c.registry = n((PegManager*)nullptr);
    c.cannon = n((CannonControllerMobile*)nullptr);
    c.bucketManager = n((BucketManager*)nullptr);
    c.buckets = n((Bucket*)nullptr);
    c.hoop = n((Hoop*)nullptr);
    c.sounds = n((AudioManager*)nullptr);
    c.layout = n((LevelLayoutManager*)nullptr);
    c.walls = n((GameSceneManager*)nullptr);
    c.clock = n((timereffect*)nullptr);
    c.summary = n((ScoreScreen*)nullptr);
    c.lobby = n((LobbyScreen*)nullptr);
    c.charts = n((ProgressionChart*)nullptr);
    return c;
}

// Each test gets a fresh engine with the local platform on an empty temporary folder. The folder
// is declared before the engine, so it is removed only after the engine is gone.
class SceneCensus : public ::testing::Test {
protected:
    void SetUp() override {
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        platform = &pegfall::LocalPlatform::Install(engine, def);
        pegfall::RegisterScenes(engine.scenes);
    }
    eng::Scene& Load(const std::string& name) {
        // The game scene is entered by starting a match on the platform, the other scenes by their
        // name alone.
        if (name == game::SceneNames::Game) platform->StartMatch(0x2A);
        else engine.scenes.LoadScene(name);
        // The active scene is read only after these frames, so that the change of scene has
        // happened by then.
        engine.RunFrames(10, 1.0f / 60.0f);
        return *engine.activeScene();
    }
    // The names of the scene's sources that no mixer group carries.
    static std::vector<std::string> Unmixed(eng::Scene& scene) {
        // Names are gathered rather than counted, so a failed comparison with the empty list
        // prints which sources miss the mixer.
        std::vector<std::string> out;
        for (eng::Component* component : scene.components())
            if (auto* source = dynamic_cast<eng::AudioSource*>(component); source && !source->outputAudioMixerGroup)
                out.push_back(source->gameObject().name);
        return out;
    }

    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatform* platform = nullptr;
};

TEST_F(SceneCensus, TheStartMenuHoldsTheFrontEndAndNoMatchPart) {
    eng::Scene& menu = Load(game::SceneNames::StartMenu);
    const Census c = Count(menu);
    EXPECT_EQ(c.menu, 1);
    EXPECT_EQ(c.tutorial, 1);
    EXPECT_EQ(c.tutorialPages, 1);
    EXPECT_EQ(c.moreGames, 1);
    EXPECT_EQ(c.settings, 1);
    // No count can be negative, so a sum of 0 proves that each of them is 0.
    EXPECT_EQ(c.match + c.registry + c.cannon + c.bucketManager + c.hoop + c.clock + c.summary, 0);
    // Looked for separately, because the census counts only the scene it is given and this manager
    // lives in the persistent one.
    EXPECT_EQ(engine.scenes.persistentScene().FindObjectsOfType<PlatformSceneManager>().size(), 1u);
    // The menu's authored references.
    MenuManager& manager = *menu.FindObjectOfType<MenuManager>();
    // Compares the objects themselves: the menu must hold the tutorial of this very scene, the
    // single one counted above.
    EXPECT_EQ(manager.tutoo.Get(), menu.FindObjectOfType<TutorialManager>());
    // These three are only checked for being set, not for what they point to.
    EXPECT_TRUE(manager.MainMenuCanvas);
    EXPECT_TRUE(manager.PlayButton);
    EXPECT_TRUE(manager.CloseButton);
    EXPECT_EQ(Unmixed(menu), std::vector<std::string>{});
}

TEST_F(SceneCensus, TheGameSceneHoldsOneOfEachMatchPart) {
    eng::Scene& match = Load(game::SceneNames::Game);
    // Stops here if the match did not open, since the checks below follow pointers that need the
    // game scene.
    ASSERT_EQ(match.name(), game::SceneNames::Game);
    const Census c = Count(match);
    // Each count travels with a label, so a failure says which part is missing or doubled. The
    // settings are in the list because the game scene has a panel of its own.
    for (auto [name, count] : std::vector<std::pair<const char*, int>>{
             {"match", c.match}, {"registry", c.registry}, {"cannon", c.cannon}, {"bucket manager", c.bucketManager},
             {"hoop", c.hoop}, {"sounds", c.sounds}, {"board layout", c.layout}, {"walls", c.walls},
             {"clock", c.clock}, {"summary", c.summary}, {"settings", c.settings}})
        EXPECT_EQ(count, 1) << name;
    // The buckets are the one match part counted here that comes in a number, so they stay out of
    // the list of single parts.
    EXPECT_EQ(c.buckets, 5);
    EXPECT_EQ(c.menu + c.tutorial + c.moreGames + c.lobby + c.charts, 0);
    // The match and its clock must both lead to the same summary, the one in this scene.
    EXPECT_EQ(GameManager::Instance(engine)->ScoreManager.Get(), match.FindObjectOfType<ScoreScreen>());
    EXPECT_EQ(timereffect::instance(engine)->ScoreManager.Get(), match.FindObjectOfType<ScoreScreen>());
    EXPECT_EQ(Unmixed(match), std::vector<std::string>{});
}

TEST_F(SceneCensus, ThePlatformScreensHoldNoMatchOrMenuPart) {
    // The three scenes open one after another in the same engine, so the later ones are counted
    // after another scene has been left.
    for (const char* name : {game::SceneNames::Lobby, game::SceneNames::Progression,
                             game::SceneNames::ProgressionRoom}) {
        // Adds the scene's name to any failure inside the loop.
        SCOPED_TRACE(name);
        eng::Scene& scene = Load(name);
        // Had the load failed, the scene before it would still be active and would be counted
        // under the wrong name.
        ASSERT_EQ(scene.name(), name);
        const Census c = Count(scene);
        EXPECT_EQ(c.match + c.registry + c.cannon + c.bucketManager + c.hoop + c.clock + c.summary + c.menu +
                      c.tutorial + c.moreGames,
                  0);
        // The std::string makes this a comparison of the texts; two plain char pointers would
        // compare their addresses.
        EXPECT_EQ(c.lobby, name == std::string(game::SceneNames::Lobby) ? 1 : 0);
        // The lobby has no chart, the progression scene one, and the progression room two.
        EXPECT_EQ(c.charts, name == std::string(game::SceneNames::Lobby)         ? 0
                            : name == std::string(game::SceneNames::Progression) ? 1
                                                                                 : 2);
    }
}

}  // namespace
