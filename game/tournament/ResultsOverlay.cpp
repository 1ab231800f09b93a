#include "game/tournament/ResultsOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/text/Culture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Text.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/PlatformUi.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

namespace ui = platform_ui;

ResultsOverlay* ResultsOverlay::Find(eng::Engine& engine) {
    return engine.scenes.persistentScene().FindObjectOfType<ResultsOverlay>();
}

ResultsOverlay& ResultsOverlay::Ensure(eng::Engine& engine) {
    if (ResultsOverlay* found = Find(engine)) return *found;
    eng::Scene& scene = engine.scenes.persistentScene();
    eng::ConstructionScope construction(scene);
    eng::Canvas& canvas = ui::MakeCanvas(scene, objectName, sortingOrder);
    // The whole results box stays on screen on narrow phones too.
    canvas.scaleMode = eng::CanvasScaleMode::FitReference;
    eng::GameObject& root = canvas.gameObject();
    auto* overlay = root.AddComponent<ResultsOverlay>();

    eng::UiImage& dimmer = ui::Panel(scene, root, "Dimmer", ui::Bleed(), eng::Color(0, 0, 0, 0.7f));
    overlay->panel = &dimmer.gameObject();
    // Placed from the dimmer's centre (60 units above it): the dimmer reaches
    // far past the screen, so its top is nowhere near the screen's.
    ui::Box centred;
    centred.size = {940, 900};
    centred.position = {0, 60};
    eng::GameObject& box = ui::Panel(scene, dimmer.gameObject(), "Box", centred, ui::Palette::panel).gameObject();
    ui::Label(scene, box, "Title", ui::FromTop({0, 110}, {860, 90}), "Results", 64.0f).bold = true;
    ui::Label(scene, box, "ScoreCaption", ui::FromTop({0, 230}, {860, 60}), "Your score", 40.0f).color =
        ui::Palette::dim;
    overlay->scoreText = &ui::Label(scene, box, "Score", ui::FromTop({0, 350}, {860, 140}), "", 110.0f);
    overlay->scoreText->bold = true;
    overlay->statusText = &ui::Label(scene, box, "Status", ui::FromTop({0, 500}, {860, 140}), "", 36.0f);
    overlay->statusText->wrap = true;
    ui::MakeButton(scene, box, "BackToLobby", ui::FromTop({0, 680}, {760, 120}), "Back to the lobby",
                   [overlay] { overlay->BackToLobby(); });
    overlay->closeButton = &ui::MakeButton(scene, box, "Close", ui::FromTop({0, 820}, {760, 100}), "Close",
                                           [overlay] { overlay->Close(); }, ui::Palette::quietButton)
                                .gameObject();
    dimmer.gameObject().SetActive(false);
    return *overlay;
}

LocalPlatform* ResultsOverlay::Platform() const { return engine().FindService<LocalPlatform>(); }

void ResultsOverlay::BackToLobby() { TournamentService::ReturnToLobby(); }

void ResultsOverlay::Close() {
    if (LocalPlatform* platform = Platform()) platform->HideResults();
    Refresh();
}

void ResultsOverlay::Update() {
    const LocalPlatform* platform = Platform();
    if (platform && platform->Results().revision != shownRevision) Refresh();
}

void ResultsOverlay::Refresh() {
    const LocalPlatform* platform = Platform();
    if (!platform) return;
    const ResultsState& results = platform->Results();
    shownRevision = results.revision;
    if (panel) panel->SetActive(results.visible);
    if (scoreText) scoreText->SetText(eng::Culture::Current().FormatNumber(results.score, 0));
    if (statusText) {
        if (!results.lastSubmissionSucceeded) statusText->SetText("Sending your score...");
        else if (*results.lastSubmissionSucceeded) statusText->SetText("Your score is in.");
        // In the player's words; the detail is in the log.
        else if (results.waitingForRecords)
            statusText->SetText("Your score will be sent when the records can be written.");
        else statusText->SetText("Your score is not in yet. The game tries again.");
    }
    // A score waiting for the records stays pending whatever the player does;
    // the way on is the lobby, not back to a summary that cannot go on yet.
    if (closeButton && closeButton->activeSelf() == results.waitingForRecords)
        closeButton->SetActive(!results.waitingForRecords);
    // Pointers reach the buttons through the running scene's event system;
    // over a scene with none, the overlay brings its own while it shows.
    if (results.visible && !ownEvents && !eng::EventSystem::current(engine()))
        ownEvents = gameObject().AddComponent<eng::EventSystem>();
    if (!results.visible && ownEvents) {
        scene().Destroy(ownEvents.Get());
        ownEvents.Reset();
    }
}

}  // namespace pegfall
