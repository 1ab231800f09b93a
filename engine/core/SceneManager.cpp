/*
 * Keeps a table of scene builders and, on request, replaces the active scene with a newly built
 * one. LoadScene and LoadSceneAsync only note the wanted entry in pending_; the swap happens once
 * ApplyPendingLoad reaches LoadPending and then Activate, while LoadSceneNow goes to Activate
 * directly. The persistent scene is made with the manager and takes no part in the exchange.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, "Persistent", -1)) {}

SceneManager::~SceneManager() {
    active_.reset();
    persistent_.reset();
}

void SceneManager::Register(std::string name, int buildIndex, Builder builder) {
    entries_.push_back({std::move(name), buildIndex, std::move(builder)});
}

// The first match in registration order wins, so a later entry with the same name is not reached
// by name.
const SceneManager::Entry* SceneManager::FindEntry(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const SceneManager::Entry* SceneManager::FindEntry(int buildIndex) const {
    for (const auto& e : entries_)
        if (e.buildIndex == buildIndex) return &e;
    return nullptr;
}

bool SceneManager::HasScene(const std::string& name) const { return FindEntry(name) != nullptr; }
bool SceneManager::HasScene(int buildIndex) const { return FindEntry(buildIndex) != nullptr; }

bool SceneManager::LoadScene(const std::string& name) {
    const Entry* entry = FindEntry(name);
    if (!entry) {
        Log::Error("Scene '{0}' couldn't be loaded because it has not been registered", name);
        return false;
    }
    // Points into entries_, so no Register may come between the request and the load: push_back
    // can move the entries. A later request replaces this one; a failed one leaves it standing.
    pending_ = entry;
    pendingDelay_ = 0;
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    const Entry* entry = FindEntry(buildIndex);
    if (!entry) {
        Log::Error("Scene with build index {0} couldn't be loaded because it has not been registered", buildIndex);
        return false;
    }
    pending_ = entry;
    pendingDelay_ = 0;
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!LoadScene(name)) {
        // A failed load reads as done with progress still 0, where a completed one has 1.
        operation->isDone = true;
        return operation;
    }
    pendingOperation_ = operation;
    // Set after LoadScene, which puts the delay back to 0. The first end-of-frame pass only counts
    // it down to 0; the next may activate.
    pendingDelay_ = 1;
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!LoadScene(buildIndex)) {
        operation->isDone = true;
        return operation;
    }
    pendingOperation_ = operation;
    pendingDelay_ = 1;
    return operation;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    const Entry* entry = FindEntry(name);
    if (!entry) {
        Log::Error("Scene '{0}' couldn't be loaded because it has not been registered", name);
        return false;
    }
    Activate(*entry);
    return true;
}

void SceneManager::DontDestroyOnLoad(GameObject* root) {
    if (!root || &root->scene() == persistent_.get()) return;
    root->scene().TransferTo(root, *persistent_);
}

void SceneManager::LoadPending() {
    if (pendingOperation_) {
        pendingOperation_->progress = 0.9f;
        if (pendingDelay_ > 0 || !pendingOperation_->allowSceneActivation) {
            if (pendingDelay_ > 0) --pendingDelay_;
            return;
        }
    }
    const Entry* entry = pending_;
    // Cleared before Activate, so a load requested by a builder or hook during the swap is kept
    // for the next pass.
    pending_ = nullptr;
    auto operation = std::move(pendingOperation_);
    Activate(*entry);
    if (operation) {
        operation->progress = 1.0f;
        operation->isDone = true;
    }
}

void SceneManager::Activate(const Entry& entry) {
    for (auto& hook : onSceneChanging) hook();
    // The old scene is torn down completely before the new one is built, so
    // class-level instances of the old scene read as absent during Awake.
    active_.reset();
    active_ = std::make_unique<Scene>(engine_, entry.name, entry.buildIndex);
    {
        ConstructionScope scope(*active_);
        if (entry.builder) entry.builder(*active_);
    }
    // The construction scope has closed by now, so the hooks run after the builder's components
    // had their awake pass.
    for (auto& hook : onSceneLoaded) hook(*active_);
}

}  // namespace eng
