#include "game/replay/MatchSession.h"

#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"

namespace pegfall {

MatchSession::MatchSession(MatchSessionDef def) : def_(def), engine_(std::make_unique<eng::Engine>()) {
    eng::Engine& engine = *engine_;
    // The services in the order the game's own loop creates them, so each
    // frame's steps run in the same order as in a played match.
    // Without a data folder the settings and records stay in memory: the
    // match touches no file.
    if (def_.dataFolder.empty()) eng::StoredSettings::InstallInMemory(engine);
    else eng::StoredSettings::Install(engine, def_.dataFolder);
    engine.Service<eng::Input>();
    engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(def_.screen));

    LocalPlatformDef platform;
    platform.recordsInMemory = def_.dataFolder.empty();
    // Records in memory are never read back: the replay is read from the platform.
    platform.storeReplays = !platform.recordsInMemory;
    platform.dataFolder = def_.dataFolder;
    platform.newSeed = [seed = def_.seed] { return seed; };
    platform.newCosmeticSeed = [seed = def_.cosmeticSeed] { return seed; };
    platform.restoreClock = def_.clock;
    platform.clock = [] { return std::string("2000-01-01 00:00:00"); };
    platform_ = &LocalPlatform::Install(engine, std::move(platform));
    RegisterScenes(engine.scenes);
}

const std::filesystem::path& MatchSession::DataFolder() const { return def_.dataFolder; }

MatchSession::~MatchSession() = default;

void MatchSession::Start(std::unique_ptr<eng::InputSource> source) {
    platform_->StartMatch(def_.seed);
    // The load is carried out at the end of this frame; the match's own
    // frames follow, with the source's input.
    engine_->Frame(0.0f);
    engine_->Service<eng::Input>().SetSource(std::move(source));
}

void MatchSession::Frame(float delta) { engine_->Frame(delta); }

eng::Scene* MatchSession::GameScene() const {
    eng::Scene* scene = engine_->activeScene();
    return scene && scene->name() == game::SceneNames::Game ? scene : nullptr;
}

}  // namespace pegfall
