/*
 * Runs seeded matches on the player's own machine and records their scores in a local store, with
 * made-up failures for testing. StartMatch sets the current match, seeds its random stream and
 * loads the game scene; the loaded scene starts the replay, and the first submitted score marks
 * its end. SubmitScore only queues: BeginFrame of a later frame carries the score out through
 * Deliver and runs the callbacks. A valid score the store cannot write joins a pending list,
 * mirrored in a JSON file, and is retried on a timer and at the next launch. Matches are shared
 * pointers, so queue, pending list and replay can refer to one after it has ended.
 */
#include "game/GameScripts/BoardSet.h"
#include "game/tournament/LocalPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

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

// Records in memory win over any folder, and a folder given in the definition wins over the
// resolved one, which is looked up only when none was given.
std::filesystem::path RecordsFile(const LocalPlatformDef& def) {
    if (def.recordsInMemory) return MatchStore::inMemory;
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
    // A continuation byte has the bit form 10xxxxxx. The letter é is 0xC3 0xA9: 0xC3 masked gives
    // 0xC0 and is counted, 0xA9 masked gives 0x80 and is not, so the count is 1.
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0u) != 0x80u) ++count;
    return count;
}

}  // namespace

LocalPlatform::LocalPlatform(eng::Engine& engine) : LocalPlatform(engine, LocalPlatformDef{}) {}

// The store's path is computed from def, not from the moved-from parameter. Members initialise in
// the order of their declaration, so the class has to declare def before store.
LocalPlatform::LocalPlatform(eng::Engine& engine, LocalPlatformDef definition)
    : engine(engine), def(std::move(definition)), store(RecordsFile(def)) {
    // Going through the setter gives the definition's faults the same range checks as values set
    // later, and seeds the failure stream before the first delivery.
    SetFaults(def.faults);
    LoadPlayer();
    // Scores a run before this one could not write: they are sent first.
    LoadPendingFile();
    // This has to follow the loading of the pending file, since it works on the list that fills.
    RetryPending();
    // The engine's callback lists may outlive this object. The weak token expires with it, and
    // each callback tests the token before touching the captured this.
    std::weak_ptr<int> token = alive;
    engine.scenes.onSceneLoaded.push_back([this, token](eng::Scene& scene) {
        if (!token.expired()) OnSceneLoaded(scene);
    });
    // A score submitted in the frame the game quits is carried out as it
    // quits, while everything it reports to still stands.
    engine.onQuit.push_back([this, token] {
        // Delivers the whole queue without the frame test of DeliverDue, because no later frame
        // will come for the newest submission.
        if (!token.expired()) DeliverQueued();
    });
    // Binding comes last, so whoever reaches the platform through the service finds the player and
    // pending scores loaded.
    TournamentService::Bind(this);
}

LocalPlatform::~LocalPlatform() {
    TournamentService::Unbind(this);
    if (!queue.empty())
        eng::Log::Warning("The local platform closed with {0} submissions not yet carried out", queue.size());
    // The closing message depends on whether the list reached its file. Records in memory have no
    // pending file, so their waiting scores count as lost.
    if (!pending.empty()) {
        if (pendingFileFailed || PendingFile().empty())
            eng::Log::Error("{0} scores could not be recorded and could not be kept for the next launch", pending.size());
        else
            eng::Log::Warning("{0} scores are not recorded yet; they are kept in {1} and sent at the next launch",
                              pending.size(), PendingFile().string());
    }
}

LocalPlatform& LocalPlatform::Install(eng::Engine& engine, LocalPlatformDef def) {
    return engine.SetService<LocalPlatform>(std::make_unique<LocalPlatform>(engine, std::move(def)));
}

std::string LocalPlatform::Now() const { return def.clock ? def.clock() : RecordTimeText(eng::DateTime::Now()); }

// Out-of-range values are replaced by zero, not rejected as a whole. Seeding again and clearing
// the count restart the failure pattern, so the same faults give the same run of failures.
void LocalPlatform::SetFaults(const SubmissionFaults& value) {
    faults = value;
    if (faults.failFirst < 0) {
        eng::Log::Warning("A count of {0} failing submissions was refused; none fail", faults.failFirst);
        faults.failFirst = 0;
    }
    // The test is written as a negated range so that NaN, which fails every comparison, is refused
    // too.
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
    // A stored player replaces the whole record, including the default name set just above; that
    // default stays only when nothing could be loaded.
    if (std::optional<StoredPlayer> stored = store.LoadPlayer()) {
        player = *stored;
        return;
    }
    // A first run (or unreadable records): the default player, written when possible.
    if (store.IsOpen()) SavePlayer();
}

void LocalPlatform::SavePlayer() { store.SavePlayer(player); }

PlayerRecord LocalPlatform::GetPlayer() { return {player.id, player.name}; }

// Nothing changes unless the whole name is accepted. The problem text is optional, and it is
// cleared on success so that an old message does not linger.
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
    // The bytes are read as unsigned: as a signed char, 0xC3 would be -61, fall below 0x20 and get
    // every accented name refused.
    for (unsigned char c : trimmed)
        if (c < 0x20u || c == 0x7Fu) return refuse("A name cannot hold control characters.");
    // The limit is in code points, not bytes, so 24 accented letters of two bytes each, 48 bytes
    // in all, still fit.
    if (CodePoints(trimmed) > static_cast<size_t>(maxPlayerNameLength))
        return refuse("A name has at most 24 characters.");
    player.name = trimmed;
    SavePlayer();
    // A running match whose id is still 0 takes the new name. One with an id keeps the name it
    // began with.
    if (current && current->id == 0) current->player = trimmed;
    if (problem) problem->clear();
    return true;
}

// The field is a reference into the player record, so one routine serves both volumes. A finite
// value is clamped, 1.5 becoming 1, while NaN and infinities leave field and revision alone. The
// revision lets listeners notice a change without comparing volumes.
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
    // The earlier match is dropped without a submission, and its recording with it, before any
    // state of the new one is set.
    if (current) {
        eng::Log::Info("Match {0} was left unsubmitted for a new match", MatchSeed::Format(current->seed.value_or(0)));
        EndMatch();
    }
    results = ResultsState{};
    // The counter lives outside the results state, so resetting that state does not set the
    // revision back. A screen that remembers the last revision it drew still sees a change.
    results.revision = ++resultsRevision;
    auto match = std::make_shared<MatchRecord>();
    match->seed = seed;
    match->started = Now();
    match->player = player.name;
    // A failed write is not fatal: the record is written with the submission.
    store.InsertMatch(*match);
    // The current match must be set before the game scene loads: OnSceneLoaded begins a replay
    // only when there is one, and RandomValue picks the match's stream by the same test.
    current = match;
    // The stream is the match's from here on, before the game scene is built.
    shared.Seed(seed);
    eng::Log::Info("Match {0} begins", MatchSeed::Format(seed));
    PlatformSceneManager::Ensure(engine).LoadGame();
}

// Dropping the pointer also returns RandomValue to the engine's stream. Queued and pending scores
// hold their own pointers to the record, so they are still carried out.
void LocalPlatform::EndMatch() {
    // A match left before its submission keeps no replay.
    recorder.Abandon(engine);
    current.reset();
}

// Without a running match the board is ignored. With an id of 0 the name stays in the record in
// memory, to be written along with the submission.
void LocalPlatform::ReportBoard(const std::string& boardName) {
    if (!current) return;
    current->board = boardName;
    if (current->id != 0) store.SetBoard(current->id, boardName);
}

// The match ends here without waiting for OnSceneLoaded, so draws made while the lobby is still
// loading already come from the engine's stream.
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
    // Every frame of a match passes here; only the frame of its first
    // submission has anything to do.
    if (recorder.Ending()) FinishReplay();
}

// Ends the recording and hands the replay on. The recorder may return nothing, and then the
// previous replay and its owner stay as they were.
void LocalPlatform::FinishReplay() {
    static const std::string none;
    const std::string& board = current ? current->board : none;
    std::optional<MatchReplay> finished = recorder.EndFrame(engine, board);
    if (!finished) return;
    lastReplay = std::move(finished);
    // The cached text belongs to the previous replay and must go whenever lastReplay changes.
    lastReplayText.reset();
    replayMatch = current;
    // A score that is already waiting was kept before its replay was finished, so the replay is
    // added to its entry and the file written again.
    if (PendingScore* waiting = FindPending(current)) {
        waiting->replay = LastReplayText();
        SavePendingFile();
    }
    // While a submission of this match is queued, Deliver writes the replay together with the
    // score. Only without one does it need a write of its own.
    if (!ReplayRidesWithSubmission()) StoreReplay();
    if (def.onReplay) def.onReplay(*lastReplay);
}

// The text is built on first use and then cached. The returned reference holds only until the
// replay is replaced or taken.
const std::string& LocalPlatform::LastReplayText() {
    static const std::string none;
    if (!lastReplay) return none;
    if (!lastReplayText) lastReplayText = lastReplay->ToText();
    return *lastReplayText;
}

std::optional<MatchReplay> LocalPlatform::TakeLastReplay() {
    std::optional<MatchReplay> taken = std::move(lastReplay);
    // Moving out of an optional leaves it engaged around a moved-from replay. Without the reset,
    // later tests of lastReplay would pass and that husk could be stored.
    lastReplay.reset();
    lastReplayText.reset();
    return taken;
}

bool LocalPlatform::ReplayRidesWithSubmission() const {
    return replayMatch && std::any_of(queue.begin(), queue.end(), [&](const Submission& s) {
               return s.match == replayMatch;
           });
}

// A replay is attached by match id, so a match with id 0 has to wait. Clearing replayMatch marks
// the replay as stored; after a failed write it stays set for a later attempt.
void LocalPlatform::StoreReplay() {
    if (!def.storeReplays || !replayMatch || !lastReplay || replayMatch->id == 0) return;
    if (store.SetReplay(replayMatch->id, LastReplayText())) replayMatch.reset();
}

std::vector<MatchRecord> LocalPlatform::History(int limit) {
    std::vector<MatchRecord> stored = store.RecentMatches(limit);
    // Pending scores show as pending, the ones the records do not hold yet first.
    std::vector<MatchRecord> shown;
    // Walks backwards so that the score added last comes first. The match is copied, because the
    // pending state is for display and must not reach the shared record.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        MatchRecord waiting = *it->match;
        waiting.state = SubmissionState::Pending;
        waiting.score = it->scoreText;
        // An id of 0 identifies no stored row, so such a match is never compared. A row that is
        // found is replaced in place and keeps its position in the list.
        auto held = std::find_if(stored.begin(), stored.end(),
                                 [&](const MatchRecord& r) { return waiting.id != 0 && r.id == waiting.id; });
        if (held != stored.end()) *held = waiting;
        else shown.push_back(waiting);
    }
    for (MatchRecord& record : stored) shown.push_back(std::move(record));
    // The limit is applied after merging: with a limit of 8, two unheld pending scores and eight
    // stored rows make ten, and the last two stored rows fall off. A negative limit cuts nothing
    // here.
    if (limit >= 0 && shown.size() > static_cast<size_t>(limit)) shown.resize(static_cast<size_t>(limit));
    return shown;
}

// ---- results ----------------------------------------------------------------

void LocalPlatform::DisplayResultsWithScore(int score) {
    // One screen that updates: once the player has closed it, a later call
    // (the game's retry) updates it without opening it again.
    if (!results.closedByPlayer) results.visible = true;
    results.score = score;
    ++results.displays;
    results.revision = ++resultsRevision;
    ResultsOverlay::Ensure(engine).Refresh();
}

// Only a visible screen counts as closed by the player. ReturnToLobby also calls this when no
// results are up, and that must not keep a later screen from opening.
void LocalPlatform::HideResults() {
    if (!results.visible) return;
    results.visible = false;
    results.closedByPlayer = true;
    results.revision = ++resultsRevision;
}

// Nothing is stopped here; the call only logs, naming the last match whose score was recorded.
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
    // The frame stamp is what DeliverDue compares to hold the callbacks back until a later frame.
    submission.frame = engine.time.frameCount;
    submission.scoreText = scoreText;
    submission.onSuccess = std::move(onSuccess);
    submission.onFailure = std::move(onFailure);
    // The match is captured now, so the score still goes to it if another match starts before
    // delivery.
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

// The retry goes before the queue: if it records a waiting score, the same score delivered right
// after is recognised as already recorded and not written twice.
void LocalPlatform::BeginFrame(eng::Engine& /*engine*/) {
    // Every frame passes here: the work is kept apart, so a frame with
    // nothing waiting costs a few comparisons.
    if (!pending.empty() && engine.time.unscaledTime - lastPendingRetry >= retryPendingSeconds) RetryPending();
    if (!queue.empty()) DeliverDue();
}

void LocalPlatform::DeliverQueued() {
    // The queue is emptied first, so a callback that submits again appends to a fresh vector and
    // not to the one being walked.
    std::vector<Submission> queued = std::move(queue);
    queue.clear();
    for (Submission& s : queued) Deliver(s);
}

void LocalPlatform::DeliverDue() {
    // Only submissions made before this frame; one made by a callback below
    // waits for the next frame, so no callback ever runs inside SubmitScore.
    std::vector<Submission> due;
    std::vector<Submission> later;
    // A score stamped 100 is due once the frame count reads 101; one stamped with the current
    // count moves to the later list.
    for (Submission& s : queue) (s.frame < engine.time.frameCount ? due : later).push_back(std::move(s));
    // The remainder is put back before any callback runs. Assigning it after the loop would wipe
    // out submissions the callbacks make.
    queue = std::move(later);
    for (Submission& s : due) Deliver(s);
}

// Gives the reason to refuse a score, or nothing to accept it. The whole text must parse: "12a"
// stops early and " 12" fails at the space, as from_chars skips no blanks.
std::optional<std::string> LocalPlatform::Refusal(const std::string& scoreText) {
    double value = 0.0;
    const char* first = scoreText.data();
    const char* last = first + scoreText.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (scoreText.empty() || error != std::errc() || end != last || !std::isfinite(value))
        return eng::Format("the score text '{0}' is not a number", scoreText);
    // The count already includes this submission. With failFirst at 2, numbers 1 and 2 fail and
    // number 3 passes on to the chance test.
    if (submissionsMade <= faults.failFirst)
        return eng::Format("the local platform fails the first {0} submissions (this is number {1})",
                           faults.failFirst, submissionsMade);
    if (faults.failChance > 0.0f && faultSource.NextFloat() < faults.failChance)
        return eng::Format("the local platform fails submissions with a chance of {0}", faults.failChance);
    return std::nullopt;
}

// Carries out one submission: record it, keep it as pending if the store fails, update the results
// state, then call back. The callbacks come last because they may submit again or start another
// match.
void LocalPlatform::Deliver(Submission& submission) {
    ++submissionsMade;
    MatchRecord& landed = *submission.match;
    if (landed.state == SubmissionState::Submitted && landed.score == submission.scoreText) {
        // Written already (by the background retry): the match keeps one submission.
        eng::Log::Info("The score {0} of match {1} is already recorded", submission.scoreText, landed.id);
        // closedByPlayer is left alone here, so a player who closed the screen is not shown it
        // again for a score that was already in.
        results.lastSubmissionSucceeded = true;
        results.waitingForRecords = false;
        results.lastFailure.clear();
        results.revision = ++resultsRevision;
        lastSubmitted = submission.match;
        if (submission.match == replayMatch) StoreReplay();
        if (current == submission.match) EndMatch();
        if (submission.onSuccess) submission.onSuccess();
        return;
    }
    SubmissionRecord record;
    record.scoreText = submission.scoreText;
    record.time = Now();
    std::optional<std::string> refusal = Refusal(submission.scoreText);
    record.succeeded = !refusal;
    // A refused attempt is written to the store as well, with its reason, and not just dropped.
    if (refusal) record.reason = *refusal;
    MatchRecord& match = *submission.match;
    // The match's finished replay is kept in the same write as its record.
    const bool withReplay = def.storeReplays && lastReplay && submission.match == replayMatch;
    const bool written = store.RecordSubmission(match, record, withReplay ? &LastReplayText() : nullptr);
    if (written && withReplay) replayMatch.reset();
    // Only a score that passed Refusal and then failed to be written waits. A refused one is not
    // kept, whether or not its attempt could be written.
    const bool waitsForRecords = !written && !refusal;
    if (waitsForRecords) {
        // The game is told of a failure although the score is kept, so it may retry; Deliver copes
        // if the background retry gets there first.
        refusal = "the match records cannot be written (" + store.LastError() + ")";
        KeepPending(submission.match, submission.scoreText);
    } else if (written && record.succeeded) {
        // A recorded score settles the match, so an entry left from an earlier failed write must
        // not be sent after it.
        DropPending(submission.match);
    }

    // A new kind of outcome is shown again, even to a player who closed the screen.
    if (results.lastSubmissionSucceeded != std::optional<bool>(!refusal) ||
        results.waitingForRecords != waitsForRecords)
        results.closedByPlayer = false;
    // Assigned only after the comparison above, which needs the previous outcome. A first outcome
    // compares against an empty optional and so counts as new.
    results.lastSubmissionSucceeded = !refusal;
    results.waitingForRecords = waitsForRecords;
    results.lastFailure = refusal.value_or("");
    results.revision = ++resultsRevision;
    if (refusal) {
        eng::Log::Info("The local platform refused the score {0}: {1}", submission.scoreText, *refusal);
        if (submission.onFailure) submission.onFailure(*refusal);
        else eng::Log::Warning("A failed submission had no failure callback");
        // The match stays current after a failure, so a retry goes to the same record and draws
        // still come from the match's stream.
        return;
    }
    eng::Log::Info("The local platform recorded the score {0} for match {1}", submission.scoreText, match.id);
    lastSubmitted = submission.match;
    // The match is over once its score is in: later draws are ordinary ones.
    if (current == submission.match) EndMatch();
    if (submission.onSuccess) submission.onSuccess();
    else eng::Log::Warning("A successful submission had no success callback");
}

// ---- pending scores -----------------------------------------------------------

LocalPlatform::PendingScore* LocalPlatform::FindPending(const std::shared_ptr<MatchRecord>& match) {
    // Entries are matched by pointer, since several unwritten matches may share the id 0. The
    // result points into the vector and is void once an entry is added or erased.
    if (!match) return nullptr;
    for (PendingScore& waiting : pending)
        if (waiting.match == match) return &waiting;
    return nullptr;
}

// Keeps one entry per match: a second failure replaces the score text. The revision rises only for
// a new entry, but the file is rewritten each time.
void LocalPlatform::KeepPending(const std::shared_ptr<MatchRecord>& match, const std::string& scoreText) {
    PendingScore* waiting = FindPending(match);
    if (!waiting) {
        pending.push_back({match, scoreText, {}});
        ++pendingRevision;
        waiting = &pending.back();
        eng::Log::Warning("The score {0} is kept until the match records can be written, and sent then", scoreText);
    }
    waiting->scoreText = scoreText;
    if (replayMatch == match && lastReplay) waiting->replay = LastReplayText();
    SavePendingFile();
}

void LocalPlatform::DropPending(const std::shared_ptr<MatchRecord>& match) {
    const auto before = pending.size();
    std::erase_if(pending, [&](const PendingScore& waiting) { return waiting.match == match; });
    // With nothing removed, the file and the revision are left untouched, which spares an ordinary
    // submission a disk write.
    if (pending.size() == before) return;
    ++pendingRevision;
    SavePendingFile();
}

void LocalPlatform::RetryPending() {
    // Stamped before the attempt, so a failed one also waits the full interval and an unwritable
    // store is not tried every frame.
    lastPendingRetry = engine.time.unscaledTime;
    if (pending.empty()) return;
    // The loop stops at the first failure, so the recorded entries form the front of the list and
    // a count is enough. If the third of three fails, the count is 2 and the first two are erased.
    size_t landedCount = 0;
    for (PendingScore& waiting : pending) {
        MatchRecord& match = *waiting.match;
        // Landed by a run that stopped before it could say so: not written twice.
        bool already = false;
        // The id alone is not proof, as it could name another match's row. Start time, seed, state
        // and score must agree as well before the write is skipped.
        if (match.id != 0) {
            if (std::optional<MatchRecord> held = store.FindMatch(match.id);
                held && held->started == match.started && held->seed == match.seed &&
                held->state == SubmissionState::Submitted && held->score == waiting.scoreText) {
                // Assigned through the shared record, so a queued submission of this match sees it
                // as submitted too.
                match = *held;
                already = true;
            }
        }
        if (!already) {
            // Refusal is not consulted, so the configured faults do not touch a retry.
            SubmissionRecord record;
            record.scoreText = waiting.scoreText;
            record.time = Now();
            record.succeeded = true;
            // Still not writable: every later one waits as well.
            if (!store.RecordSubmission(match, record)) break;
        }
        // Stored after the record, because the replay is attached by the match's id.
        if (!waiting.replay.empty()) store.SetReplay(match.id, waiting.replay);
        if (replayMatch == waiting.match) replayMatch.reset();
        eng::Log::Info("The score {0} of match {1} was recorded; it had waited for the match records",
                       waiting.scoreText, match.id);
        if (current == waiting.match) {
            // The summary is still open: its screen says so; its own retry then
            // finds the score recorded and ends the match.
            results.lastSubmissionSucceeded = true;
            results.waitingForRecords = false;
            results.lastFailure.clear();
            results.revision = ++resultsRevision;
        }
        ++landedCount;
    }
    if (landedCount == 0) return;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(landedCount));
    ++pendingRevision;
    SavePendingFile();
}

std::filesystem::path LocalPlatform::PendingFile() const {
    const std::filesystem::path& records = store.FilePath();
    // Records in memory have no folder: their pending scores end with them
    // (beside ":memory:" would be the working folder, where a scratch
    // session read, retried and removed whatever pending file it found).
    if (records.empty() || records == MatchStore::inMemory) return {};
    return records.parent_path() / pendingFileName;
}

namespace {

// Replaces `path` by `content`: a temporary file, flushed, then renamed over it.
std::string WriteReplacing(const std::filesystem::path& path, const std::string& content) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces it in one step. A run that stops midway leaves the old content in place.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    size_t done = 0;
    int failure = 0;
    while (done < content.size()) {
        // A write may take only part of the data, so each pass continues from the bytes already
        // done.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 need not set errno, and a failure of 0 would read as success, so EIO
            // takes its place.
            failure = errno ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename; otherwise a power cut could leave the final name on a
    // file whose content never reached the disk.
    if (!failure && ::fsync(fd) != 0) failure = errno;
    ::close(fd);
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        return std::strerror(failure);
    }
    return {};
}

// The most a pending-scores file may hold: many matches with their replays.
constexpr std::uintmax_t kMaxPendingFileBytes = 64u << 20;

}  // namespace

// Rewrites the file from the whole list, or removes it when the list is empty so that the next
// launch finds nothing to send. It must run after each change to the list.
void LocalPlatform::SavePendingFile() {
    const std::filesystem::path file = PendingFile();
    if (file.empty()) return;
    std::error_code error;
    if (pending.empty()) {
        std::filesystem::remove(file, error);
        pendingFileFailed = false;
        return;
    }
    nlohmann::json scores = nlohmann::json::array();
    for (const PendingScore& waiting : pending) {
        const MatchRecord& match = *waiting.match;
        // The keys have to match those LoadPendingFile looks up. The seed is written as formatted
        // text, or as null for a match without one.
        scores.push_back({{"id", match.id},
                          {"seed", match.seed ? nlohmann::json(MatchSeed::Format(*match.seed)) : nlohmann::json()},
                          {"board", match.board},
                          {"started", match.started},
                          {"player", match.player},
                          {"score", waiting.scoreText},
                          {"replay", waiting.replay}});
    }
    const nlohmann::json document = {{"version", 1}, {"scores", scores}};
    const std::string problem = WriteReplacing(file, document.dump(1));
    if (problem.empty()) {
        if (pendingFileFailed) eng::Log::Info("The pending scores are kept in {0} again", file.string());
        pendingFileFailed = false;
        return;
    }
    // The flag still holds the previous outcome here, so a run of failures warns once, and the
    // next success reports that the file works again.
    if (!pendingFileFailed)
        eng::Log::Warning("The pending scores cannot be kept in {0} ({1}); they are kept while the game runs",
                          file.string(), problem);
    pendingFileFailed = true;
}

void LocalPlatform::LoadPendingFile() {
    const std::filesystem::path file = PendingFile();
    if (file.empty()) return;
    std::error_code error;
    // This status call does not follow links, so a symbolic link counts as not regular and is left
    // alone.
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    if (error || status.type() == std::filesystem::file_type::not_found) return;
    // The unreadable file is renamed, not deleted, so its content can still be examined and the
    // next save does not write over it.
    auto setAside = [&](const std::string& why) {
        std::filesystem::path aside = file;
        aside += ".corrupt";
        std::error_code renameError;
        std::filesystem::rename(file, aside, renameError);
        eng::Log::Warning("The pending scores file {0} cannot be read ({1}); it was set aside as {2}", file.string(),
                          why, aside.string());
    };
    if (status.type() != std::filesystem::file_type::regular) {
        eng::Log::Warning("The pending scores file {0} is not a regular file; it is left alone", file.string());
        return;
    }
    // The size is checked before the file is read, because the whole of it goes into memory.
    if (std::filesystem::file_size(file, error) > kMaxPendingFileBytes || error) {
        setAside("it is larger than 64 MiB");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which the next test
    // catches.
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("scores") ||
        !document["scores"].is_array()) {
        setAside("it is not a pending scores file");
        return;
    }
    for (const nlohmann::json& entry : document["scores"]) {
        if (!entry.is_object()) continue;
        // A missing key or a value of another type reads as empty text, so one odd field does not
        // stop the load.
        auto text_of = [&](const char* key) {
            auto it = entry.find(key);
            return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        auto match = std::make_shared<MatchRecord>();
        if (auto it = entry.find("id"); it != entry.end() && it->is_number_integer()) match->id = it->get<int64_t>();
        if (std::optional<uint64_t> seed = MatchSeed::Parse(text_of("seed"))) match->seed = seed;
        match->board = text_of("board");
        match->started = text_of("started");
        match->player = text_of("player");
        const std::string score = text_of("score");
        // An entry needs a score to send and a start time, which RetryPending compares to
        // recognise a row that is already recorded. Without either it is skipped and the rest
        // still load.
        if (score.empty() || match->started.empty()) continue;
        pending.push_back({match, score, text_of("replay")});
    }
    if (!pending.empty())
        eng::Log::Info("{0} scores from an earlier run wait to be recorded", pending.size());
}

}  // namespace pegfall
