/*
 * Forwards the static calls to whichever binding a thread-local pointer holds. Require hands that
 * pointer to each forwarder, which skips its call when it is null. The pointer is not owned, so a
 * binding has to call Unbind before it is destroyed, on the thread where it called Bind.
 */
#include "game/tournament/TournamentService.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace pegfall {

namespace {
// The binding of the engine running on this thread: engines on several
// threads each have their own platform.
thread_local TournamentBinding* bound = nullptr;

// Logs the missing binding and tells the caller to skip the call.
TournamentBinding* Require(const char* operation) {
    if (!bound) eng::Log::Error("TournamentService.{0} was called with no platform bound", operation);
    return bound;
}

// Draws for RandomValue while nothing is bound, so callers still get a value
// in [0, 1).
eng::Random& Fallback() {
    // The fixed seed gives each thread the same sequence of fallback values.
    thread_local eng::Random source(0);
    return source;
}
}  // namespace

void TournamentService::Bind(TournamentBinding* binding) {
    // Binding the same object again is silent, and so is binding nullptr, which clears the
    // pointer.
    if (bound && binding && bound != binding)
        eng::Log::Warning("TournamentService: a platform binding replaces the one already bound");
    bound = binding;
}

void TournamentService::Unbind(TournamentBinding* binding) {
    // The comparison matters when B has replaced A: A's later Unbind must not cut off B.
    if (bound == binding) bound = nullptr;
}

TournamentBinding* TournamentService::Current() { return bound; }

void TournamentService::LaunchLobby() {
    if (auto* b = Require("LaunchLobby")) b->LaunchLobby();
}

float TournamentService::RandomValue() {
    if (auto* b = Require("RandomValue")) return b->RandomValue();
    return Fallback().Value();
}

int TournamentService::RangeFromValue(float value, int min, int max) { return eng::RangeFromValue(value, min, max); }

// Takes one draw per call, even for an empty range, so the number and order of calls decide what
// later calls get. A draw of 0.5 over [0, 5) gives 2.5, truncated to 2.
int TournamentService::RandomRange(int min, int max) { return RangeFromValue(RandomValue(), min, max); }

void TournamentService::SubmitScore(const std::string& scoreText, SuccessCallback onSuccess,
                                    FailureCallback onFailure) {
    if (auto* b = Require("SubmitScore")) b->SubmitScore(scoreText, std::move(onSuccess), std::move(onFailure));
}

PlayerRecord TournamentService::GetPlayer() {
    if (auto* b = Require("GetPlayer")) return b->GetPlayer();
    // With nothing bound the caller gets id 0 and an empty name.
    return {};
}

void TournamentService::EndReplay() {
    if (auto* b = Require("EndReplay")) b->EndReplay();
}

void TournamentService::DisplayResultsWithScore(int score) {
    if (auto* b = Require("DisplayResultsWithScore")) b->DisplayResultsWithScore(score);
}

void TournamentService::ReturnToLobby() {
    if (auto* b = Require("ReturnToLobby")) b->ReturnToLobby();
}

void TournamentService::SetPlatformMusicVolume(float volume) {
    if (auto* b = Require("SetPlatformMusicVolume")) b->SetPlatformMusicVolume(volume);
}

void TournamentService::SetPlatformSfxVolume(float volume) {
    if (auto* b = Require("SetPlatformSfxVolume")) b->SetPlatformSfxVolume(volume);
}

void TournamentService::ReportBoard(const std::string& boardName) {
    if (auto* b = Require("ReportBoard")) b->ReportBoard(boardName);
}

}  // namespace pegfall
