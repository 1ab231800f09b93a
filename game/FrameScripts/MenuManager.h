#pragma once
// MenuManager: the start menu. It fixes the frame rate, runs the play button
// (the tutorial on the very first press, else a fade into the platform's
// lobby) and opens the store's rating page.
//
// The play button has two wirings. The scene binds it to PlayGame. The first
// press ever (a stored "TutolaunchCount" of 0) opens the tutorial and rewires
// the button to hidetuto then PressPlayButton until the scene goes away.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class CanvasGroup;
}  // namespace eng

namespace pegfall {

class TutorialManager;

class MenuManager : public eng::Component {
public:
    // The main menu's canvas; faded out before the lobby opens.
    eng::Ref<eng::CanvasGroup> MainMenuCanvas;
    // The scene's tutorial component.
    eng::Ref<TutorialManager> tutoo;
    // Its object is deactivated when the first-launch tutorial opens.
    eng::Ref<eng::Button> CloseButton;
    // The menu's play button; its click event is replaced at first launch.
    eng::Ref<eng::Button> PlayButton;
    // Run-time: the fade of the menu before the lobby opens.
    eng::TweenHandle menuFade;

    // The stored count of play presses that reached PlayGame.
    static constexpr const char* launchCountKey = "TutolaunchCount";
    static constexpr int targetFrameRate = 60;
    static constexpr float menuFadeDuration = 0.6f;

    // The authored binding of the play button.
    void PlayGame();
    // Fades the menu out over 0.6 s, then opens the platform's lobby.
    void PressPlayButton();
    void hidetuto();
    // Opens the store's rating page for this app.
    void RateApp();

    // The rating page's address: https://<store host>/appquery/AppRating.as?appId=<package id>,
    // both parts being settings of the build.
    static std::string RatingUrl();
    // The same for any host and package identifier (the identifier is
    // percent-encoded, so it can never break out of the query).
    static std::string RatingUrl(const std::string& host, const std::string& packageId);

    void Start() override;
};

}  // namespace pegfall
