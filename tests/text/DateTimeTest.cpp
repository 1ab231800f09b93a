// Moments, and the general date-and-time form of each culture: what it
// writes, and that it reads back what it wrote.

#include <gtest/gtest.h>
// The browser build runs this table on its Intl, which cannot list its cultures:
// the every-culture sweep needs ICU's list and runs natively only.
#ifndef __EMSCRIPTEN__
#include <unicode/locid.h>
#endif

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/text/Culture.h"
#include "engine/text/DateTime.h"

namespace {

using eng::Culture;
using eng::DateTime;

Culture Named(const std::string& name) {
    std::optional<Culture> culture = Culture::Find(name);
    EXPECT_TRUE(culture.has_value()) << name;
    return culture ? *culture : Culture::Default();
}

TEST(DateTime, FieldsAreCheckedAgainstTheCalendar) {
    struct Case {
        DateTime moment;
        bool valid;
    };
    const std::vector<Case> cases = {
        {DateTime::MinValue(), true},         {DateTime::MaxValue(), true},
        {{2024, 2, 29, 0, 0, 0}, true},       {{2023, 2, 29, 0, 0, 0}, false},
        {{1900, 2, 29, 0, 0, 0}, false},      {{2000, 2, 29, 0, 0, 0}, true},
        {{2026, 4, 31, 0, 0, 0}, false},      {{2026, 12, 31, 23, 59, 59}, true},
        {{0, 12, 31, 0, 0, 0}, false},        {{10000, 1, 1, 0, 0, 0}, false},
        {{2026, 13, 1, 0, 0, 0}, false},      {{2026, 0, 1, 0, 0, 0}, false},
        {{2026, 1, 0, 0, 0, 0}, false},       {{2026, 1, 1, 24, 0, 0}, false},
        {{2026, 1, 1, 0, 60, 0}, false},      {{2026, 1, 1, 0, 0, 60}, false},
        {{2026, 1, 1, -1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.moment.IsValid(), c.valid) << c.moment.year << "-" << c.moment.month << "-" << c.moment.day << " "
                                               << c.moment.hour << ":" << c.moment.minute << ":" << c.moment.second;
        EXPECT_EQ(DateTime::FromFields(c.moment.year, c.moment.month, c.moment.day, c.moment.hour, c.moment.minute,
                                       c.moment.second)
                      .has_value(),
                  c.valid);
    }
}

TEST(DateTime, DayNumbersFollowTheProlepticGregorianCalendar) {
    EXPECT_EQ(DateTime::MinValue().DayNumber(), 0);
    EXPECT_EQ(DateTime::MinValue().SecondsSinceMin(), 0);
    // 1970-01-01 is day 719162 counted from 0001-01-01, as every proleptic
    // Gregorian count has it.
    EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0}).DayNumber(), 719162);
    EXPECT_EQ(DateTime::MaxValue().DayNumber(), 3652058);
    // Every day of a 400-year cycle and its neighbours converts both ways.
    int64_t previous = -1;
    for (int year : {1, 2, 3, 4, 99, 100, 101, 399, 400, 401, 1582, 1600, 1700, 1900, 2000, 2024, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= eng::DaysInMonth(year, month); ++day) {
                const DateTime moment{year, month, day, 13, 14, 15};
                const int64_t seconds = moment.SecondsSinceMin();
                EXPECT_EQ(DateTime::FromSecondsSinceMin(seconds), moment);
                if (day > 1 || month > 1) {
                    EXPECT_EQ(moment.DayNumber(), previous + 1);
                }
                previous = moment.DayNumber();
            }
        }
    }
}

TEST(DateTime, OrderAndDatePart) {
    const DateTime morning{2026, 12, 23, 8, 0, 0};
    const DateTime evening{2026, 12, 23, 20, 30, 0};
    const DateTime nextDay{2026, 12, 24, 0, 0, 1};
    EXPECT_LT(morning, evening);
    EXPECT_LT(evening, nextDay);
    EXPECT_LT(DateTime::MinValue(), morning);
    EXPECT_EQ(morning.Date(), evening.Date());
    EXPECT_LT(evening.Date(), nextDay.Date());
    EXPECT_EQ(nextDay.Date(), (DateTime{2026, 12, 24, 0, 0, 0}));
}

TEST(DateTime, NowReadsTheLocalClockUnlessReplaced) {
    const std::time_t before = std::time(nullptr);
    const DateTime now = DateTime::Now();
    const std::time_t after = std::time(nullptr);
    std::tm low{};
    std::tm high{};
    localtime_r(&before, &low);
    localtime_r(&after, &high);
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now, (DateTime{low.tm_year + 1900, low.tm_mon + 1, low.tm_mday, low.tm_hour, low.tm_min, low.tm_sec}));
    EXPECT_LE(now, (DateTime{high.tm_year + 1900, high.tm_mon + 1, high.tm_mday, high.tm_hour, high.tm_min, high.tm_sec}));
    {
        const DateTime fixed{2026, 12, 23, 14, 53, 55};
        eng::ScopedNow scoped(fixed);
        EXPECT_EQ(DateTime::Now(), fixed);
    }
    EXPECT_NE(DateTime::Now(), (DateTime{2026, 12, 23, 14, 53, 55}));
}

TEST(CultureDates, TheGeneralFormIsTheShortDateThenTheLongTime) {
    const std::string nnbsp = "\xE2\x80\xAF";
    struct Case {
        const char* culture;
        DateTime moment;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"en-US", {2026, 12, 23, 14, 53, 55}, "12/23/2026 2:53:55" + nnbsp + "PM"},
        {"en-US", {2026, 1, 5, 0, 7, 9}, "1/5/2026 12:07:09" + nnbsp + "AM"},
        {"en-US", DateTime::MinValue(), "1/1/0001 12:00:00" + nnbsp + "AM"},
        {"en-US", DateTime::MaxValue(), "12/31/9999 11:59:59" + nnbsp + "PM"},
        {"de-DE", {2026, 12, 23, 14, 53, 55}, "23.12.2026 14:53:55"},
        {"de-DE", DateTime::MinValue(), "01.01.0001 00:00:00"},
        {"fr-FR", {2026, 12, 23, 14, 53, 55}, "23/12/2026 14:53:55"},
        {"en-GB", {2026, 12, 23, 14, 53, 55}, "23/12/2026 14:53:55"},
        {"hi-IN", {2026, 12, 23, 14, 53, 55}, "23/12/2026 2:53:55 pm"},
        {"ja-JP", {2026, 12, 23, 4, 53, 55}, "2026/12/23 4:53:55"},
        // The Gregorian calendar in every culture, so a stored date means the
        // same day whoever reads it.
        {"th-TH", {2026, 12, 23, 14, 53, 55}, "23/12/2026 14:53:55"},
    };
    // Twice over, and each moment twice in a row: a culture writes one
    // moment again, and then others, and each gets its own text.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const Culture culture = Named(c.culture);
            EXPECT_EQ(culture.FormatDateTime(c.moment), c.text) << c.culture;
            EXPECT_EQ(culture.FormatDateTime(c.moment), c.text) << c.culture << " again";
            EXPECT_EQ(culture.ParseDateTime(c.text), c.moment) << c.culture << " " << c.text;
        }
    }
}

#ifndef __EMSCRIPTEN__
TEST(CultureDates, EveryCultureReadsBackWhatItWrote) {
    // Every culture ICU knows, each with the ends of the range, a leap day,
    // both halves of the day and random moments from our own generator.
    std::set<std::string> names;
    int32_t count = 0;
    const icu::Locale* all = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode status = U_ZERO_ERROR;
        const std::string tag = all[i].toLanguageTag<std::string>(status);
        if (U_SUCCESS(status)) names.insert(tag);
    }
    ASSERT_GT(names.size(), 100u);

    eng::Random random(1223);
    const int64_t highest = DateTime::MaxValue().SecondsSinceMin();
    int checked = 0;
    for (const std::string& name : names) {
        const std::optional<Culture> culture = Culture::Find(name);
        ASSERT_TRUE(culture.has_value()) << name;
        std::vector<DateTime> moments = {DateTime::MinValue(), DateTime::MaxValue(), {2024, 2, 29, 0, 0, 0},
                                         {2026, 12, 23, 11, 59, 59}, {2026, 12, 23, 12, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            const int64_t seconds = static_cast<int64_t>(random.Value() * static_cast<float>(highest));
            moments.push_back(DateTime::FromSecondsSinceMin(seconds + random.Range(0, 86400)));
        }
        for (const DateTime& moment : moments) {
            const std::string text = culture->FormatDateTime(moment);
            const std::optional<DateTime> back = culture->ParseDateTime(text);
            EXPECT_EQ(back, moment) << name << " \"" << text << '"';
            ++checked;
        }
    }
    EXPECT_GT(checked, 500);
}

#endif

TEST(CultureDates, TextsThatAreNoMomentOfTheCultureAreRefused) {
    const Culture english = Named("en-US");
    const std::vector<std::string> refused = {
        "",
        "yesterday",
        "2/30/2024 1:00:00 PM",   // no such day
        "13/1/2024 1:00:00 PM",   // no such month
        "1/1/2024 13:00:00 PM",   // no such hour on a 12-hour clock
        "1/1/2024 1:00:00 PM and more",
        "1/1/2024",               // a time is part of the form
        "1/1/10000 1:00:00 PM",   // beyond the representable dates
    };
    for (const std::string& text : refused) EXPECT_FALSE(english.ParseDateTime(text).has_value()) << text;

    // A German text is no American moment, whatever it happens to look like.
    const std::string german = Named("de-DE").FormatDateTime({2026, 12, 23, 14, 53, 55});
    EXPECT_FALSE(english.ParseDateTime(german).has_value()) << german;
}

TEST(CultureDates, SpacesChangedOnTheWayStillReadBack) {
    // Older culture data put a plain space before "PM"; leading and trailing
    // spaces are ignored.
    const Culture english = Named("en-US");
    const DateTime moment{2026, 12, 23, 14, 53, 55};
    EXPECT_EQ(english.ParseDateTime("12/23/2026 2:53:55 PM"), moment);
    EXPECT_EQ(english.ParseDateTime("  12/23/2026 2:53:55\xC2\xA0PM "), moment);
}

TEST(CultureDates, AnInvalidMomentIsWrittenAsTheEarliestDate) {
    eng::ScopedLogCapture capture;
    eng::Log::SetStderrEnabled(false);
    const std::string text = Named("de-DE").FormatDateTime({2026, 2, 30, 0, 0, 0});
    eng::Log::SetStderrEnabled(true);
    EXPECT_EQ(text, "01.01.0001 00:00:00");
    EXPECT_TRUE(capture->Contains("The date 2026-2-30 0:0:0 is not a valid moment; the earliest date is written instead",
                                  eng::LogLevel::Error));
}

}  // namespace
