#pragma once
// The local platform's lobby screen: the player's name (renamed through the
// key pad), a button that starts a match with a new seed, a key pad to play a
// given seed, the history of matches (date, seed, score, submission state;
// tap a row to play its seed again), the progression room and the way back
// to the start menu. It plays its own music and clicks at the platform's
// volumes. The logic lives in Lobby; this component binds the controls to it.
//
// Played online (the networked platform), "New match" asks the server to
// deal one, the line above the bottom buttons says whether the server is
// reached, and the results button switches the rows between the local
// history and the online results: the last pool's, then today's
// leaderboard, each score verified or marked pending.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/tournament/Lobby.h"

namespace eng {
class AudioSource;
class GameObject;
class Text;
}  // namespace eng

namespace pegfall {

class KeyPad;

class LobbyScreen : public eng::Component {
public:
    static constexpr int rowsShown = 8;

    // One history line on screen.
    struct RowView {
        eng::Ref<eng::GameObject> root;
        eng::Ref<eng::Text> date;
        eng::Ref<eng::Text> board;
        eng::Ref<eng::Text> seed;
        eng::Ref<eng::Text> score;
        eng::Ref<eng::Text> state;
    };

    // Authored references (the lobby scene's builder sets them).
    eng::Ref<eng::Text> playerText;
    eng::Ref<eng::Text> messageText;
    eng::Ref<eng::Text> recordsText;
    eng::Ref<eng::Text> pageText;
    eng::Ref<eng::Text> emptyText;
    eng::Ref<eng::Text> viewButtonText;
    std::vector<RowView> rows;
    eng::Ref<KeyPad> keyPad;
    eng::Ref<eng::AudioSource> music;
    eng::Ref<eng::AudioSource> clicks;

    // Run-time state.
    int page = 0;
    std::vector<LobbyRow> history;
    int appliedVolumeRevision = -1;
    // The platform's pending-scores revision the history was drawn at.
    int shownPendingRevision = -1;
    // The rows show the online results instead of the local history.
    bool showOnline = false;
    int appliedOnlineRevision = -1;

    void Start() override;
    void Update() override;

    // The controls.
    void NewMatch();
    void OpenSeedPad();
    void OpenNamePad();
    void PickRow(int index);
    void OlderPage();
    void NewerPage();
    void ProgressionRoom();
    void Back();
    // Switches the rows between the local history and the online results.
    void ToggleResults();

    // Reads the player and the history again and redraws.
    void Refresh();
    // A click at the platform's effects volume.
    void Click();

    Lobby* lobby() const { return model.get(); }
    int PageCount() const;

private:
    void ShowPage();
    void ShowMessage(const std::string& text);
    void ApplyVolumes();
    void ShowOnlineState();

    std::unique_ptr<Lobby> model;
    LocalPlatform* platform = nullptr;
};

}  // namespace pegfall
