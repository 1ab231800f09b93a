#pragma once
// A real engine with the local platform over a records file in a fresh
// temporary folder, and the platform's scenes registered by their names.
// Each scene builder counts its builds; the game scene runs a component that
// draws from the shared stream at its scene start, as the board layout does.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/TournamentService.h"
#include "support/TempFolder.h"

namespace tournament_test {

constexpr float kFrame = 1.0f / 60.0f;

// Draws three values from the shared stream when the scene starts.
class StreamDrawer : public eng::Component {
public:
    std::vector<float> drawn;
    void Start() override {
        for (int i = 0; i < 3; ++i) drawn.push_back(pegfall::TournamentService::RandomValue());
    }
};

// Whether a captured line of this level begins with prefix.
inline bool HasLineStarting(const eng::CaptureSink& log, eng::LogLevel level, const std::string& prefix) {
    for (const eng::LogLine& line : log.lines)
        if (line.level == level && line.text.rfind(prefix, 0) == 0) return true;
    return false;
}

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {game::SceneNames::StartMenu, game::SceneNames::Game, game::SceneNames::Lobby,
                                 game::SceneNames::ProgressionRoom}) {
            const std::string sceneName = name;
            engine->scenes.Register(sceneName, Index(sceneName), [this, sceneName](eng::Scene& scene) {
                ++builds[sceneName];
                eng::GameObject* root = scene.CreateGameObject(sceneName + "Root");
                if (sceneName == game::SceneNames::Game) root->AddComponent<StreamDrawer>();
                if (sceneName == game::SceneNames::Lobby && lobbyBuilder) lobbyBuilder(scene);
            });
        }
        engine->scenes.LoadSceneNow(game::SceneNames::StartMenu);
        Install();
    }

    static int Index(const std::string& name) {
        if (name == game::SceneNames::StartMenu) return game::SceneIndices::StartMenu;
        if (name == game::SceneNames::Game) return game::SceneIndices::Game;
        if (name == game::SceneNames::Lobby) return game::SceneIndices::Lobby;
        return game::SceneIndices::ProgressionRoom;
    }

    pegfall::LocalPlatformDef Def() {
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        def.clock = [this] { return clockText; };
        def.newSeed = [this] { return nextSeed++; };
        return def;
    }
    pegfall::LocalPlatform& Install() { return Install(Def()); }
    pegfall::LocalPlatform& Install(pegfall::LocalPlatformDef def) {
        platform = &pegfall::LocalPlatform::Install(*engine, std::move(def));
        return *platform;
    }
    // A new engine over the same folder, as the next run of the game.
    // `between` runs after the old engine is gone and before the new one starts.
    void Restart(const std::function<void()>& between = {}) {
        platform = nullptr;
        engine.reset();
        if (between) between();
        engine = std::make_unique<eng::Engine>();
        builds.clear();
        SetUp();
    }

    std::string ActiveScene() const { return engine->activeScene() ? engine->activeScene()->name() : ""; }
    StreamDrawer* Drawer() const { return engine->activeScene()->FindObjectOfType<StreamDrawer>(); }
    void Frames(int count) { engine->RunFrames(count, kFrame); }
    std::filesystem::path RecordsFile() const { return folder.path / pegfall::MatchStore::defaultFileName; }

    testing_support::TempFolder folder;
    std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
    pegfall::LocalPlatform* platform = nullptr;
    std::map<std::string, int> builds;
    // Builds the lobby's content when set (the real lobby scene); else it is empty.
    std::function<void(eng::Scene&)> lobbyBuilder;
    std::string clockText = "2026-12-23 10:15:00";
    uint64_t nextSeed = 0x1000;
};

}  // namespace tournament_test
