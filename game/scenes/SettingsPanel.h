#pragma once
// The settings panel as a scene places it: its own overlay canvas with the
// music and effects sliders, the haptics button and a close button, run by a
// SettingsManager. Any scene may hold one (the start menu and the game do).
// The scene gets the manager (and the open button) at once; the panel's own
// objects are made the first time it is shown, so a scene whose panel is
// never opened (most matches) neither builds nor updates them.
//
//   SettingsManager& settings = AddSettingsPanel(scene);          // opened by the scene's own control
//   AddSettingsPanel(scene, {.openButton = true});                // with its own open button

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace pegfall {

class SettingsManager;

struct SettingsPanelDef {
    // The canvas's sorting order: above the scene's other screens.
    int sortingOrder = 50;
    // A small button at the top centre of the screen that opens the panel.
    bool openButton = false;
    // Where the open button goes: a scene's HUD, so that the scene's dimmed
    // overlays cover it as they cover the rest of the HUD. Without one it
    // gets a canvas of its own just under the panel's.
    eng::GameObject* openButtonParent = nullptr;
};

SettingsManager& AddSettingsPanel(eng::Scene& scene, const SettingsPanelDef& def = {});

}  // namespace pegfall
