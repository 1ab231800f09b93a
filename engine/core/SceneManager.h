#pragma once
// Scenes registered by name and build index, loaded by replacing the active
// scene. A load requested during a frame is carried out at the end of that
// frame, after deferred destruction, so the frame finishes in the scene it
// began in. Objects moved to the persistent scene survive every load.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {

class Engine;

// A background load: progress runs from 0 to 1 and isDone turns true once the
// new scene is active.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void Register(std::string name, int buildIndex, Builder builder);
    bool HasScene(const std::string& name) const;
    bool HasScene(int buildIndex) const;

    // Requests a load; false (with an error logged) for an unknown scene.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    // Loads over two frames: the operation reports 0.9 until activation, then
    // completes with the new scene active.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // Loads at once, outside the frame (start-up and tests).
    bool LoadSceneNow(const std::string& name);

    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    // Moves a root object into the persistent scene.
    void DontDestroyOnLoad(GameObject* root);
    // The scenes the frame steps, persistent first.
    template <typename F>
    void ForEachScene(F&& f) {
        f(*persistent_);
        if (active_) f(*active_);
    }

    // Called by the engine at the end of a frame.
    void ApplyPendingLoad() {
        if (pending_) LoadPending();
    }
    // Runs before a scene is replaced (stored settings save here).
    std::vector<std::function<void()>> onSceneChanging;
    // Runs after a new scene has been built.
    std::vector<std::function<void(Scene&)>> onSceneLoaded;

private:
    void LoadPending();
    struct Entry {
        std::string name;
        int buildIndex = -1;
        Builder builder;
    };
    const Entry* FindEntry(const std::string& name) const;
    const Entry* FindEntry(int buildIndex) const;
    void Activate(const Entry& entry);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    const Entry* pending_ = nullptr;
    std::shared_ptr<AsyncOperation> pendingOperation_;
    int pendingDelay_ = 0;
};

}  // namespace eng
