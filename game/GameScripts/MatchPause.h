#pragma once
// MatchPause: decides when the match stands still. A loss of input focus
// pauses it until the player, back in the game, taps the "Paused" screen;
// opening the Settings panel pauses it until the panel is closed. While
// paused the engine's game time stands still (no clock, physics, tweens,
// movers or hoop) and the "Paused" screen hides the board, so a pause is no
// time to plan. A match that has ended is never paused.
//
// Focus changes and taps are inputs like any other, so a replay of a paused
// and resumed match plays it exactly as it was played; the frames spent
// paused give the match nothing.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace pegfall {

class MatchPause : public eng::Component {
public:
    // The "Paused" screen over the whole board, inactive while the match runs.
    eng::Ref<eng::GameObject> overlay;
    // "Tap to resume", shown while a loss of focus holds the pause.
    eng::Ref<eng::Text> hint;

    // Run-time state: the reasons the match stands still.
    bool pausedByFocusLoss = false;
    bool pausedBySettings = false;

    bool IsPaused() const { return pausedByFocusLoss || pausedBySettings; }
    // The tap on the "Paused" screen: resumes a pause from a loss of focus
    // once focus is back.
    void TapToResume();
    void SettingsOpened();
    void SettingsClosed();

    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    // Whether the match is still being played (not ended, no summary).
    bool InPlay() const;
    // Tells the engine and shows or hides the screen.
    void Apply();
};

}  // namespace pegfall
