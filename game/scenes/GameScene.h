#pragma once
// The builder of the game scene (registered under game::SceneNames::Game at
// game::SceneIndices::Game). It makes the frame every match needs: the main
// camera, the event system, the HUD canvas, the match object with its labels,
// progress bar and pop-ups, and the clock with its label and banners. Each
// other part of the match (pegs, cannon, buckets, board, summary ...) adds
// itself with one function of its own, called from BuildGameScene, which gets
// the references below.

namespace eng {
class AudioSource;
class Camera;
class Canvas;
class GameObject;
class Scene;
class SceneManager;
}  // namespace eng

namespace pegfall {

class GameManager;
class timereffect;

// What the scene's frame holds, for the parts that add themselves to it.
struct GameSceneRefs {
    eng::Camera* camera = nullptr;
    // The HUD canvas (1080 x 1920 reference units, portrait).
    eng::Canvas* canvas = nullptr;
    // The canvas's full-screen root: HUD elements go here.
    eng::GameObject* hud = nullptr;
    // Above the HUD: pop-ups and panels that cover it (the summary too).
    eng::GameObject* overlays = nullptr;
    GameManager* gameManager = nullptr;
    timereffect* clock = nullptr;
    // The match's background music, looping from the scene's start.
    eng::AudioSource* music = nullptr;
};

// Half the play field's visible height in world units: the main camera's
// orthographic size. Its width follows the screen's aspect.
constexpr float kPlayFieldHalfHeight = 8.0f;

void BuildGameScene(eng::Scene& scene);
// Registers BuildGameScene under the game scene's name and build index.
void RegisterGameScene(eng::SceneManager& scenes);

}  // namespace pegfall
