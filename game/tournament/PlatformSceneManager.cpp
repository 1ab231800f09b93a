#include "game/tournament/PlatformSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/scenes/SceneNames.h"

namespace game {

eng::Ref<PlatformSceneManager>& PlatformSceneManager::Instance() {
    static eng::Ref<PlatformSceneManager> instance;
    return instance;
}

PlatformSceneManager* PlatformSceneManager::Find(const eng::Engine& engine) {
    PlatformSceneManager* found = Instance().Get();
    // Tests run engines one after another; an instance of another engine is not ours.
    if (found && &found->engine() == &engine && !found->IsMarkedForDestroy()) return found;
    return nullptr;
}

PlatformSceneManager& PlatformSceneManager::Ensure(eng::Engine& engine) {
    if (PlatformSceneManager* found = Find(engine)) return *found;
    eng::GameObject* object = engine.scenes.persistentScene().CreateGameObject(objectName);
    return *object->AddComponent<PlatformSceneManager>();
}

void PlatformSceneManager::Awake() {
    if (Find(engine()) && Instance().Get() != this) {
        eng::Log::Info("A second platform scene manager was found; the first stays and this one is removed");
        duplicate = true;
        scene().Destroy(&gameObject());
        return;
    }
    Instance() = this;
}

void PlatformSceneManager::Start() {
    // An authored copy moves to the persistent scene here rather than in Awake,
    // while its scene is not in the middle of waking its objects.
    if (duplicate || &scene() == &engine().scenes.persistentScene()) return;
    eng::GameObject* root = &gameObject();
    while (root->transform.parent()) root = root->transform.parent()->gameObject;
    engine().scenes.DontDestroyOnLoad(root);
}

void PlatformSceneManager::OnDestroy() {
    if (Instance().Get() == this) Instance().Reset();
}

bool PlatformSceneManager::LobbyOpening() const { return lobbyLoad && !lobbyLoad->isDone; }

bool PlatformSceneManager::OpenLobby() {
    if (LobbyOpening()) {
        eng::Log::Info("The lobby is already opening");
        return false;
    }
    const eng::Scene* active = engine().activeScene();
    if (active && active->name() == SceneNames::Lobby) {
        eng::Log::Info("The lobby is already open");
        return false;
    }
    lobbyLoad = engine().scenes.LoadSceneAsync(SceneNames::Lobby);
    return true;
}

void PlatformSceneManager::LoadGame() { engine().scenes.LoadScene(SceneNames::Game); }

void PlatformSceneManager::LoadStartMenu() { engine().scenes.LoadScene(SceneNames::StartMenu); }

void PlatformSceneManager::LoadProgressionRoom() { engine().scenes.LoadScene(SceneNames::ProgressionRoom); }

}  // namespace game
