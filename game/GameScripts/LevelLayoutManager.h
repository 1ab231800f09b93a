#pragma once
// The board of the match. The game scene holds a list of authored board
// templates; when the scene starts one of them is chosen with a single draw of
// the match's shared random stream (TournamentService::RandomValue), so every
// player of one match plays the same board, and it is placed in the scene.
// The peg registry and the match object then recount the pegs, since the
// board's pegs exist only from that moment.
//
// Next, previous and reload serve authored controls and the developer's
// board option (`pegfall play --layout N`); nothing in the match calls them.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace eng {
class Engine;
}  // namespace eng

namespace pegfall {

// One authored board: its name and the builder that fills a new board object
// with its pegs and pieces. An entry without a builder is empty (a board file
// that failed to load leaves one).
struct LayoutTemplate {
    std::string name;
    eng::Template build;

    bool empty() const { return !build; }
};

class LevelLayoutManager : public eng::Component {
public:
    // Authored settings.
    // The boards, indexed from 0; an entry may be empty.
    std::vector<LayoutTemplate> layoutTemplates;
    // Where a placed board hangs and is positioned (the object's transform);
    // when empty, the board hangs under this component's object and is
    // placed at spawnPosition.
    eng::Ref<eng::GameObject> layoutParent;
    // World position of the board when layoutParent is empty.
    eng::Vec3 spawnPosition{0.0f, 0.0f, 0.0f};
    bool loadRandomLayoutOnStart = true;
    // A board to show on demand (developer option); -1 = none.
    int specificLayoutIndex = -1;

    // Run-time state.
    // The board placed now; empty when none is.
    eng::Ref<eng::GameObject> currentLayout;
    // Its index in layoutTemplates; -1 exactly when no board is placed.
    int currentLayoutIndex = -1;

    // The live board manager, or nullptr when there is none.
    static LevelLayoutManager* Instance(const eng::Engine& engine);

    void Awake() override;
    void Start() override;

    // Chooses a board with one draw of the shared stream and places it.
    void LoadRandomLayout();
    // Places the board with this index, replacing the current one.
    void LoadLayout(int index);
    // Removes the current board.
    void ClearCurrentLayout();
    // Step to the neighbouring board, wrapping around.
    void LoadNextLayout();
    void LoadPreviousLayout();
    // Places the current board afresh, or a random one when none is placed.
    void ReloadCurrentLayout();

    // -1 also when the board was destroyed by other means (its parent went).
    int GetCurrentLayoutIndex() const { return currentLayout ? currentLayoutIndex : -1; }
    int GetTotalLayoutCount() const { return static_cast<int>(layoutTemplates.size()); }
    eng::GameObject* GetCurrentLayout() const { return currentLayout.Get(); }

    // To be called after a setting of this component was changed while the
    // game runs: with specificLayoutIndex at 0 or more, that board is placed.
    void OnValidate();

};

}  // namespace pegfall
