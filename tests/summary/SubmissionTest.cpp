// The score's submission through the real local platform, made to fail on
// purpose: the retries 2 s of game time after each failure, the platform's
// results on each failure, the one EndReplay, and the submit button that
// becomes usable only once a submission has succeeded.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "SummaryFixture.h"

namespace {

using summary_test::kFrame;
using summary_test::SummaryFixture;

TEST_F(SummaryFixture, TwoFailuresThenASuccess) {
    pegfall::SubmissionFaults faults;
    faults.failFirst = 2;
    Build(faults);
    EndMatchWith(12.3f, 450, 2);
    ASSERT_FALSE(summary->SubmitButton->interactable);

    const double opened = Now();
    summary->ShowScore();
    // Frame by frame, the button is usable exactly from the success on.
    bool succeeded = false;
    while (Now() - opened < 8.0) {
        t.Frames(1);
        succeeded = succeeded || !sink->Starting("Success", eng::LogLevel::Info).empty();
        ASSERT_EQ(summary->SubmitButton->interactable, succeeded) << "at " << Now() - opened << " s";
    }
    ASSERT_TRUE(succeeded);

    const auto sent = sink->Starting("Sending Score to Vyrex is : ", eng::LogLevel::Info);
    const auto failed = sink->Starting("Fail: ", eng::LogLevel::Warning);
    ASSERT_EQ(sent.size(), 3u);
    ASSERT_EQ(failed.size(), 2u);
    for (const auto& line : sent) EXPECT_EQ(line.text, "Sending Score to Vyrex is : 770");
    // The first at the opening, each later one 2 s of game time after the failure before it.
    EXPECT_DOUBLE_EQ(sent[0].time, opened);
    for (size_t i = 0; i < failed.size(); ++i)
        EXPECT_NEAR(sent[i + 1].time - failed[i].time, 2.0, kFrame * 1.01) << "attempt " << i + 2;
    EXPECT_EQ(sink->Starting("Success", eng::LogLevel::Info).size(), 1u);
    EXPECT_EQ(platform->Results().displays, 2);
    EXPECT_EQ(platform->Results().score, 770);
    EXPECT_EQ(sink->Starting("The replay of match", eng::LogLevel::Info).size(), 1u);

    // The platform's records hold the three attempts of the match, the last one landed.
    const std::vector<pegfall::MatchRecord> history = platform->History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].seed, kSeed);
    EXPECT_EQ(history[0].score, "770");
    EXPECT_EQ(history[0].state, pegfall::SubmissionState::Submitted);
    const std::vector<pegfall::SubmissionRecord> attempts = platform->Store().Submissions(history[0].id);
    ASSERT_EQ(attempts.size(), 3u);
    for (size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(attempts[i].scoreText, "770");
        EXPECT_EQ(attempts[i].succeeded, i == 2);
    }
}

TEST_F(SummaryFixture, APlatformThatAlwaysFailsIsRetriedWithoutLimitAndTheButtonStaysUnusable) {
    pegfall::SubmissionFaults faults;
    faults.failChance = 1.0f;
    Build(faults);
    EndMatchWith(30.0f, 120, 4);
    summary->ShowScore();
    t.Seconds(9.0f);

    // Shown in full after its reveal, yet not usable.
    EXPECT_EQ(summary->SubmitButton->alpha, 1.0f);
    EXPECT_EQ(summary->SubmitButton->transform().localScale().x, 1.0f);
    EXPECT_FALSE(summary->SubmitButton->interactable);
    // At 0, 2, 4, 6 and 8 s (plus a frame for each answer).
    EXPECT_EQ(sink->Starting("Sending Score to Vyrex is : 820", eng::LogLevel::Info).size(), 5u);
    EXPECT_EQ(platform->Results().displays, 5);
    EXPECT_TRUE(sink->Starting("The replay of match", eng::LogLevel::Info).empty());
}

// Another program holds the records file locked: the platform cannot write
// the score and says so; the summary keeps trying, and once the file is free
// the next attempt lands. Nothing is lost.
TEST_F(SummaryFixture, ALockedRecordsFileIsRetriedUntilTheScoreLands) {
    Build();
    EndMatchWith(12.3f, 450, 2);
    sqlite3* other = nullptr;
    const std::string file = (t.dataFolder.path / pegfall::MatchStore::defaultFileName).string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    summary->ShowScore();
    t.Seconds(3.0f);
    const auto failed = sink->Starting("Fail: ", eng::LogLevel::Warning);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_NE(failed[0].text.find("cannot be written"), std::string::npos) << failed[0].text;
    EXPECT_FALSE(summary->SubmitButton->interactable);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    t.Seconds(2.0f);
    EXPECT_EQ(sink->Starting("Success", eng::LogLevel::Info).size(), 1u);
    EXPECT_TRUE(summary->SubmitButton->interactable);
    const std::vector<pegfall::MatchRecord> history = platform->History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].seed, kSeed);
    EXPECT_EQ(history[0].score, "770");
    EXPECT_EQ(history[0].state, pegfall::SubmissionState::Submitted);
}

TEST(ScoreText, PlainDigitsBelowTenMillionAndTheFloatsGeneralFormAbove) {
    EXPECT_EQ(pegfall::ScoreScreen::ScoreText(770), "770");
    EXPECT_EQ(pegfall::ScoreScreen::ScoreText(0), "0");
    EXPECT_EQ(pegfall::ScoreScreen::ScoreText(9999999), "9999999");
    EXPECT_EQ(pegfall::ScoreScreen::ScoreText(12345678), "1.234568E+07");
    EXPECT_EQ(pegfall::ScoreScreen::ScoreText(-40), "-40");
}

}  // namespace
