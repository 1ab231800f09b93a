#pragma once
// The interface every tournament platform binding implements. The game never
// sees a binding: it calls the static entry points of TournamentService, which
// forward to the bound one. The embedded local platform (LocalPlatform) is the
// default; a networked binding can stand behind the same interface.

#include <cstdint>
#include <functional>
#include <string>

namespace pegfall {

// The current player as the platform knows them.
struct PlayerRecord {
    int64_t id = 0;
    std::string name;
};

class TournamentBinding {
public:
    using SuccessCallback = std::function<void()>;
    using FailureCallback = std::function<void(const std::string& reason)>;

    virtual ~TournamentBinding() = default;

    // Opens the platform's lobby.
    virtual void LaunchLobby() = 0;
    // A float in [0, 1): the match's shared stream during a match, the
    // engine's ordinary source otherwise.
    virtual float RandomValue() = 0;
    // Records a score for the current match. Exactly one of the callbacks
    // runs, on the main thread, on a later frame: never inside this call.
    virtual void SubmitScore(const std::string& scoreText, SuccessCallback onSuccess,
                             FailureCallback onFailure) = 0;
    virtual PlayerRecord GetPlayer() = 0;
    // Ends the platform's replay of the match (after a successful submission).
    virtual void EndReplay() = 0;
    // Shows the platform's results screen with the score; a repeated call
    // updates the one screen.
    virtual void DisplayResultsWithScore(int score) = 0;
    // Leaves the match for the platform's lobby.
    virtual void ReturnToLobby() = 0;
    // Linear volumes for the platform's own screens.
    virtual void SetPlatformMusicVolume(float volume) = 0;
    virtual void SetPlatformSfxVolume(float volume) = 0;
    // The name of the board drawn for the current match, kept in the match's
    // record. Bindings that have no use for it ignore it.
    virtual void ReportBoard(const std::string& /*boardName*/) {}
};

}  // namespace pegfall
