// Score submission through the local platform: one callback per submission,
// on the main thread, on a later frame; the faults that exercise the retry
// path; and records that cannot be written, then can.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <thread>

#include "PlatformFixture.h"
#include "engine/core/Routine.h"

namespace {

using pegfall::MatchRecord;
using pegfall::SubmissionState;
using pegfall::TournamentService;
using tournament_test::PlatformFixture;

// What one submission's callbacks saw.
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::string reason;
    // Engine frame count at the latest callback, compared with the frame of the submission to
    // prove the delay.
    uint64_t frame = 0;
    std::thread::id thread;
};

class SubmissionTest : public PlatformFixture {
protected:
    // Submits the text with callbacks that write into a new Outcome, and returns that outcome
    // still empty; it fills in when a later frame runs the callback. The lambdas hold plain
    // pointers to the outcome and the engine, so both must outlive the pending submission.
    Outcome& Submit(const std::string& text) {
        outcomes.push_back(std::make_unique<Outcome>());
        Outcome* o = outcomes.back().get();
        eng::Engine* e = engine.get();
        TournamentService::SubmitScore(
            text,
            [o, e] {
                ++o->successes;
                o->frame = e->time.frameCount;
                o->thread = std::this_thread::get_id();
            },
            [o, e](const std::string& reason) {
                ++o->failures;
                o->reason = reason;
                o->frame = e->time.frameCount;
                o->thread = std::this_thread::get_id();
            });
        return *o;
    }
    // Each outcome has its own allocation, so the references Submit returned and the pointers in
    // its callbacks stay valid while the vector grows.
    std::vector<std::unique_ptr<Outcome>> outcomes;
};

TEST_F(SubmissionTest, ExactlyOneCallbackOnALaterFrameOnTheMainThread) {
    platform->StartMatch(0x2A);
    Frames(2);
    const uint64_t submitFrame = engine->time.frameCount;
    Outcome& o = Submit("770");
    // Never inside the call.
    EXPECT_EQ(o.successes + o.failures, 0);
    EXPECT_EQ(platform->PendingSubmissions(), 1);
    // Far more frames than the one needed, so that a second callback would have time to show up in
    // the counts.
    Frames(30);
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(o.failures, 0);
    EXPECT_EQ(o.frame, submitFrame + 1);
    EXPECT_EQ(o.thread, std::this_thread::get_id());
    EXPECT_EQ(platform->PendingSubmissions(), 0);

    // The record holds the seed, the score, the times and the state.
    std::vector<MatchRecord> history = platform->History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].seed, 0x2Au);
    // The score is kept as the submitted text, not as a number.
    EXPECT_EQ(history[0].score, "770");
    EXPECT_EQ(history[0].state, SubmissionState::Submitted);
    // This test never moves the fixture's clock text, so start and finish read the same.
    EXPECT_EQ(history[0].started, "2026-12-23 10:15:00");
    EXPECT_EQ(history[0].finished, "2026-12-23 10:15:00");
    EXPECT_EQ(history[0].player, "Player");
}

TEST_F(SubmissionTest, AScoreSubmittedInTheFrameTheGameQuitsIsRecordedAsItQuits) {
    platform->StartMatch(0x2A);
    Frames(2);
    Outcome& o = Submit("770");
    // No frame runs between the submission and Quit, so the pending score has to be settled inside
    // Quit itself.
    engine->Quit();
    EXPECT_EQ(o.successes, 1) << "its callback runs while the scene that asked still stands";
    EXPECT_EQ(platform->PendingSubmissions(), 0);

    // The history is read after a restart, so the score must have reached the stored records by
    // the time the game quit.
    Restart();
    std::vector<MatchRecord> history = platform->History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].score, "770");
    EXPECT_EQ(history[0].state, SubmissionState::Submitted);
}

TEST_F(SubmissionTest, ASubmissionMadeInsideACallbackWaitsForTheNextFrame) {
    platform->StartMatch(1);
    // The first submission fails and no later one does, so the outer call ends in the failure
    // callback and the one made there succeeds.
    platform->SetFaults({1, 0.0f, 1});
    int failures = 0;
    int successes = 0;
    uint64_t failFrame = 0;
    uint64_t successFrame = 0;
    // A named std::function, because the failure callback has to call the same lambda again.
    // Everything is captured by reference, which holds since the frames that run the callbacks
    // pass within this test.
    std::function<void()> submit = [&] {
        TournamentService::SubmitScore(
            "12",
            [&] {
                ++successes;
                successFrame = engine->time.frameCount;
            },
            [&](const std::string&) {
                ++failures;
                failFrame = engine->time.frameCount;
                // Resubmitting at once from the failure callback.
                submit();
                // Still inside the failure callback: the nested submission must not have been
                // answered yet.
                EXPECT_EQ(successes, 0);
            });
    };
    submit();
    Frames(5);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 1);
    // If the queue also served entries added while it was being worked through, both frames would
    // be equal.
    EXPECT_EQ(successFrame, failFrame + 1);
}

TEST_F(SubmissionTest, TheFirstKSubmissionsFailWithAReasonThenTheRetryLands) {
    // The values are failFirst, failChance and seed. With a chance of 0 only the count causes
    // failures, so attempts 1 and 2 fail and attempt 3 lands.
    platform->SetFaults({2, 0.0f, 1});
    platform->StartMatch(0xBEEF);
    Frames(2);
    std::vector<Outcome*> seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
        seen.push_back(&Submit("770"));
        // One frame per attempt settles it before the next is made, as a retry would, instead of
        // queueing three at once.
        Frames(1);
    }
    EXPECT_EQ(seen[0]->failures, 1);
    EXPECT_EQ(seen[0]->reason, "the local platform fails the first 2 submissions (this is number 1)");
    EXPECT_EQ(seen[1]->failures, 1);
    EXPECT_EQ(seen[1]->reason, "the local platform fails the first 2 submissions (this is number 2)");
    EXPECT_EQ(seen[2]->successes, 1);
    EXPECT_EQ(seen[2]->failures, 0);

    // Every attempt is kept, in order, under the one match.
    const MatchRecord match = platform->History().at(0);
    // One success settles the match as Submitted, although two of its three attempts failed.
    EXPECT_EQ(match.state, SubmissionState::Submitted);
    const auto attempts = platform->Store().Submissions(match.id);
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_FALSE(attempts[0].succeeded);
    // The stored reason is the same text the failure callback received.
    EXPECT_EQ(attempts[0].reason, seen[0]->reason);
    EXPECT_FALSE(attempts[1].succeeded);
    EXPECT_TRUE(attempts[2].succeeded);
    for (const auto& a : attempts) EXPECT_EQ(a.scoreText, "770");
}

TEST_F(SubmissionTest, AFailedMatchReadsAsFailedUntilARetrySucceeds) {
    platform->SetFaults({1, 0.0f, 1});
    platform->StartMatch(3);
    Submit("40");
    Frames(1);
    EXPECT_EQ(platform->History().at(0).state, SubmissionState::Failed);
    // The failed text is not taken as the match's score; that stays empty until an attempt
    // succeeds.
    EXPECT_EQ(platform->History().at(0).score, "");
    Submit("40");
    Frames(1);
    EXPECT_EQ(platform->History().at(0).state, SubmissionState::Submitted);
    EXPECT_EQ(platform->History().at(0).score, "40");
}

TEST_F(SubmissionTest, TheFailureChanceIsReproducibleForItsSeed) {
    // Sets the faults anew, makes 40 submissions one frame apart and writes one letter for each,
    // 's' or 'f'. No match has been started, so submissions must also be answered outside a match.
    auto pattern = [&](float chance, uint64_t seed) {
        platform->SetFaults({0, chance, seed});
        std::string marks;
        for (int i = 0; i < 40; ++i) {
            Outcome& o = Submit("5");
            Frames(1);
            marks += o.successes ? 's' : 'f';
        }
        return marks;
    };
    // The ends of the range are exact: 0 never fails and 1 fails every time, whatever the seed.
    EXPECT_EQ(pattern(0.0f, 3), std::string(40, 's'));
    EXPECT_EQ(pattern(1.0f, 3), std::string(40, 'f'));
    const std::string half = pattern(0.5f, 11);
    // Setting the same seed must start the random sequence over. If it ran on from the 40 draws
    // before, the two patterns would differ.
    EXPECT_EQ(pattern(0.5f, 11), half);
    // A pattern of one letter alone would pass the comparison above without showing that the
    // chance does anything.
    EXPECT_NE(half.find('s'), std::string::npos);
    EXPECT_NE(half.find('f'), std::string::npos);
}

TEST_F(SubmissionTest, FaultSettingsOutsideTheirRangeAreRefused) {
    eng::ScopedLogCapture log;
    platform->SetFaults({-3, 2.0f, 1});
    // Refused values fall back to no faults and are not clamped: a chance of 2 becomes 0, not 1.
    EXPECT_EQ(platform->Faults().failFirst, 0);
    EXPECT_EQ(platform->Faults().failChance, 0.0f);
    EXPECT_TRUE(log->Contains("A count of -3 failing submissions was refused; none fail", eng::LogLevel::Warning));
    EXPECT_TRUE(log->Contains("A submission failure chance of 2 was refused; it must lie in [0, 1]",
                              eng::LogLevel::Warning));
}

TEST_F(SubmissionTest, AScoreTextThatIsNotANumberFailsWithAReason) {
    // "77O" ends in the letter O and "12 " in a space, so the whole text must parse, not just its
    // beginning. "nan" and "inf" are accepted by the standard float parsers and have to be refused
    // separately.
    for (const char* text : {"", "77O", "12 ", "nan", "inf"}) {
        Outcome& o = Submit(text);
        Frames(1);
        EXPECT_EQ(o.failures, 1) << "'" << text << "'";
        EXPECT_EQ(o.reason, std::string("the score text '") + text + "' is not a number");
    }
    // Exponent form, zero and negative values are all valid scores.
    for (const char* text : {"770", "1E+07", "0", "-5"}) {
        Outcome& o = Submit(text);
        Frames(1);
        EXPECT_EQ(o.successes, 1) << text;
    }
}

TEST_F(SubmissionTest, ALockedDatabaseFailsTheSubmissionAndTheRetryLandsOnceItIsFree) {
    platform->StartMatch(0x51);
    Frames(2);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(RecordsFile().c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the platform from writing the records
    // until it is rolled back.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    eng::ScopedLogCapture log;
    Outcome& locked = Submit("300");
    Frames(1);
    EXPECT_EQ(locked.failures, 1);
    // Both the platform's own wording and SQLite's cause must be in the reason; the reason is
    // printed if either is missing.
    EXPECT_NE(locked.reason.find("the match records cannot be written"), std::string::npos) << locked.reason;
    EXPECT_NE(locked.reason.find("locked"), std::string::npos) << locked.reason;
    // A failed write does not end the match, so the retry still belongs to it.
    EXPECT_TRUE(platform->InMatch());

    // The lock has to go before the retry; rolling back releases it without changing the records.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Outcome& retried = Submit("300");
    Frames(1);
    EXPECT_EQ(retried.successes, 1);
    const MatchRecord match = platform->History().at(0);
    // The seed was given before the lock was taken, and the retry must land under that same match.
    EXPECT_EQ(match.seed, 0x51u);
    EXPECT_EQ(match.state, SubmissionState::Submitted);
    EXPECT_EQ(match.score, "300");
    // The lock is over once the retry lands: no problem is left to show, and
    // it is said in the log.
    EXPECT_EQ(platform->Store().LastError(), "");
    EXPECT_TRUE(log->Contains("Match records " + RecordsFile().string() + " can be written again",
                              eng::LogLevel::Info));
}

TEST_F(SubmissionTest, RecordsReplacedDuringTheMatchLoseNothing) {
    clockText = "2026-12-24 09:00:00";
    platform->StartMatch(0x88);
    Frames(2);
    // The match must already have an id before the file is replaced, so that the case really is
    // one of records lost in the middle of a match.
    ASSERT_NE(platform->CurrentMatch()->id, 0);
    // The file is overwritten with something that is not a database while
    // the match plays: it is set aside and new records are started.
    std::ofstream(RecordsFile(), std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    eng::ScopedLogCapture log;
    // The clock moves on by two minutes so that a start time taken anew at submission would show
    // up in the check below.
    clockText = "2026-12-24 09:02:00";
    Outcome& first = Submit("410");
    Frames(1);
    Outcome& second = Submit("410");
    Frames(1);
    // One of the two equal submissions lands and the other fails; which of them is left open, and
    // both reasons are printed if the sum is wrong.
    EXPECT_EQ(first.successes + second.successes, 1) << first.reason << " / " << second.reason;
    // The match lands whole in the new records.
    const std::vector<MatchRecord> history = platform->History();
    // One record, not two: the match appears once in the new file although it was submitted twice.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].seed, 0x88u);
    EXPECT_EQ(history[0].started, "2026-12-24 09:00:00");
    EXPECT_EQ(history[0].score, "410");
    EXPECT_EQ(history[0].state, SubmissionState::Submitted);
}

TEST_F(SubmissionTest, UnusableRecordsFromTheStartLoseNothingOnceTheyCanBeWritten) {
    // A folder stands where the records file should be: it cannot be opened.
    eng::ScopedLogCapture log;
    // The file is swapped for a folder during the restart, so the platform meets the unusable path
    // when it first opens its records.
    Restart([&] {
        std::filesystem::remove(RecordsFile());
        std::filesystem::create_directories(RecordsFile());
    });
    EXPECT_TRUE(tournament_test::HasLineStarting(*log, eng::LogLevel::Error,
                                                 "Match records " + RecordsFile().string() + " cannot be used ("));

    // The match still plays on its seed.
    clockText = "2026-12-24 08:00:00";
    platform->StartMatch(0x77);
    Frames(2);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Game);
    // A second stream with the match's seed gives the value the first draw in the game scene must
    // equal. It shows that the seed is applied even when the match cannot be recorded.
    eng::SharedRandom stream(0x77);
    EXPECT_EQ(Drawer()->drawn.at(0), stream.Value());

    Outcome& first = Submit("640");
    Frames(1);
    EXPECT_EQ(first.failures, 1);
    EXPECT_NE(first.reason.find("the match records cannot be written"), std::string::npos) << first.reason;

    // Writable again: the retry writes the whole match, seed and start time included.
    std::filesystem::remove(RecordsFile());
    // The clock moves from 08:00 to 08:03 before the retry. The start time could not be written
    // earlier, so the platform has to have kept it in memory.
    clockText = "2026-12-24 08:03:00";
    Outcome& second = Submit("640");
    Frames(1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_TRUE(log->Contains("Match records " + RecordsFile().string() + " can be written again",
                              eng::LogLevel::Info));
    const MatchRecord match = platform->History().at(0);
    EXPECT_EQ(match.seed, 0x77u);
    EXPECT_EQ(match.started, "2026-12-24 08:00:00");
    // The finish is the time of the attempt that succeeded, not of the failed one at 08:00.
    EXPECT_EQ(match.finished, "2026-12-24 08:03:00");
    EXPECT_EQ(match.score, "640");
    EXPECT_EQ(match.state, SubmissionState::Submitted);
}

TEST_F(SubmissionTest, RetryingEveryTwoSecondsOfGameTimeAsTheSummaryDoes) {
    // A stand-in for the summary's retry routine: each failure waits 2 s of
    // game time and submits the same text again.
    struct Retrier : eng::Component {
        int attempts = 0;
        int failures = 0;
        int successes = 0;
        std::vector<double> times;
        void Start() override { Try(); }
        void Try() {
            ++attempts;
            // The time is taken at the submission, so the gap between two entries covers the frame
            // until the failure callback and the wait after it.
            times.push_back(engine().time.time);
            TournamentService::SubmitScore(
                "770", [this] { ++successes; },
                [this](const std::string&) {
                    ++failures;
                    TournamentService::DisplayResultsWithScore(770);
                    // The callback only starts the routine and returns; the next submission comes
                    // from the routine once its wait is over.
                    StartRoutine(Retry());
                });
        }
        eng::Routine Retry() {
            co_await eng::WaitForSeconds{2.0f};
            Try();
        }
    };
    platform->SetFaults({2, 0.0f, 1});
    platform->StartMatch(0x99);
    Frames(2);
    // Added after the frames that load the match scene, so it lives in that scene and not in the
    // one it replaced.
    auto* retrier = engine->activeScene()->CreateGameObject("Summary")->AddComponent<Retrier>();
    // The two waits take a little over 4 s together, so the run has to last longer than that for
    // the third attempt to land.
    Frames(60 * 5);
    EXPECT_EQ(retrier->attempts, 3);
    EXPECT_EQ(retrier->failures, 2);
    EXPECT_EQ(retrier->successes, 1);
    ASSERT_EQ(retrier->times.size(), 3u);
    // Each retry 2 s after the failure, which came one frame after its submission.
    EXPECT_NEAR(retrier->times[1] - retrier->times[0], 2.0 + tournament_test::kFrame, 1e-4);
    EXPECT_NEAR(retrier->times[2] - retrier->times[1], 2.0 + tournament_test::kFrame, 1e-4);
    // Two displays update the one results screen.
    EXPECT_TRUE(platform->Results().visible);
    EXPECT_EQ(platform->Results().displays, 2);
    EXPECT_EQ(platform->Results().score, 770);
    // The success callback only counts and shows no results, so the platform itself must have
    // marked the last submission as successful.
    EXPECT_EQ(platform->Results().lastSubmissionSucceeded, true);
}

}  // namespace

namespace {

// Apply returns nothing when it takes a value and the text of the problem when it refuses one.
// IsOption tells the fault options from others such as --data-dir.
TEST(SubmissionFaultOptions, ApplyTheirValuesAndRefuseBadOnes) {
    pegfall::SubmissionFaults faults;
    EXPECT_TRUE(pegfall::SubmissionFaults::IsOption("--fail-submissions"));
    EXPECT_FALSE(pegfall::SubmissionFaults::IsOption("--data-dir"));
    EXPECT_EQ(faults.Apply("--fail-submissions", "3"), std::nullopt);
    EXPECT_EQ(faults.Apply("--fail-chance", "0.25"), std::nullopt);
    EXPECT_EQ(faults.Apply("--fail-seed", "99"), std::nullopt);
    EXPECT_EQ(faults.failFirst, 3);
    // 0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(faults.failChance, 0.25f);
    EXPECT_EQ(faults.seed, 99u);

    struct Case {
        const char* option;
        const char* value;
        const char* problem;
    };
    // "2x" would pass a parser that stops at the first odd character, and "nan" would slip through
    // a check for below 0 or above 1, since both comparisons are false for it.
    const std::vector<Case> cases = {
        {"--fail-submissions", "-1", "--fail-submissions needs a whole number of 0 or more, not '-1'"},
        {"--fail-submissions", "2x", "--fail-submissions needs a whole number of 0 or more, not '2x'"},
        {"--fail-chance", "1.5", "--fail-chance needs a number from 0 to 1, not '1.5'"},
        {"--fail-chance", "nan", "--fail-chance needs a number from 0 to 1, not 'nan'"},
        {"--fail-seed", "", "--fail-seed needs a whole number of 0 or more, not ''"},
    };
    for (const Case& c : cases) EXPECT_EQ(faults.Apply(c.option, c.value), c.problem) << c.option << " " << c.value;
    // A refused value changes nothing.
    EXPECT_EQ(faults.failFirst, 3);
    // The last accepted chance was 0.25; neither '1.5' nor 'nan' may replace it or reset it to 0.
    EXPECT_EQ(faults.failChance, 0.25f);
}

}  // namespace
