// The best score of the day and of all time: loading at the scene start with
// the day rollover, the comparison at the end of the reveal, the badges, the
// labels' count-ups and what is written to the stored settings.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "SummaryFixture.h"

namespace {

using pegfall::ScoreScreen;
using summary_test::SummaryFixture;

constexpr eng::DateTime kEarlierToday{2026, 12, 23, 8, 0, 0};
constexpr eng::DateTime kYesterday{2026, 12, 22, 23, 59, 59};
constexpr eng::DateTime kTomorrow{2026, 12, 24, 9, 0, 0};

struct StoredBest {
    int today = 0;
    int allTime = 0;
    // The moment under "LastSavedDate", written in this culture.
    eng::DateTime date{};
    const char* dateCulture = "en-US";
    // A text stored instead of the moment.
    const char* rawDate = nullptr;

    std::string DateText() const {
        if (rawDate) return rawDate;
        return eng::Culture::FindOrDefault(dateCulture).FormatDateTime(date);
    }
};

struct BestCase {
    const char* name;
    // Absent keys altogether when not set.
    std::optional<StoredBest> stored;
    // The day's best once the scene has started, before any match ends.
    int todayAtStart = 0;
    // Whether the scene start wrote the date afresh (today's, in en-US).
    bool dateRewrittenAtStart = false;
    // A warning about the stored date.
    bool dateWarning = false;
    int finalScore = 0;
    // What the reveal shows and stores.
    bool newToday = false;
    bool newAllTime = false;
    const char* todayLabel = "";
    const char* allTimeLabel = "";
    int storedToday = 0;
    int storedAllTime = 0;
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

std::string InCulture(const eng::DateTime& moment) { return eng::Culture::Current().FormatDateTime(moment); }

class BestScoresTest : public SummaryFixture, public ::testing::WithParamInterface<BestCase> {
protected:
    void Store(const StoredBest& best) {
        settings().SetInt(ScoreScreen::BestScoreTodayKey, best.today);
        settings().SetInt(ScoreScreen::BestScoreAllTimeKey, best.allTime);
        settings().SetString(ScoreScreen::LastSavedDateKey, best.DateText());
        ASSERT_TRUE(settings().Save());
    }
};

TEST_P(BestScoresTest, LoadsComparesStoresAndShows) {
    const BestCase& c = GetParam();
    std::string dateBefore;
    if (c.stored) {
        Store(*c.stored);
        dateBefore = c.stored->DateText();
    }
    Build();

    const bool warned = !sink->Starting("The stored LastSavedDate", eng::LogLevel::Warning).empty();
    EXPECT_EQ(warned, c.dateWarning);
    EXPECT_EQ(summary->bestScoreToday, c.todayAtStart);
    EXPECT_EQ(settings().GetInt(ScoreScreen::BestScoreTodayKey, -1), c.todayAtStart);
    const std::string dateAtStart = settings().GetString(ScoreScreen::LastSavedDateKey);
    EXPECT_EQ(dateAtStart, c.dateRewrittenAtStart ? InCulture(kToday) : dateBefore);
    // The all-time best is never touched by the scene start.
    EXPECT_EQ(summary->bestScoreAllTime, c.stored ? c.stored->allTime : 0);

    // A little later in the day, the reveal reaches its best-score update.
    const eng::DateTime later{2026, 12, 23, 10, 20, 0};
    now.emplace(later);
    summary->FinalScore = c.finalScore;
    summary->UpdateScore(c.finalScore);
    t.Seconds(0.5f);

    EXPECT_EQ(summary->currentScore, c.finalScore);
    EXPECT_EQ(summary->newtoday->activeSelf(), c.newToday);
    EXPECT_EQ(summary->newalltime->activeSelf(), c.newAllTime);
    if (c.newToday) {
        EXPECT_EQ(summary->newtoday->transform.localScale().x, 1.0f);
    }
    EXPECT_EQ(summary->BestDailyscoretext->text, c.todayLabel);
    EXPECT_EQ(summary->bestAlltimescoretext->text, c.allTimeLabel);
    EXPECT_EQ(settings().GetInt(ScoreScreen::BestScoreTodayKey, -1), c.storedToday);
    EXPECT_EQ(settings().GetInt(ScoreScreen::BestScoreAllTimeKey, -1), c.storedAllTime);
    // A new best of the day stamps the moment it was saved; otherwise the date stays.
    EXPECT_EQ(settings().GetString(ScoreScreen::LastSavedDateKey), c.newToday ? InCulture(later) : dateAtStart);
    // The update ends by revealing the submit button.
    EXPECT_EQ(summary->SubmitButton->transform().localScale().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestScoresTest,
    ::testing::Values(
        BestCase{"FirstRun", std::nullopt, 0, true, false, 770, true, true, "770", "770", 770, 770},
        BestCase{"TieWithTheDaysBest", StoredBest{770, 900, kEarlierToday}, 770, false, false, 770, false,
                 false, "770", "900", 770, 900},
        BestCase{"NewBestOfTheDayOnly", StoredBest{500, 900, kEarlierToday}, 500, false, false, 770,
                 true, false, "770", "900", 770, 900},
        BestCase{"NewBestOfAllTime", StoredBest{500, 600, kEarlierToday}, 500, false, false, 12345, true,
                 true, "12,345", "12,345", 12345, 12345},
        BestCase{"NewDay", StoredBest{800, 900, kYesterday}, 0, true, false, 770, true, false, "770",
                 "900", 770, 900},
        BestCase{"NewDayWithALowerScore", StoredBest{800, 900, kYesterday}, 0, true, false, 0, false,
                 false, "0", "900", 0, 900},
        BestCase{"ClockPutBack", StoredBest{800, 900, kTomorrow}, 800, false, false, 770, false, false,
                 "800", "900", 800, 900},
        // A date no culture reads never costs the player a best: both stand,
        // and the date is written again in the current culture.
        BestCase{"UnreadableDate", StoredBest{800, 900, {}, "en-US", "sometime last week"}, 800, true, true, 770,
                 false, false, "800", "900", 800, 900},
        BestCase{"DateWrittenUnderAnotherCultureNotNamed",
                 StoredBest{800, 900, kEarlierToday, "de-DE"}, 800, true,
                 true, 770, false, false, "800", "900", 800, 900}),
    [](const ::testing::TestParamInfo<BestCase>& info) { return std::string(info.param.name); });

// The day's best is written under the current culture and read back with
// it: a German player's date survives a restart.
TEST_F(SummaryFixture, TheSavedDateReadsBackInItsOwnCulture) {
    eng::ScopedCulture german("de-DE");
    settings().SetInt(ScoreScreen::BestScoreTodayKey, 640);
    settings().SetString(ScoreScreen::LastSavedDateKey, eng::Culture::Current().FormatDateTime(kToday));
    ASSERT_TRUE(settings().Save());
    Build();
    EXPECT_EQ(summary->bestScoreToday, 640);
    EXPECT_EQ(summary->lastSavedDate, kToday);
    EXPECT_TRUE(sink->Starting("The stored LastSavedDate", eng::LogLevel::Warning).empty());

    summary->FinalScore = 12345;
    summary->UpdateScore(12345);
    t.Seconds(0.5f);
    EXPECT_EQ(summary->BestDailyscoretext->text, "12.345");
}

// A date written under one culture and read under another: the culture
// stored beside it reads it, so the day's best survives a change of language
// (and a date from an earlier day still starts a new one).
struct CultureChange {
    const char* writer;
    const char* reader;
    eng::DateTime stored;
    int todayAtStart;
};

void PrintTo(const CultureChange& c, std::ostream* os) { *os << c.writer << " to " << c.reader; }

class CultureChangeTest : public SummaryFixture, public ::testing::WithParamInterface<CultureChange> {};

TEST_P(CultureChangeTest, TheWritersCultureReadsTheDate) {
    const CultureChange& c = GetParam();
    settings().SetInt(ScoreScreen::BestScoreTodayKey, 1000);
    settings().SetInt(ScoreScreen::BestScoreAllTimeKey, 1500);
    settings().SetString(ScoreScreen::LastSavedDateKey, eng::Culture::FindOrDefault(c.writer).FormatDateTime(c.stored));
    settings().SetString(ScoreScreen::LastSavedDateCultureKey, c.writer);
    ASSERT_TRUE(settings().Save());
    eng::ScopedCulture reader(c.reader);
    Build();
    EXPECT_EQ(summary->bestScoreToday, c.todayAtStart);
    EXPECT_EQ(summary->bestScoreAllTime, 1500);
    EXPECT_TRUE(sink->Starting("The stored LastSavedDate", eng::LogLevel::Warning).empty());
    // A new day writes the date in the reader's culture, and says which.
    if (c.todayAtStart == 0) {
        EXPECT_EQ(settings().GetString(ScoreScreen::LastSavedDateKey), eng::Culture::Current().FormatDateTime(kToday));
        EXPECT_EQ(settings().GetString(ScoreScreen::LastSavedDateCultureKey), eng::Culture::Current().Name());
    }
}

INSTANTIATE_TEST_SUITE_P(Cultures, CultureChangeTest,
                         ::testing::Values(CultureChange{"en-US", "de-DE", kEarlierToday, 1000},
                                           CultureChange{"de-DE", "en-US", kEarlierToday, 1000},
                                           CultureChange{"en-US", "fr-FR", kEarlierToday, 1000},
                                           CultureChange{"fr-FR", "hi-IN", kEarlierToday, 1000},
                                           CultureChange{"ar-EG", "en-US", kEarlierToday, 1000},
                                           CultureChange{"ja-JP", "de-DE", kEarlierToday, 1000},
                                           CultureChange{"en-GB", "en-US", kEarlierToday, 1000},
                                           CultureChange{"de-DE", "en-US", kYesterday, 0},
                                           CultureChange{"en-US", "ar-EG", kYesterday, 0}));

// Texts no stored culture reads: the invariant form still does; anything
// else keeps the bests, with a warning, and is written again. A date of ten
// million digits is refused at once instead of stalling the scene start.
struct OddDate {
    const char* name;
    std::string text;
    const char* writer;
    int todayAtStart;
    bool warned;
};

void PrintTo(const OddDate& c, std::ostream* os) { *os << c.name; }

class OddDateTest : public SummaryFixture, public ::testing::WithParamInterface<OddDate> {};

TEST_P(OddDateTest, NoReadingCostsABest) {
    const OddDate& c = GetParam();
    settings().SetInt(ScoreScreen::BestScoreTodayKey, 1000);
    settings().SetString(ScoreScreen::LastSavedDateKey, c.text);
    settings().SetString(ScoreScreen::LastSavedDateCultureKey, c.writer);
    Build();
    EXPECT_EQ(summary->bestScoreToday, c.todayAtStart);
    EXPECT_EQ(settings().GetInt(ScoreScreen::BestScoreTodayKey, -1), c.todayAtStart);
    EXPECT_EQ(!sink->Starting("The stored LastSavedDate", eng::LogLevel::Warning).empty(), c.warned);
    EXPECT_EQ(settings().GetString(ScoreScreen::LastSavedDateKey),
              c.warned || c.todayAtStart == 0 ? InCulture(kToday) : c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, OddDateTest,
    ::testing::Values(OddDate{"Invariant", eng::DateTime{2026, 12, 23, 7, 0, 0}.InvariantText(), "", 1000, false},
                      OddDate{"InvariantYesterday", eng::DateTime{2026, 12, 22, 9, 0, 0}.InvariantText(), "xx-NOPE", 0,
                              false},
                      OddDate{"Damaged", "23.12.20", "de-DE", 1000, true},
                      OddDate{"TenMillionDigits", std::string(10'000'000, '7'), "en-US", 1000, true},
                      OddDate{"Empty", "", "", 1000, true}),
    [](const ::testing::TestParamInfo<OddDate>& info) { return std::string(info.param.name); });

}  // namespace

namespace summary_test {
namespace {

using pegfall::ScoreScreen;

// A program closed right after its match keeps the new bests: they are on
// disk the moment the summary takes the score, before its reveal ends, and
// the reveal's own update shows them as new without counting them twice.
TEST_F(SummaryFixture, NewBestsAreOnDiskTheMomentTheSummaryTakesTheScore) {
    settings().SetInt(ScoreScreen::BestScoreTodayKey, 100);
    settings().SetInt(ScoreScreen::BestScoreAllTimeKey, 200);
    ASSERT_TRUE(settings().Save());
    Build();
    EndMatchWith(0.0f, 450, 1);
    summary->ShowScore();
    ASSERT_EQ(summary->FinalScore, 550);
    {
        const eng::StoredSettings onDisk(t.dataFolder.path);
        EXPECT_EQ(onDisk.GetInt(ScoreScreen::BestScoreTodayKey, -1), 550);
        EXPECT_EQ(onDisk.GetInt(ScoreScreen::BestScoreAllTimeKey, -1), 550);
    }
    // The reveal plays to its end: both badges show, the values stay.
    t.Seconds(12.0f);
    ASSERT_EQ(summary->currentScore, 550);
    EXPECT_TRUE(summary->newtoday->activeSelf());
    EXPECT_TRUE(summary->newalltime->activeSelf());
    EXPECT_EQ(summary->bestAlltimescoretext->text, "550");
}

}  // namespace
}  // namespace summary_test
