#pragma once
// The game's only door to the tournament platform: static entry points that
// forward to the bound TournamentBinding.
//
//   TournamentService::LaunchLobby();
//   float v = TournamentService::RandomValue();       // [0, 1)
//   int i = TournamentService::RandomRange(0, 5);     // [0, 5), same stream
//   TournamentService::SubmitScore("770", [] { ... }, [](const std::string& why) { ... });
//
// A binding binds itself (LocalPlatform does when the engine creates it) and
// unbinds when it goes away. The binding is the calling thread's: engines on
// several threads each reach their own platform. With nothing bound every call logs an error and
// does the harmless thing: RandomValue draws from a fallback source, and a
// submission is dropped (no frame loop exists to deliver its callback).

#include <string>

#include "game/tournament/TournamentBinding.h"

namespace pegfall {

class TournamentService {
public:
    using SuccessCallback = TournamentBinding::SuccessCallback;
    using FailureCallback = TournamentBinding::FailureCallback;

    static void LaunchLobby();
    static float RandomValue();
    // min + truncation of RandomValue() × (max − min), the product taken in
    // float: an integer in [min, max) from the same stream as RandomValue.
    static int RandomRange(int min, int max);
    static void SubmitScore(const std::string& scoreText, SuccessCallback onSuccess, FailureCallback onFailure);
    static PlayerRecord GetPlayer();
    static void EndReplay();
    static void DisplayResultsWithScore(int score);
    static void ReturnToLobby();
    static void SetPlatformMusicVolume(float volume);
    static void SetPlatformSfxVolume(float volume);
    static void ReportBoard(const std::string& boardName);

    // The range step of RandomRange for a value already drawn. For widths up
    // to 2^24 the result lies in [min, max); wider ranges are clamped inside.
    // min == max gives min, and min > max gives (max, min].
    static int RangeFromValue(float value, int min, int max);

    // Makes `binding` the current one (it is not owned). Binding while another
    // is bound replaces it, with a warning.
    static void Bind(TournamentBinding* binding);
    // Unbinds `binding` if it is the current one; any other is left in place.
    static void Unbind(TournamentBinding* binding);
    static TournamentBinding* Current();
};

}  // namespace pegfall
