/*
 * Keeps two independent reasons for a pause, lost focus and open settings, and derives the rest
 * from them. The handlers change their own flag and call Apply, which brings the engine, the
 * overlay and the hint into line. Closing the settings therefore does not resume a match that
 * still waits for its tap.
 */
#include "game/GameScripts/MatchPause.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"

namespace pegfall {

bool MatchPause::InPlay() const {
    const timereffect* clock = timereffect::instance(engine());
    // The summary marks the match done once it has taken the score.
    if (clock && (clock->MatchEnded() || clock->isgamedone)) return false;
    const GameManager* match = GameManager::Instance(engine());
    // A scene without a match object counts as in play, as does one without a clock above.
    return !match || !match->EndDecided();
}

void MatchPause::OnApplicationFocus(bool focused) {
    if (focused) {
        // Back in the game: the board stays hidden until a tap.
        Apply();
        return;
    }
    if (pausedByFocusLoss || !InPlay()) return;
    pausedByFocusLoss = true;
    eng::Log::Info("Match paused: the game lost the input focus");
    Apply();
}

void MatchPause::TapToResume() {
    if (!pausedByFocusLoss || !engine().time.focused) return;
    pausedByFocusLoss = false;
    eng::Log::Info("Match resumed");
    Apply();
}

void MatchPause::SettingsOpened() {
    if (pausedBySettings || !InPlay()) return;
    pausedBySettings = true;
    Apply();
}

void MatchPause::SettingsClosed() {
    // InPlay is not asked here: a pause must be liftable even if the match no longer counts as in
    // play.
    if (!pausedBySettings) return;
    pausedBySettings = false;
    Apply();
}

void MatchPause::Apply() {
    const bool paused = IsPaused();
    engine().SetPaused(paused);
    if (overlay && overlay->activeSelf() != paused) overlay->SetActive(paused);
    if (hint) {
        const bool shown = pausedByFocusLoss;
        if (hint->gameObject().activeSelf() != shown) hint->gameObject().SetActive(shown);
    }
}

void MatchPause::OnDestroy() {
    // The next scene never inherits a pause.
    if (IsPaused()) engine().SetPaused(false);
}

}  // namespace pegfall
