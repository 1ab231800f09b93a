#include "game/GameScripts/LevelLayoutManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/GameManager.h"
#include "game/GameScripts/PegManager.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

LevelLayoutManager* LevelLayoutManager::Instance(const eng::Engine& engine) { return engine.instances.Get<LevelLayoutManager>(); }

void LevelLayoutManager::Awake() {
    // The first manager stays the instance; a later one still works on its own.
    if (!Instance(engine())) engine().instances.Set(this);
}

void LevelLayoutManager::Start() {
    if (loadRandomLayoutOnStart) LoadRandomLayout();
}

void LevelLayoutManager::LoadRandomLayout() {
    const int count = GetTotalLayoutCount();
    if (count == 0) {
        eng::Log::Error("No layout formas assigned to LevelLayoutManager!");
        return;
    }
    const float product = TournamentService::RandomValue() * static_cast<float>(count);
    // Truncation towards zero. The bounds only guard a binding that breaks
    // its promise of a value in [0, 1): a value of 1 or more takes the last
    // board, a negative or NaN one the first.
    const int index = product >= 0.0f ? (product < static_cast<float>(count) ? static_cast<int>(product) : count - 1) : 0;
    LoadLayout(index);
}

void LevelLayoutManager::LoadLayout(int index) {
    const int count = GetTotalLayoutCount();
    if (count == 0) {
        eng::Log::Error("No layout formas assigned to LevelLayoutManager!");
        return;
    }
    if (index < 0 || index >= count) {
        eng::Log::Error("Layout index {0} is out of range! Available layouts: 0-{1}", index, count - 1);
        return;
    }
    ClearCurrentLayout();
    const LayoutTemplate& layout = layoutTemplates[static_cast<size_t>(index)];
    if (layout.empty()) {
        eng::Log::Error("Layout forma at index {0} is null!", index);
        return;
    }

    eng::Transform* parent = layoutParent ? &layoutParent->transform : &transform();
    const eng::Vec3 position = layoutParent ? layoutParent->transform.position() : spawnPosition;
    eng::GameObject* board = scene().Instantiate(layout.build, position, {}, parent);
    board->name = eng::Format("Layout_{0}_{1}", index, layout.name);
    currentLayout = board;
    currentLayoutIndex = index;
    eng::Log::Info("Loaded layout: {0} (Index: {1})", board->name, index);
    // The match's record keeps the name of the board it was played on.
    if (TournamentService::Current()) TournamentService::ReportBoard(board->name);
    if (auto* pegs = scene().FindObjectOfType<PegManager>()) pegs->RefreshPegList();
    if (auto* match = scene().FindObjectOfType<GameManager>()) match->InitializeProgress();
}

void LevelLayoutManager::ClearCurrentLayout() {
    eng::GameObject* board = currentLayout.Get();
    if (!board) {
        // A board destroyed by other means leaves nothing placed.
        currentLayoutIndex = -1;
        return;
    }
    eng::Log::Info("Clearing current layout: {0}", board->name);
    // Destruction waits for the end of the frame; deactivating the board now
    // keeps its pegs out of the recount that follows a replacement.
    board->SetActive(false);
    scene().Destroy(board);
    currentLayout.Reset();
    currentLayoutIndex = -1;
}

void LevelLayoutManager::LoadNextLayout() {
    const int count = GetTotalLayoutCount();
    if (count == 0) {
        eng::Log::Error("No layout formas assigned!");
        return;
    }
    LoadLayout((GetCurrentLayoutIndex() + 1) % count);
}

void LevelLayoutManager::LoadPreviousLayout() {
    const int count = GetTotalLayoutCount();
    if (count == 0) {
        eng::Log::Error("No layout formas assigned!");
        return;
    }
    const int previous = GetCurrentLayoutIndex() - 1;
    LoadLayout(previous < 0 ? count - 1 : previous);
}

void LevelLayoutManager::ReloadCurrentLayout() {
    const int index = GetCurrentLayoutIndex();
    if (index < 0) LoadRandomLayout();
    else LoadLayout(index);
}

void LevelLayoutManager::OnValidate() {
    if (specificLayoutIndex >= 0) LoadLayout(specificLayoutIndex);
}

}  // namespace pegfall
