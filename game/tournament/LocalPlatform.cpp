#include "game/GameScripts/BoardSet.h"
#include "game/tournament/LocalPlatform.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/DataFolder.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/MatchSeed.h"
#include "game/tournament/PlatformSceneManager.h"
#include "game/tournament/ResultsOverlay.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

namespace {

std::filesystem::path RecordsFile(const LocalPlatformDef& def) {
    std::filesystem::path folder = def.dataFolder;
    if (folder.empty()) {
        std::optional<std::filesystem::path> resolved = eng::DataFolder::Resolve();
        // No folder: the store reports it on every use, and matches still play.
        if (!resolved) return {};
        folder = *resolved;
    }
    return folder / def.databaseFileName;
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The number of code points in a UTF-8 text (continuation bytes not counted).
size_t CodePoints(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0u) != 0x80u) ++count;
    return count;
}

}  // namespace

LocalPlatform::LocalPlatform(eng::Engine& engine) : LocalPlatform(engine, LocalPlatformDef{}) {}

LocalPlatform::LocalPlatform(eng::Engine& engine, LocalPlatformDef definition)
    : engine(engine), def(std::move(definition)), store(RecordsFile(def)) {
    SetFaults(def.faults);
    LoadPlayer();
    std::weak_ptr<int> token = alive;
    engine.scenes.onSceneLoaded.push_back([this, token](eng::Scene& scene) {
        if (!token.expired()) OnSceneLoaded(scene);
    });
    TournamentService::Bind(this);
}

LocalPlatform::~LocalPlatform() {
    TournamentService::Unbind(this);
    if (!queue.empty())
        eng::Log::Warning("The local platform closed with {0} submissions not yet carried out", queue.size());
}

LocalPlatform& LocalPlatform::Install(eng::Engine& engine, LocalPlatformDef def) {
    return engine.SetService<LocalPlatform>(std::make_unique<LocalPlatform>(engine, std::move(def)));
}

std::string LocalPlatform::Now() const { return def.clock ? def.clock() : RecordTimeText(eng::DateTime::Now()); }

void LocalPlatform::SetFaults(const SubmissionFaults& value) {
    faults = value;
    if (faults.failFirst < 0) {
        eng::Log::Warning("A count of {0} failing submissions was refused; none fail", faults.failFirst);
        faults.failFirst = 0;
    }
    if (!(faults.failChance >= 0.0f && faults.failChance <= 1.0f)) {
        eng::Log::Warning("A submission failure chance of {0} was refused; it must lie in [0, 1]", faults.failChance);
        faults.failChance = 0.0f;
    }
    faultSource.Seed(faults.seed);
    submissionsMade = 0;
}

// ---- the player and the volumes -------------------------------------------

void LocalPlatform::LoadPlayer() {
    player.name = def.defaultPlayerName;
    if (std::optional<StoredPlayer> stored = store.LoadPlayer()) {
        player = *stored;
        return;
    }
    // A first run (or unreadable records): the default player, written when possible.
    if (store.IsOpen()) SavePlayer();
}

void LocalPlatform::SavePlayer() { store.SavePlayer(player); }

PlayerRecord LocalPlatform::GetPlayer() { return {player.id, player.name}; }

bool LocalPlatform::SetPlayerName(const std::string& name, std::string* problem) {
    auto refuse = [&](const char* why) {
        if (problem) *problem = why;
        return false;
    };
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && IsTrimmed(name[begin])) ++begin;
    while (end > begin && IsTrimmed(name[end - 1])) --end;
    const std::string trimmed = name.substr(begin, end - begin);
    if (trimmed.empty()) return refuse("Type a name for the player.");
    for (unsigned char c : trimmed)
        if (c < 0x20u || c == 0x7Fu) return refuse("A name cannot hold control characters.");
    if (CodePoints(trimmed) > static_cast<size_t>(maxPlayerNameLength))
        return refuse("A name has at most 24 characters.");
    player.name = trimmed;
    SavePlayer();
    if (current && current->id == 0) current->player = trimmed;
    if (problem) problem->clear();
    return true;
}

bool LocalPlatform::SetVolume(float& field, float volume, const char* which) {
    if (!std::isfinite(volume)) {
        eng::Log::Warning("A platform {0} volume of {1} was refused; volumes are linear, from 0 to 1", which, volume);
        return false;
    }
    field = std::clamp(volume, 0.0f, 1.0f);
    ++volumeRevision;
    SavePlayer();
    return true;
}

void LocalPlatform::SetPlatformMusicVolume(float volume) { SetVolume(player.musicVolume, volume, "music"); }

void LocalPlatform::SetPlatformSfxVolume(float volume) { SetVolume(player.sfxVolume, volume, "effects"); }

// ---- the random stream ------------------------------------------------------

float LocalPlatform::RandomValue() { return current ? shared.Value() : engine.random.Value(); }

// ---- scenes and matches -----------------------------------------------------

void LocalPlatform::LaunchLobby() { PlatformSceneManager::Ensure(engine).OpenLobby(); }

uint64_t LocalPlatform::StartMatch() {
    const uint64_t seed = def.newSeed ? def.newSeed() : MatchSeed::Fresh();
    StartMatch(seed);
    return seed;
}

void LocalPlatform::StartMatch(uint64_t seed) {
    // Every player of a match must play the same board: none starts on a set
    // with a board that did not load.
    if (const BoardSet& boards = GameBoards(); !boards.Usable()) {
        eng::Log::Error("Match {0} cannot start: the boards did not load ({1})", MatchSeed::Format(seed),
                        boards.Problem());
        return;
    }
    if (current) {
        eng::Log::Info("Match {0} was left unsubmitted for a new match", MatchSeed::Format(current->seed.value_or(0)));
        EndMatch();
    }
    results = ResultsState{};
    results.revision = ++resultsRevision;
    auto match = std::make_shared<MatchRecord>();
    match->seed = seed;
    match->started = Now();
    match->player = player.name;
    // A failed write is not fatal: the record is written with the submission.
    store.InsertMatch(*match);
    current = match;
    // The stream is the match's from here on, before the game scene is built.
    shared.Seed(seed);
    eng::Log::Info("Match {0} begins", MatchSeed::Format(seed));
    PlatformSceneManager::Ensure(engine).LoadGame();
}

void LocalPlatform::EndMatch() {
    // A match left before its submission keeps no replay.
    recorder.Abandon(engine);
    current.reset();
}

void LocalPlatform::ReportBoard(const std::string& boardName) {
    if (!current) return;
    current->board = boardName;
    if (current->id != 0) store.SetBoard(current->id, boardName);
}

void LocalPlatform::ReturnToLobby() {
    EndMatch();
    HideResults();
    PlatformSceneManager::Ensure(engine).OpenLobby();
}

void LocalPlatform::LeaveLobby() {
    EndMatch();
    PlatformSceneManager::Ensure(engine).LoadStartMenu();
}

void LocalPlatform::EnterProgressionRoom() {
    EndMatch();
    PlatformSceneManager::Ensure(engine).LoadProgressionRoom();
}

void LocalPlatform::OnSceneLoaded(eng::Scene& scene) {
    if (!current) return;
    // Any scene but the game's ends the match: its stream must not leak into
    // the lobby or the menus.
    if (scene.name() != game::SceneNames::Game) {
        EndMatch();
        return;
    }
    BeginReplay();
}

// ---- replays ------------------------------------------------------------------

void LocalPlatform::BeginReplay() {
    const uint64_t cosmetic = def.newCosmeticSeed ? def.newCosmeticSeed() : MatchSeed::Fresh();
    recorder.Begin(engine, current->seed.value_or(0), cosmetic, def.restoreClock);
}

void LocalPlatform::EndFrame(eng::Engine& /*engine*/) {
    if (!recorder.Recording()) return;
    // By reference: a copy of the board's name would be a heap allocation
    // every frame of the match.
    const std::string none;
    const std::string& board = current ? current->board : none;
    std::optional<MatchReplay> finished = recorder.EndFrame(engine, board);
    if (!finished) return;
    lastReplay = std::move(finished);
    replayMatch = current;
    StoreReplay();
    if (def.onReplay) def.onReplay(*lastReplay);
}

void LocalPlatform::StoreReplay() {
    if (!replayMatch || !lastReplay || replayMatch->id == 0) return;
    if (store.SetReplay(replayMatch->id, lastReplay->ToText())) replayMatch.reset();
}

std::vector<MatchRecord> LocalPlatform::History(int limit) { return store.RecentMatches(limit); }

// ---- results ----------------------------------------------------------------

void LocalPlatform::DisplayResultsWithScore(int score) {
    results.visible = true;
    results.score = score;
    ++results.displays;
    results.revision = ++resultsRevision;
    ResultsOverlay::Ensure(engine).Refresh();
}

void LocalPlatform::HideResults() {
    if (!results.visible) return;
    results.visible = false;
    results.revision = ++resultsRevision;
}

void LocalPlatform::EndReplay() {
    if (!lastSubmitted) {
        eng::Log::Warning("EndReplay was called before any score was recorded; there is no replay to end");
        return;
    }
    eng::Log::Info("The replay of match {0} ended", lastSubmitted->id);
}

// ---- submissions --------------------------------------------------------------

void LocalPlatform::SubmitScore(const std::string& scoreText, SuccessCallback onSuccess, FailureCallback onFailure) {
    Submission submission;
    submission.frame = engine.time.frameCount;
    submission.scoreText = scoreText;
    submission.onSuccess = std::move(onSuccess);
    submission.onFailure = std::move(onFailure);
    submission.match = current;
    // The match's replay ends with the frame of its first submission.
    if (current) recorder.MarkEnd();
    if (!submission.match) {
        // A score from a game scene the lobby did not start (a developer run):
        // kept as a record of its own, with no seed.
        submission.match = std::make_shared<MatchRecord>();
        submission.match->started = Now();
        submission.match->player = player.name;
    }
    queue.push_back(std::move(submission));
}

void LocalPlatform::BeginFrame(eng::Engine& /*engine*/) {
    if (queue.empty()) return;
    // Only submissions made before this frame; one made by a callback below
    // waits for the next frame, so no callback ever runs inside SubmitScore.
    std::vector<Submission> due;
    std::vector<Submission> later;
    for (Submission& s : queue) (s.frame < engine.time.frameCount ? due : later).push_back(std::move(s));
    queue = std::move(later);
    for (Submission& s : due) Deliver(s);
}

std::optional<std::string> LocalPlatform::Refusal(const std::string& scoreText) {
    double value = 0.0;
    const char* first = scoreText.data();
    const char* last = first + scoreText.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (scoreText.empty() || error != std::errc() || end != last || !std::isfinite(value))
        return eng::Format("the score text '{0}' is not a number", scoreText);
    if (submissionsMade <= faults.failFirst)
        return eng::Format("the local platform fails the first {0} submissions (this is number {1})",
                           faults.failFirst, submissionsMade);
    if (faults.failChance > 0.0f && faultSource.NextFloat() < faults.failChance)
        return eng::Format("the local platform fails submissions with a chance of {0}", faults.failChance);
    return std::nullopt;
}

void LocalPlatform::Deliver(Submission& submission) {
    ++submissionsMade;
    SubmissionRecord record;
    record.scoreText = submission.scoreText;
    record.time = Now();
    std::optional<std::string> refusal = Refusal(submission.scoreText);
    record.succeeded = !refusal;
    if (refusal) record.reason = *refusal;
    MatchRecord& match = *submission.match;
    const bool written = store.RecordSubmission(match, record);
    // A replay finished before its match's record could be written lands now.
    if (written && submission.match == replayMatch) StoreReplay();
    if (!written && !refusal) refusal = "the match records cannot be written (" + store.LastError() + ")";

    results.lastSubmissionSucceeded = !refusal;
    results.lastFailure = refusal.value_or("");
    results.revision = ++resultsRevision;
    if (refusal) {
        eng::Log::Info("The local platform refused the score {0}: {1}", submission.scoreText, *refusal);
        if (submission.onFailure) submission.onFailure(*refusal);
        else eng::Log::Warning("A failed submission had no failure callback");
        return;
    }
    eng::Log::Info("The local platform recorded the score {0} for match {1}", submission.scoreText, match.id);
    lastSubmitted = submission.match;
    // The match is over once its score is in: later draws are ordinary ones.
    if (current == submission.match) EndMatch();
    if (submission.onSuccess) submission.onSuccess();
    else eng::Log::Warning("A successful submission had no success callback");
}

}  // namespace pegfall
