#pragma once
// The local platform's results screen, shown over the game when the game calls
// DisplayResultsWithScore: the score, the state of its submission, and two
// ways on: back to the lobby (always there, so a player whose submissions keep
// failing can still leave the match) and a close button that uncovers the
// game's own summary. Repeated calls update this one screen, and once the
// player has closed it they do not open it again. Leaving for the lobby keeps
// a score that waits for the records pending: the platform sends it later.
//
// It lives in the persistent scene, created on first use, and redraws only
// when the platform's results change.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Engine;
class EventSystem;
class GameObject;
class Text;
}  // namespace eng

namespace pegfall {

class LocalPlatform;

class ResultsOverlay : public eng::Component {
public:
    static constexpr const char* objectName = "PlatformResults";
    // Above every game canvas.
    static constexpr int sortingOrder = 1000;

    // Authored references (Ensure builds them).
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::Text> statusText;
    // Hidden while the score waits for the records.
    eng::Ref<eng::GameObject> closeButton;

    // The results revision last drawn.
    int shownRevision = -1;

    // The overlay of this engine, built in the persistent scene when absent.
    static ResultsOverlay& Ensure(eng::Engine& engine);
    static ResultsOverlay* Find(eng::Engine& engine);

    // The two buttons.
    void BackToLobby();
    void Close();

    // Draws the platform's current results now.
    void Refresh();
    void Update() override;

private:
    LocalPlatform* Platform() const;

    // An event system of our own, only while shown over a scene that has none.
    eng::Ref<eng::EventSystem> ownEvents;
};

}  // namespace pegfall
