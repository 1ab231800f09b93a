#include "game/FrameScripts/MenuManager.h"

#include <climits>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/tournament/TournamentService.h"

// The build sets these (see game/CMakeLists.txt); the fallbacks keep a
// build without them working.
#ifndef PEGFALL_STORE_HOST
#define PEGFALL_STORE_HOST "store.example.com"
#endif
#ifndef PEGFALL_PACKAGE_ID
#define PEGFALL_PACKAGE_ID "org.pegfall.game"
#endif

namespace pegfall {

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string PercentEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[4] = {};
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    }
    return out;
}

}  // namespace

void MenuManager::Start() { engine().time.targetFrameRate = targetFrameRate; }

void MenuManager::PlayGame() {
    eng::StoredSettings& settings = eng::StoredSettings::Of(engine());
    const int launches = settings.GetInt(launchCountKey, 0);
    // A count at the top of the range (an edited file) stays there rather than overflowing.
    settings.SetInt(launchCountKey, launches < INT_MAX ? launches + 1 : launches);
    // Saved before the tutorial shows, so a kill now still counts the launch.
    settings.Save();
    if (launches != 0) {
        PressPlayButton();
        return;
    }
    if (tutoo) tutoo->showtutorial(tutoo->Tutorialcanvas.Get());
    if (CloseButton) CloseButton->gameObject().SetActive(false);
    if (!PlayButton) return;
    eng::Ref<MenuManager> self(this);
    PlayButton->onClick = eng::UiEvent<>{};
    PlayButton->onClick.AddListener([self] {
        if (self) self->hidetuto();
    });
    PlayButton->onClick.AddListener([self] {
        if (self) self->PressPlayButton();
    });
}

void MenuManager::PressPlayButton() {
    // With no menu to fade there is nothing to wait for.
    if (!MainMenuCanvas) {
        TournamentService::LaunchLobby();
        return;
    }
    // A second press restarts the fade rather than opening the lobby twice.
    menuFade.Kill();
    menuFade = eng::DoFade(engine().tweens, *MainMenuCanvas, 0.0f, menuFadeDuration).OnComplete([] {
        TournamentService::LaunchLobby();
    });
}

void MenuManager::hidetuto() {
    if (tutoo) tutoo->Hidetutorial(tutoo->Tutorialcanvas.Get());
}

void MenuManager::RateApp() { eng::OpenURL(engine(), RatingUrl()); }

std::string MenuManager::RatingUrl() { return RatingUrl(PEGFALL_STORE_HOST, PEGFALL_PACKAGE_ID); }

std::string MenuManager::RatingUrl(const std::string& host, const std::string& packageId) {
    return "https://" + host + "/appquery/AppRating.as?appId=" + PercentEncode(packageId);
}

}  // namespace pegfall
