#pragma once
// The more-games panel as the start menu holds it: its own overlay canvas
// with the three tiles, a slideshow of every promoted app with next and
// previous buttons, and the close control, run by a MoreGames component. The
// rows come from assets/promoted.json (BuiltInPromotedApps) unless given.

#include <vector>

#include "game/scenes/PromotedApps.h"

namespace eng {
class CanvasGroup;
class Scene;
}  // namespace eng

namespace pegfall {

class MoreGames;

// `mainMenu` is the menu's canvas group, faded out while the panel is open.
MoreGames& AddMoreGamesPanel(eng::Scene& scene, eng::CanvasGroup* mainMenu, const std::vector<PromotedApp>& apps,
                             int sortingOrder = 20);
MoreGames& AddMoreGamesPanel(eng::Scene& scene, eng::CanvasGroup* mainMenu);

}  // namespace pegfall
