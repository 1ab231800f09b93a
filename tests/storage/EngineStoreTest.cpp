// The engine's store: found as a service, saved by itself at focus loss,
// scene change, quit and engine end, and kept in the chosen data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/StoredSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"

namespace {

using eng::StoredSettings;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// What a fresh process would find on the disk now.
int OnDisk(const std::filesystem::path& folder, const char* key) { return StoredSettings(folder).GetInt(key, -1); }

// Members are destroyed in reverse order, so the engine goes before the folder and its ending save
// still has a place to write. Keep folder above engine, and engine above settings, whose
// initialiser installs the store into the already built engine.
struct SceneEngine {
    TempFolder folder;
    eng::Engine engine;
    StoredSettings& settings;

    // The store is installed before the first scene loads. The numbers 0 and 1 are the scene
    // indices, and the background load below asks for "Game" by its 1. Starting in "Menu" gives
    // later tests a scene to leave.
    SceneEngine() : settings(StoredSettings::Install(engine, folder.path)) {
        engine.scenes.Register("Menu", 0, [](eng::Scene&) {});
        engine.scenes.Register("Game", 1, [](eng::Scene&) {});
        engine.scenes.LoadSceneNow("Menu");
        engine.Frame(1.0f / 60.0f);
    }
};

TEST(EngineStore, OfFindsTheInstalledStore) {
    SceneEngine t;
    // Addresses are compared, not contents: a second store opened on the same folder could hold
    // equal values and still be the wrong object.
    EXPECT_EQ(&StoredSettings::Of(t.engine), &t.settings);
    EXPECT_EQ(&t.engine.Service<StoredSettings>(), &t.settings);
    EXPECT_TRUE(t.settings.SavesAutomatically());
    EXPECT_EQ(t.settings.FilePath(), t.folder.path / StoredSettings::defaultFileName);
    // A store constructed directly is not tied to an engine and does not save by itself, which
    // lets OnDisk open a second one on the same folder just to look.
    EXPECT_FALSE(StoredSettings(t.folder.path).SavesAutomatically());
}

TEST(EngineStore, SavesWithoutBeingToldAtTheMomentsThatMatter) {
    struct Case {
        const char* moment;
        std::function<void(eng::Engine&)> happen;
    };
    const std::vector<Case> cases = {
        {"focus lost", [](eng::Engine& e) { e.SetFocus(false); e.Frame(1.0f / 60.0f); }},
        {"scene change", [](eng::Engine& e) { e.scenes.LoadScene("Game"); e.Frame(1.0f / 60.0f); }},
        {"background scene change", [](eng::Engine& e) {
             // The background load is started by index and needs frames to finish, so the engine
             // is run until the operation reports done, with 10 as the bound. If it never
             // finished, the disk check below would fail.
             auto operation = e.scenes.LoadSceneAsync(1);
             e.RunUntil([&] { return operation->isDone; }, 10, 1.0f / 60.0f);
         }},
        {"immediate scene change", [](eng::Engine& e) { e.scenes.LoadSceneNow("Game"); }},
        {"quit", [](eng::Engine& e) { e.Quit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        // Each case gets its own engine and folder, so a value saved by one moment cannot satisfy
        // the check of the next.
        SceneEngine t;
        t.settings.SetInt("BestScoreToday", 770);
        // Frames alone write nothing: saving is for the moments below.
        t.engine.RunFrames(3, 1.0f / 60.0f);
        // OnDisk gives -1 for a missing key, so -1 here means the value has not reached the file,
        // though the store in memory already holds 770.
        EXPECT_EQ(OnDisk(t.folder.path, "BestScoreToday"), -1);
        c.happen(t.engine);
        EXPECT_EQ(OnDisk(t.folder.path, "BestScoreToday"), 770);
        // A save that worked also clears the dirty mark.
        EXPECT_FALSE(t.settings.IsDirty());
    }
}

TEST(EngineStore, RegainingFocusWritesNothing) {
    SceneEngine t;
    // Focus is lost, and the frame run, before the value is set. Set any earlier, the value would
    // be written by the save at focus loss and the test would prove nothing about regaining it.
    t.engine.SetFocus(false);
    t.engine.Frame(1.0f / 60.0f);
    t.settings.SetInt("haptic", 0);
    t.engine.SetFocus(true);
    t.engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(OnDisk(t.folder.path, "haptic"), -1);
    EXPECT_TRUE(t.settings.IsDirty());
}

TEST(EngineStore, TheLastValuesAreSavedWhenTheEngineGoes) {
    TempFolder folder;
    {
        eng::Engine engine;
        // No frame, scene load or quit follows, so the end of the engine at the closing brace is
        // the only moment left that can save this value. The folder is declared outside the block
        // to outlive it.
        StoredSettings::Install(engine, folder.path).SetInt("TutolaunchCount", 3);
    }
    EXPECT_EQ(OnDisk(folder.path, "TutolaunchCount"), 3);
}

TEST(EngineStore, ValuesWrittenWhileTheOldSceneGoesAreSavedAtTheNextMoment) {
    // A component of the menu scene stores a value as it is destroyed, after
    // the scene-change save: the quit save still takes it.
    struct WritesOnDestroy : eng::Component {
        // The store is looked up through the engine while the scene is being torn down, so Of has
        // to keep working during a scene change.
        void OnDestroy() override { StoredSettings::Of(engine()).SetInt("written", 1); }
    };
    SceneEngine t;
    t.engine.scenes.Register("Writer", 2, [](eng::Scene& scene) { scene.CreateGameObject("w")->AddComponent<WritesOnDestroy>(); });
    t.engine.scenes.LoadSceneNow("Writer");
    t.engine.scenes.LoadSceneNow("Game");
    t.engine.Quit();
    EXPECT_EQ(OnDisk(t.folder.path, "written"), 1);
}

TEST(EngineStore, InstallingAnotherStoreSavesTheFirst) {
    TempFolder first;
    TempFolder second;
    eng::Engine engine;
    // The value is never saved by hand, so finding it in the first folder below shows that the
    // second Install wrote it out before replacing the store.
    StoredSettings::Install(engine, first.path).SetInt("a", 1);
    StoredSettings& replacement = StoredSettings::Install(engine, second.path);
    EXPECT_EQ(OnDisk(first.path, "a"), 1);
    EXPECT_EQ(&StoredSettings::Of(engine), &replacement);
    // The hooks save whichever store is installed, once each.
    replacement.SetInt("b", 2);
    engine.Quit();
    EXPECT_EQ(OnDisk(second.path, "b"), 2);
    // Install ran twice on this engine, yet one quit hook is registered. A hook added by each
    // Install would make this 2.
    EXPECT_EQ(engine.onQuit.size(), 1u);
}

TEST(EngineStore, WithoutAnInstallTheDataFolderFromTheEnvironmentIsUsed) {
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set(eng::DataFolder::environmentVariable, (folder.path / "from-env").string());
    {
        eng::Engine engine;
        // Nothing was installed, so this first call to Of has to set up the store itself, taking
        // its folder from the variable set above.
        StoredSettings& settings = StoredSettings::Of(engine);
        EXPECT_TRUE(settings.SavesAutomatically());
        EXPECT_EQ(settings.FilePath(), folder.path / "from-env" / StoredSettings::defaultFileName);
        settings.SetFloat("MusicVolume", 0.5f);
        engine.Quit();
    }
    // The engine is gone by now, so the value can only come from the file. 0.5 is exact in binary,
    // which makes the plain equality fair.
    EXPECT_EQ(StoredSettings(folder.path / "from-env").GetFloat("MusicVolume"), 0.5f);
}

TEST(EngineStore, WithNoDataFolderAtAllValuesStayInMemory) {
    ScopedEnvironment environment;
    // A null value unsets the variable. HOME has to go as well, because the user's data folder is
    // otherwise looked for below it when XDG_DATA_HOME is unset.
    environment.Set(eng::DataFolder::environmentVariable, nullptr);
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("HOME", nullptr);
    eng::ScopedLogCapture capture;
    eng::Log::SetStderrEnabled(false);
    {
        eng::Engine engine;
        StoredSettings& settings = StoredSettings::Of(engine);
        EXPECT_TRUE(settings.FilePath().empty());
        settings.SetInt("BestScoreAllTime", 5);
        EXPECT_EQ(settings.GetInt("BestScoreAllTime"), 5);
        // A failed save reports false and leaves the store dirty, while the value stays readable.
        EXPECT_FALSE(settings.Save());
        EXPECT_TRUE(settings.IsDirty());
    }
    eng::Log::SetStderrEnabled(true);
    EXPECT_TRUE(capture->Contains(
        "Stored settings have no data folder and cannot be saved; give one with --data-dir or PEGFALL_DATA_DIR", eng::LogLevel::Error));
}

TEST(EngineStore, TestEnginesKeepTheirSettingsApart) {
    testing_support::TestEngine a;
    testing_support::TestEngine b;
    a.settings().SetInt("k", 1);
    ASSERT_TRUE(a.settings().Save());
    // The paths are compared as well as the value: b could have loaded its settings before a
    // saved, and would then miss "k" even if both shared one file.
    EXPECT_NE(a.settings().FilePath(), b.settings().FilePath());
    EXPECT_EQ(b.settings().GetInt("k", -1), -1);
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's user data folder follows XDG_DATA_HOME.
        environment.Set("XDG_DATA_HOME", (root.path / "xdg").string());
        // Unset here so that a value from the shell running the tests cannot take precedence over
        // the user's folder.
        environment.Set(eng::DataFolder::environmentVariable, nullptr);
    }
    TempFolder root;
    ScopedEnvironment environment;
};

TEST_F(DataFolderTest, TheCommandLineThenTheEnvironmentThenTheUsersFolder) {
    const std::filesystem::path given = root.path / "given";
    const std::filesystem::path fromEnvironment = root.path / "env";
    const std::filesystem::path user = root.path / "xdg" / "Pegfall" / "Pegfall";

    // The sources are added from weakest to strongest and the weaker ones stay in place, so each
    // check shows one overriding another. Resolve returns an optional, and an empty one equals no
    // path, so a failure shows up here too.
    EXPECT_EQ(eng::DataFolder::Resolve(), user);
    environment.Set(eng::DataFolder::environmentVariable, "");
    EXPECT_EQ(eng::DataFolder::Resolve(), user) << "an empty variable counts as unset";
    environment.Set(eng::DataFolder::environmentVariable, fromEnvironment.string());
    EXPECT_EQ(eng::DataFolder::Resolve(), fromEnvironment);
    EXPECT_EQ(eng::DataFolder::Resolve(given.string()), given);
    // The test creates none of these folders, so their presence shows that Resolve makes the
    // folder it returns.
    for (const auto& folder : {given, fromEnvironment, user}) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

TEST_F(DataFolderTest, ARelativeFolderIsMadeAbsolute) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root.path);
    const std::optional<std::filesystem::path> folder = eng::DataFolder::Resolve("nested/data");
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // which could leave the test early and strand later tests in a deleted folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(root.path / "nested" / "data"));
    // Asks whether both name the same folder instead of comparing text, since a temporary folder
    // reached through a link can be spelled in two ways.
    EXPECT_TRUE(std::filesystem::equivalent(*folder, root.path / "nested" / "data"));
}

TEST_F(DataFolderTest, AFileInTheWayIsAClearError) {
    const std::filesystem::path blocked = root.path / "blocked";
    testing_support::WriteText(blocked, "a file");
    eng::ScopedLogCapture capture;
    eng::Log::SetStderrEnabled(false);
    EXPECT_FALSE(eng::DataFolder::Resolve(blocked.string()).has_value());
    // Here the file stands where a parent folder would have to be, so the folder cannot be created
    // either. Each of the two failures logs one line.
    EXPECT_FALSE(eng::DataFolder::Resolve((blocked / "below").string()).has_value());
    eng::Log::SetStderrEnabled(true);
    ASSERT_EQ(capture->lines.size(), 2u);
    EXPECT_EQ(capture->lines[0].level, eng::LogLevel::Error);
    EXPECT_EQ(capture->lines[0].text.rfind("Data folder " + blocked.string(), 0), 0u) << capture->lines[0].text;
    EXPECT_EQ(testing_support::ReadText(blocked), "a file");
}

}  // namespace

namespace {

TEST(EngineStore, AStoreInMemoryKeepsItsValuesAndWritesNoFileAtAnyMoment) {
    TempFolder folder;
    ScopedEnvironment environment;
    // Points the environment at the watched folder, so a store that wrongly fell back to saving
    // would leave a file where the emptiness check finds it.
    environment.Set(eng::DataFolder::environmentVariable, folder.path.string());
    eng::ScopedLogCapture log;
    {
        eng::Engine engine;
        StoredSettings& settings = StoredSettings::InstallInMemory(engine);
        EXPECT_TRUE(settings.InMemory());
        EXPECT_EQ(&StoredSettings::Of(engine), &settings);
        settings.SetInt("TutolaunchCount", 3);
        settings.SetString("LastSavedDate", "23/12/2026");
        // Every moment the engine's store saves at.
        engine.SetFocus(false);
        engine.Frame(0.0f);
        // Saving in memory counts as success, unlike a store that lacks a data folder, whose Save
        // returns false.
        EXPECT_TRUE(settings.Save());
        engine.Quit();
        EXPECT_EQ(settings.GetInt("TutolaunchCount", 0), 3);
        EXPECT_EQ(settings.GetString("LastSavedDate", ""), "23/12/2026");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    // The bare file name is relative, so this looks in the working directory, where a store with
    // an empty folder path would have written.
    EXPECT_FALSE(std::filesystem::exists(StoredSettings::defaultFileName));
    for (const eng::LogLine& line : log->lines) EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

}  // namespace
