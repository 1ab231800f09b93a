/*
 * Plays one board in an engine made for the call: a scene builder puts the board on every layout
 * manager it finds, the scene is loaded and stepped at a fixed rate, and the pegs then present are
 * counted.
 */
#include "game/scenes/BoardTrial.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/GameScripts/Peg.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneNames.h"

namespace pegfall {

BoardTrialResult TryBoard(const BoardDefinition& board, int frames) {
    constexpr float kFrameTime = 1.0f / 60.0f;
    // The game's own lines would drown the caller's.
    eng::ScopedLogMute mute;
    BoardTrialResult result;
    auto engine = std::make_unique<eng::Engine>();
    engine->Service<eng::Renderer>();
    LayoutTemplate layout = BoardLayoutTemplate(std::make_shared<const BoardDefinition>(board));
    engine->scenes.Register(game::SceneNames::Game, game::SceneIndices::Game, [layout](eng::Scene& scene) {
        BuildGameScene(scene);
        for (LevelLayoutManager* manager : scene.FindObjectsOfType<LevelLayoutManager>()) {
            manager->layoutTemplates = {layout};
            // With the random pick off, index 0 names the single entry of the list set just above,
            // so the given board is the one chosen.
            manager->loadRandomLayoutOnStart = false;
            manager->specificLayoutIndex = 0;
            manager->OnValidate();
        }
    });
    engine->scenes.LoadSceneNow(game::SceneNames::Game);
    // At this step, 120 frames make two seconds of play.
    engine->RunFrames(frames, kFrameTime);
    result.frames = frames;
    // Without an active scene the count stays 0.
    if (eng::Scene* scene = engine->activeScene()) result.pegs = static_cast<int>(scene->FindObjectsOfType<Peg>().size());
    return result;
}

}  // namespace pegfall
