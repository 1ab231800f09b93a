/*
 * Keeps a single manager in the persistent scene, where it outlives scene changes, and loads the
 * game's scenes through it. It is either created there on demand or authored in a scene, in which
 * case it removes itself on waking if another exists, or else moves over when it starts.
 */
#include "game/tournament/PlatformSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/scenes/SceneNames.h"

namespace pegfall {

PlatformSceneManager* PlatformSceneManager::FindOther(eng::Engine& engine, const PlatformSceneManager* except) {
    PlatformSceneManager* found = nullptr;
    // The persistent scene first: an authored copy still in its own scene only
    // counts until it has moved.
    engine.scenes.ForEachScene([&](eng::Scene& scene) {
        // Copies already on their way out are skipped, so a caller is not handed a manager about
        // to vanish.
        for (PlatformSceneManager* m : scene.FindObjectsOfType<PlatformSceneManager>())
            if (!found && m != except && !m->duplicate && !m->IsMarkedForDestroy()) found = m;
    });
    return found;
}

PlatformSceneManager* PlatformSceneManager::Find(eng::Engine& engine) { return FindOther(engine, nullptr); }

PlatformSceneManager& PlatformSceneManager::Ensure(eng::Engine& engine) {
    if (PlatformSceneManager* found = Find(engine)) return *found;
    eng::GameObject* object = engine.scenes.persistentScene().CreateGameObject(objectName);
    return *object->AddComponent<PlatformSceneManager>();
}

void PlatformSceneManager::Awake() {
    if (!FindOther(engine(), this)) return;
    eng::Log::Info("A second platform scene manager was found; the first stays and this one is removed");
    // Set at once so that another copy waking later does not count this one; otherwise two copies
    // could each remove themselves. Start also checks it, so a duplicate is not moved.
    duplicate = true;
    scene().Destroy(&gameObject());
}

void PlatformSceneManager::Start() {
    // An authored copy moves to the persistent scene here rather than in Awake,
    // while its scene is not in the middle of waking its objects.
    if (duplicate || &scene() == &engine().scenes.persistentScene()) return;
    // The topmost ancestor is what moves, so everything under it goes to the persistent scene as
    // well.
    eng::GameObject* root = &gameObject();
    while (root->transform.parent()) root = root->transform.parent()->gameObject;
    engine().scenes.DontDestroyOnLoad(root);
}

bool PlatformSceneManager::LobbyOpening() const { return lobbyLoad && !lobbyLoad->isDone; }

bool PlatformSceneManager::OpenLobby() {
    // Checked before the active scene, which can still be the old one while the load runs. A
    // finished load does not block a later opening once the lobby has been left.
    if (LobbyOpening()) {
        eng::Log::Info("The lobby is already opening");
        return false;
    }
    const eng::Scene* active = engine().activeScene();
    if (active && active->name() == game::SceneNames::Lobby) {
        eng::Log::Info("The lobby is already open");
        return false;
    }
    lobbyLoad = engine().scenes.LoadSceneAsync(game::SceneNames::Lobby);
    return true;
}

void PlatformSceneManager::LoadGame() { engine().scenes.LoadScene(game::SceneNames::Game); }

void PlatformSceneManager::LoadStartMenu() { engine().scenes.LoadScene(game::SceneNames::StartMenu); }

void PlatformSceneManager::LoadProgressionRoom() { engine().scenes.LoadScene(game::SceneNames::ProgressionRoom); }

}  // namespace pegfall
