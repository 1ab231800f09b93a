#pragma once
// The local platform's scene manager: one object in the persistent scene that
// survives every scene load and carries out the platform's scene flow. It
// opens the lobby, loads the game scene when a match begins, the start-menu
// scene when the lobby is left and the progression room on request, all by
// the scenes' registered names.
//
// Ensure() creates it only when none exists yet. A copy placed in an authored
// scene takes the part when none exists (and moves itself to the persistent
// scene), and otherwise destroys its own object, so there is always one.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"

namespace eng {
class Engine;
}

namespace pegfall {

class PlatformSceneManager : public eng::Component {
public:
    static constexpr const char* objectName = "PlatformSceneManager";

    // The one of this engine, creating it in the persistent scene when absent.
    static PlatformSceneManager& Ensure(eng::Engine& engine);
    // The one of this engine, or nullptr.
    static PlatformSceneManager* Find(eng::Engine& engine);

    // Begins loading the lobby in the background. False, with an info line,
    // when the lobby is already opening or already open.
    bool OpenLobby();
    // True from OpenLobby until the lobby scene is active.
    bool LobbyOpening() const;
    void LoadGame();
    void LoadStartMenu();
    void LoadProgressionRoom();

    void Awake() override;
    void Start() override;

private:
    // Another live manager of this engine than `except`, or nullptr.
    static PlatformSceneManager* FindOther(eng::Engine& engine, const PlatformSceneManager* except);

    std::shared_ptr<eng::AsyncOperation> lobbyLoad;
    bool duplicate = false;
};

}  // namespace pegfall
