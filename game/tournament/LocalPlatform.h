#pragma once
// The embedded local platform: the default TournamentBinding, in which the game
// runs on a machine with no tournament server.
//
//   pegfall::LocalPlatformDef def;
//   def.dataFolder = folder;                        // empty: the data folder
//   def.faults.failFirst = 2;                       // try the retry path
//   auto& platform = pegfall::LocalPlatform::Install(engine, def);
//   platform.StartMatch(0x2A);                      // lobby: play seed 2A
//
// It keeps the shared random stream (seeded from the match seed from the
// moment the game scene starts loading until the match's score is submitted
// or the match is left), the match records in SQLite (MatchStore), the
// player, the platform's volumes and the results screen's state. Scene loads
// go through the persistent PlatformSceneManager.
//
// Submissions are queued and carried out by the frame loop at step 1 of the
// next frame: the record is written, then exactly one of the two callbacks
// runs. A submission succeeds when its record is written; it fails with a
// reason when the score text is not a number, when the faults say so, or when
// the records cannot be written. The match itself stays in memory until its
// record is written, so the game's retry writes it, with its seed and start
// time, once the file is writable again.
//
// A score whose record cannot be written (a held lock, a full disk, a
// read-only folder, records of a newer schema) is never dropped: the platform
// keeps it pending with its match and replay, in memory and beside the records
// in "pending-scores.json" when that can be written, and writes it itself in
// the background (every retryPendingSeconds of real time) and at the next
// launch until it lands, even after the player has left the match. A match
// gets one successful submission: a retry for a score that has landed
// succeeds without writing another. The history lists pending scores too.
//
// Every match records its replay (ReplayRecorder) from the game scene's first
// frame to the end of the frame of its first submission; the replay is kept
// with the match's record once that record is written, in the same write as
// the submission when one waits. Its text is written once, when first read.
//
// It is an engine service: it lives as long as the engine, binds itself to
// TournamentService when created and unbinds when destroyed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "game/tournament/MatchStore.h"
#include "game/tournament/SubmissionFaults.h"
#include "game/tournament/TournamentBinding.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/ReplayRecorder.h"

namespace pegfall {

struct LocalPlatformDef {
    // Where the records file lives; empty means the data folder
    // (--data-dir, PEGFALL_DATA_DIR, the user's data folder).
    std::filesystem::path dataFolder;
    std::string databaseFileName = MatchStore::defaultFileName;
    // Keeps the records in memory only, for as long as the platform lives,
    // and uses no folder at all (a headless match that leaves nothing behind).
    bool recordsInMemory = false;
    SubmissionFaults faults;
    // The local date and time as "YYYY-MM-DD HH:MM:SS"; empty uses
    // eng::DateTime::Now() (which tests may replace with eng::ScopedNow).
    std::function<std::string()> clock;
    // Seeds for new matches; empty uses MatchSeed::Fresh.
    std::function<uint64_t()> newSeed;
    std::string defaultPlayerName = "Player";
    // Seeds of the engine's ordinary random source for each match's game
    // scene (recorded in its replay); empty uses MatchSeed::Fresh.
    std::function<uint64_t()> newCosmeticSeed;
    // A re-simulation: the clocks to restore when the game scene loads.
    std::optional<ReplayClock> restoreClock;
    // Called with each match's replay once it is finished.
    std::function<void(const MatchReplay&)> onReplay;
    // Keeps each finished match's replay text with its record. A scratch
    // session whose records die with it (simulate, verify) reads the replay
    // where the platform keeps it (LastReplay, or onReplay) and leaves the
    // text unwritten.
    bool storeReplays = true;
};

// What the platform's results screen shows.
struct ResultsState {
    bool visible = false;
    int score = 0;
    // How many times DisplayResultsWithScore was called since the match began.
    int displays = 0;
    // The outcome of the latest submission, for the screen's status line.
    std::optional<bool> lastSubmissionSucceeded;
    std::string lastFailure;
    // The latest failure was the records' (not the score's): the score is
    // pending and will be written when the records can be.
    bool waitingForRecords = false;
    // The player closed the screen: the game's later calls update it unseen.
    bool closedByPlayer = false;
    // Grows at every change, so a screen redraws only when something changed.
    int revision = 0;
};

class LocalPlatform : public eng::EngineService, public TournamentBinding {
public:
    static constexpr int maxPlayerNameLength = 24;
    static constexpr double retryPendingSeconds = 2.0;
    static constexpr const char* pendingFileName = "pending-scores.json";

    explicit LocalPlatform(eng::Engine& engine);
    LocalPlatform(eng::Engine& engine, LocalPlatformDef def);
    ~LocalPlatform() override;

    // Creates the platform as the engine's service (replacing one already
    // there) and binds it.
    static LocalPlatform& Install(eng::Engine& engine, LocalPlatformDef def = {});

    // TournamentBinding.
    void LaunchLobby() override;
    float RandomValue() override;
    void SubmitScore(const std::string& scoreText, SuccessCallback onSuccess, FailureCallback onFailure) override;
    PlayerRecord GetPlayer() override;
    void EndReplay() override;
    void DisplayResultsWithScore(int score) override;
    void ReturnToLobby() override;
    void SetPlatformMusicVolume(float volume) override;
    void SetPlatformSfxVolume(float volume) override;
    void ReportBoard(const std::string& boardName) override;

    // The lobby's side.
    // Begins a match with a fresh seed and returns the seed.
    uint64_t StartMatch();
    // Begins a match with the given seed: seeds the shared stream, writes the
    // match record and loads the game scene.
    void StartMatch(uint64_t seed);
    // Leaves the lobby for the start menu.
    void LeaveLobby();
    void EnterProgressionRoom();
    // Trims the name; false (with the reason in problem) for an empty name,
    // one longer than maxPlayerNameLength characters, or control characters.
    bool SetPlayerName(const std::string& name, std::string* problem = nullptr);
    // The newest matches first.
    std::vector<MatchRecord> History(int limit = 50);
    void HideResults();

    // Frame step 1: carries out the submissions made before this frame.
    void BeginFrame(eng::Engine& engine) override;
    // Frame step 8: finishes the replay of a match submitted in this frame.
    void EndFrame(eng::Engine& engine) override;

    bool InMatch() const { return current != nullptr; }
    // The current match, or nullptr outside a match.
    const MatchRecord* CurrentMatch() const { return current.get(); }
    int PendingSubmissions() const { return static_cast<int>(queue.size()); }
    // Scores kept until their records can be written.
    int PendingScores() const { return static_cast<int>(pending.size()); }
    // Grows whenever a score starts or stops waiting, so the lobby's history
    // is drawn again only then.
    int PendingRevision() const { return pendingRevision; }
    int SubmissionsMade() const { return submissionsMade; }
    const ResultsState& Results() const { return results; }
    float MusicVolume() const { return player.musicVolume; }
    float SfxVolume() const { return player.sfxVolume; }
    // Grows at every volume change, so the lobby applies them only then.
    int VolumeRevision() const { return volumeRevision; }
    const SubmissionFaults& Faults() const { return faults; }
    void SetFaults(const SubmissionFaults& value);
    MatchStore& Store() { return store; }
    // The replay of the last match that was submitted, once finished.
    const std::optional<MatchReplay>& LastReplay() const { return lastReplay; }
    // Its text (MatchReplay::ToText), written once on first use: a session
    // that never reads it never writes it. Empty before the first replay.
    const std::string& LastReplayText();
    // Hands the last replay over, leaving none: for a session that is done.
    std::optional<MatchReplay> TakeLastReplay();
    const ReplayRecorder& Recorder() const { return recorder; }

private:
    struct Submission {
        uint64_t frame = 0;
        std::string scoreText;
        SuccessCallback onSuccess;
        FailureCallback onFailure;
        std::shared_ptr<MatchRecord> match;
    };

    // A score kept until its record can be written.
    struct PendingScore {
        std::shared_ptr<MatchRecord> match;
        std::string scoreText;
        // The match's finished replay, written with it.
        std::string replay;
    };

    // Carries out the submissions made before this frame.
    void DeliverDue();
    // Every queued submission at once, made this frame or not (the game quits).
    void DeliverQueued();
    void Deliver(Submission& submission);
    void KeepPending(const std::shared_ptr<MatchRecord>& match, const std::string& scoreText);
    void DropPending(const std::shared_ptr<MatchRecord>& match);
    PendingScore* FindPending(const std::shared_ptr<MatchRecord>& match);
    // Tries to write every pending score.
    void RetryPending();
    std::filesystem::path PendingFile() const;
    void SavePendingFile();
    void LoadPendingFile();
    // Why a submission must fail before it is written, or nothing.
    std::optional<std::string> Refusal(const std::string& scoreText);
    void EndMatch();
    void OnSceneLoaded(eng::Scene& scene);
    void LoadPlayer();
    void SavePlayer();
    bool SetVolume(float& field, float volume, const char* which);
    std::string Now() const;
    void BeginReplay();
    // The frame of the match's first submission ends: its replay is done.
    void FinishReplay();
    // Writes the finished replay to its match's record once that has an id.
    void StoreReplay();
    // Whether a submission of the finished replay's match waits in the
    // queue: its record then carries the replay (one write, not two).
    bool ReplayRidesWithSubmission() const;

    eng::Engine& engine;
    LocalPlatformDef def;
    MatchStore store;
    eng::SharedRandom shared;
    SubmissionFaults faults;
    eng::Pcg32 faultSource;
    int submissionsMade = 0;
    std::shared_ptr<MatchRecord> current;
    // The last match whose score was recorded, for EndReplay.
    std::shared_ptr<MatchRecord> lastSubmitted;
    std::vector<Submission> queue;
    std::vector<PendingScore> pending;
    int pendingRevision = 0;
    // Real time of the last background retry.
    double lastPendingRetry = 0.0;
    // The pending file could not be written: logged once until it can.
    bool pendingFileFailed = false;
    StoredPlayer player;
    ResultsState results;
    int volumeRevision = 0;
    int resultsRevision = 0;
    ReplayRecorder recorder;
    std::optional<MatchReplay> lastReplay;
    // lastReplay's text, once asked for.
    std::optional<std::string> lastReplayText;
    // The match the finished replay belongs to, until it is written.
    std::shared_ptr<MatchRecord> replayMatch;
    // Expires with the platform, so the scene hook never calls into a dead one.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace pegfall
