// Cultures: finding them by name, the user's preferred one, and the number
// forms of the texts shown to the player.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/Culture.h"
#include "support/ScopedEnvironment.h"

namespace {

using eng::Culture;

// EXPECT is used because an ASSERT can't return from a function that gives back a value. A missing
// culture is recorded as a failure, and the default is returned so that the caller doesn't
// dereference an empty optional.
Culture Named(const std::string& name) {
    std::optional<Culture> culture = Culture::Find(name);
    EXPECT_TRUE(culture.has_value()) << name;
    return culture ? *culture : Culture::Default();
}

// The separators cultures use between groups of digits.
const std::string kNarrowNoBreakSpace = "\xE2\x80\xAF";
// The UTF-8 form of U+00A0, which the sv-SE row below expects between groups.
const std::string kNoBreakSpace = "\xC2\xA0";

// Lookup accepts an underscore for the hyphen and any letter case, but reports the canonical
// spelling: fr_FR gives fr-FR and EN-us gives en-US. A language alone, such as de, is a culture of
// its own. A name can be well formed and still be refused, as zz-ZZ is.
TEST(Culture, NamesAreCanonicalAndUnknownOnesAreRefused) {
    struct Case {
        const char* asked;
        const char* name;  // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"en-US", "en-US"}, {"de-DE", "de-DE"},   {"fr_FR", "fr-FR"},  {"EN-us", "en-US"}, {"hi-IN", "hi-IN"},
        {"pt-BR", "pt-BR"}, {"de", "de"},         {"zz-ZZ", nullptr},  {"", nullptr},      {"en US", nullptr},
        {"1234", nullptr},  {"english", nullptr}, {"-", nullptr},      {"C", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Culture> culture = Culture::Find(c.asked);
        if (c.name == nullptr) {
            // The message dereferences the optional, which is sound because gtest evaluates it
            // just when the expectation fails, and that is when a culture was found.
            EXPECT_FALSE(culture.has_value()) << '"' << c.asked << "\" gave " << culture->Name();
        } else {
            // ASSERT leaves the test here, before the next line would read an empty optional.
            ASSERT_TRUE(culture.has_value()) << c.asked;
            EXPECT_EQ(culture->Name(), c.name);
        }
    }
    EXPECT_EQ(Culture::Default().Name(), "en-US");
}

// FindOrDefault never leaves the caller without a culture. The fallback is reported as an error in
// the log, which the capture collects for the check below.
TEST(Culture, AnUnknownNameFallsBackToEnUsWithAnError) {
    eng::ScopedLogCapture capture;
    // The error is expected, so it is kept off the test output. Output is switched on again before
    // the expectations, so a failure there can't leave it silent for later tests.
    eng::Log::SetStderrEnabled(false);
    const Culture culture = Culture::FindOrDefault("xx-Nowhere");
    eng::Log::SetStderrEnabled(true);
    EXPECT_EQ(culture.Name(), "en-US");
    EXPECT_TRUE(capture->Contains("Unknown culture \"xx-Nowhere\"; en-US is used", eng::LogLevel::Error));
}

// The encoding after the dot and the modifier after the @ are dropped before the lookup:
// hi_IN.UTF-8@x becomes hi-IN. C and POSIX name no culture, with or without an encoding, and
// neither does an empty text or an unknown language.
TEST(Culture, PosixLocaleNames) {
    struct Case {
        const char* posix;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"de_DE.UTF-8", "de-DE"}, {"fr_FR@euro", "fr-FR"}, {"hi_IN.UTF-8@x", "hi-IN"}, {"en_GB", "en-GB"},
        {"C", nullptr},           {"C.UTF-8", nullptr},    {"POSIX", nullptr},         {"", nullptr},
        {"qq_QQ.UTF-8", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Culture> culture = Culture::FromPosixLocale(c.posix);
        if (c.name == nullptr) {
            EXPECT_FALSE(culture.has_value()) << c.posix;
        } else {
            ASSERT_TRUE(culture.has_value()) << c.posix;
            EXPECT_EQ(culture->Name(), c.name) << c.posix;
        }
    }
}

// The rows fix the order of the sources. LANG wins when it names a culture, then the entries of
// the colon-separated LANGUAGE list are tried from left to right, then LC_ALL, and en-US is the
// last resort. C and POSIX count as no choice, so the search goes on past them.
TEST(Culture, TheUsersPreferenceComesFromTheSystemLocale) {
    struct Case {
        const char* what;
        const char* language;  // LANGUAGE, read by SDL with LANG
        const char* lang;
        const char* lcAll;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"LANG alone", nullptr, "de_DE.UTF-8", nullptr, "de-DE"},
        {"LANG before LANGUAGE", "fr_FR:de_DE", "hi_IN.UTF-8", nullptr, "hi-IN"},
        {"LANGUAGE list when LANG is C", "fr_FR:de_DE", "C.UTF-8", nullptr, "fr-FR"},
        {"an unknown first choice is skipped", "qq_QQ:de_DE", nullptr, nullptr, "de-DE"},
        {"LC_ALL when SDL finds nothing", nullptr, nullptr, "fr_FR.UTF-8", "fr-FR"},
        {"nothing at all", nullptr, nullptr, nullptr, "en-US"},
        {"only C", nullptr, "C", "POSIX", "en-US"},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnvironment environment;
        // All four variables are set for every row, with null for those a row leaves out, so the
        // locale of the machine running the test can't decide the result.
        environment.Set("LANGUAGE", c.language);
        environment.Set("LANG", c.lang);
        environment.Set("LC_ALL", c.lcAll);
        environment.Set("LC_MESSAGES", nullptr);
        EXPECT_EQ(Culture::FromUserPreference().Name(), c.expected) << c.what;
    }
}

// Scopes nest: leaving the inner one brings back hi-IN, not the culture from before the test. The
// constructor takes either a name or a Culture, and both are used here.
TEST(Culture, TheCurrentCultureCanBeSetAndRestored) {
    const std::string before = Culture::Current().Name();
    {
        eng::ScopedCulture scoped("hi-IN");
        EXPECT_EQ(Culture::Current().Name(), "hi-IN");
        {
            eng::ScopedCulture inner(Named("de-DE"));
            EXPECT_EQ(Culture::Current().Name(), "de-DE");
        }
        EXPECT_EQ(Culture::Current().Name(), "hi-IN");
    }
    EXPECT_EQ(Culture::Current().Name(), before);
}

// One value with its expected text in both forms. When the value is whole and decimals is 0, the
// same texts are also expected from the integer overloads.
struct NumberCase {
    const char* culture;
    double value;
    int decimals;
    std::string grouped;  // N<decimals>
    std::string fixed;    // F<decimals>
    // The grouped form in newer culture data, where it changed (empty: unchanged).
    // Browsers carry their own, newer, data than the system's ICU.
    std::string groupedInNewerData = {};
};

// The grouped text is the expected one, or the newer data's form where given.
testing::AssertionResult GroupedAs(const NumberCase& c, const std::string& text) {
    // The newer form counts only when it is given. Without the empty check, a formatter that
    // returned an empty text would pass on every row that leaves the field out.
    if (text == c.grouped || (!c.groupedInNewerData.empty() && text == c.groupedInNewerData))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << '"' << text << "\" is not \"" << c.grouped << '"';
}

TEST(Culture, GroupedAndFixedNumbers) {
    const std::string nnbsp = kNarrowNoBreakSpace;
    const std::vector<NumberCase> cases = {
        {"en-US", 12345, 0, "12,345", "12345"},
        {"en-US", 1234567, 0, "1,234,567", "1234567"},
        {"en-US", 999, 0, "999", "999"},
        {"en-US", 1000, 0, "1,000", "1000"},
        {"en-US", 0, 0, "0", "0"},
        {"en-US", -1234567, 0, "-1,234,567", "-1234567"},
        {"en-US", 1234.5678, 2, "1,234.57", "1234.57"},
        {"en-US", 0.5, 0, "1", "1"},
        {"en-US", 1.5, 0, "2", "2"},
        {"en-US", 2.5, 0, "3", "3"},
        {"en-US", -2.5, 0, "-3", "-3"},
        {"en-US", -0.4, 0, "0", "0"},
        {"en-US", 74.5, 0, "75", "75"},
        {"en-US", 2.675, 2, "2.68", "2.68"},
        {"de-DE", 12345, 0, "12.345", "12345"},
        {"de-DE", 1234567, 0, "1.234.567", "1234567"},
        {"de-DE", 1234.5, 1, "1.234,5", "1234,5"},
        {"fr-FR", 12345, 0, "12" + nnbsp + "345", "12345"},
        {"fr-FR", 1234567.25, 2, "1" + nnbsp + "234" + nnbsp + "567,25", "1234567,25"},
        {"hi-IN", 1234567, 0, "12,34,567", "1234567"},
        {"hi-IN", 12345, 0, "12,345", "12345"},
        {"hi-IN", 123456789, 0, "12,34,56,789", "123456789"},
        // CLDR 44 changed Swiss German grouping from U+2019 to an ASCII apostrophe.
        {"de-CH", 1234567, 0, "1\xE2\x80\x99" "234\xE2\x80\x99" "567", "1234567", "1'234'567"},
        {"sv-SE", 12345, 0, "12" + kNoBreakSpace + "345", "12345"},
        // Grouping starts at 1,000 even where the culture would leave four
        // digits together, so every count-up reads the same way.
        {"es-ES", 1234, 0, "1.234", "1234"},
    };
    for (const NumberCase& c : cases) {
        const Culture culture = Named(c.culture);
        // Names the culture and value in any failure below, including those from the integer path.
        SCOPED_TRACE(std::string(c.culture) + " " + std::to_string(c.value));
        EXPECT_TRUE(GroupedAs(c, culture.FormatNumber(c.value, c.decimals)));
        EXPECT_EQ(culture.FormatFixed(c.value, c.decimals), c.fixed);
        // Whole values go through the integer path too.
        if (c.value == std::floor(c.value) && c.decimals == 0) {
            // The value has no fraction here, so the cast loses nothing and both paths must write
            // the same text.
            const long long whole = static_cast<long long>(c.value);
            EXPECT_TRUE(GroupedAs(c, culture.FormatNumber(whole)));
            EXPECT_EQ(culture.FormatFixed(whole), c.fixed);
        }
    }
}

// Small whole numbers are written once per culture and then handed out
// again: the second answer, and the answer around the end of the remembered
// range, read as the same number formatted on the floating-point path.
TEST(Culture, RememberedWholeNumbersReadAsFreshlyFormattedOnes) {
    // ar-EG is in the list because it writes its own digits, so a remembered text in ASCII digits
    // would be noticed.
    for (const char* name : {"en-US", "de-DE", "ar-EG", "hi-IN", "fr-FR"}) {
        const Culture culture = Named(name);
        // 999 and 1000 lie on either side of the first group separator.
        for (const long long value : {0LL, 7LL, 999LL, 1000LL, 1023LL, 1024LL, 5000LL}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(value));
            // These values are small enough for a double to hold exactly. The conversion just
            // selects the floating-point overload, which serves as the reference.
            const double same = static_cast<double>(value);
            const std::string grouped = culture.FormatNumber(value);
            EXPECT_EQ(grouped, culture.FormatNumber(same, 0));
            // Asked a second time, so the answer can come from the remembered texts. It must equal
            // the first.
            EXPECT_EQ(culture.FormatNumber(value), grouped);
            const std::string plain = culture.FormatPlain(value);
            EXPECT_EQ(plain, culture.FormatPlain(same));
            EXPECT_EQ(culture.FormatPlain(value), plain);
        }
        // Negative numbers are not remembered, and keep their sign.
        EXPECT_EQ(culture.FormatPlain(-7LL), culture.FormatPlain(-7.0));
    }
}

TEST(Culture, FloatsRoundFromTheirShortestDigits) {
    const Culture culture = Named("en-US");
    // 0.745f is stored as 0.74500000476...; 0.145f as 0.14499999582...: each
    // rounds as the number it prints as, the number a player would expect.
    EXPECT_EQ(culture.FormatFixed(0.745f * 100.0f, 0), "75");
    EXPECT_EQ(culture.FormatFixed(0.145f, 2), "0.15");
    // The double nearest to 1.005 lies slightly below it, so rounding the stored value would give
    // 1.00. Rounding the shortest digits, 1.005, gives 1.01.
    EXPECT_EQ(culture.FormatFixed(1.005, 2), "1.01");
    EXPECT_EQ(culture.FormatNumber(16777216.0f), "16,777,216");
    // 1e21 is far beyond the range of long long, about 9.2e18, so a whole double can't simply be
    // cast and sent down the integer path.
    EXPECT_EQ(culture.FormatNumber(1e21, 0), "1,000,000,000,000,000,000,000");
    // Negative zero is written without its sign.
    EXPECT_EQ(culture.FormatFixed(-0.0f, 0), "0");
}

// The smallest long long has no positive counterpart, so writing the sign and then negating the
// value would overflow. Its exact digits are expected both grouped and padded. Values that are not
// finite give NaN or the infinity sign, with a minus in front for negative infinity.
TEST(Culture, ExtremeIntegersAndNonFiniteValues) {
    const Culture culture = Named("en-US");
    EXPECT_EQ(culture.FormatNumber(std::numeric_limits<long long>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(culture.FormatNumber(std::numeric_limits<int>::max()), "2,147,483,647");
    EXPECT_EQ(culture.FormatPadded(std::numeric_limits<long long>::min(), 2), "-9223372036854775808");
    EXPECT_EQ(culture.FormatFixed(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(culture.FormatNumber(std::numeric_limits<float>::infinity()), "\xE2\x88\x9E");
    EXPECT_EQ(culture.FormatNumber(-std::numeric_limits<double>::infinity()), "-\xE2\x88\x9E");
}

// The digit count is a minimum: longer numbers keep all their digits, as 12345 does with 2. The
// sign is not counted, so -5 with 2 gives -05. No group separators are written, even for 1234567
// in hi-IN.
TEST(Culture, ZeroPaddedIntegers) {
    struct Case {
        const char* culture;
        long long value;
        int digits;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"en-US", 2, 2, "02"},     {"en-US", 0, 2, "00"},        {"en-US", 59, 2, "59"},
        {"en-US", 100, 2, "100"},  {"en-US", 12345, 2, "12345"}, {"en-US", -5, 2, "-05"},
        {"en-US", 7, 3, "007"},    {"de-DE", 1234, 2, "1234"},   {"hi-IN", 1234567, 2, "1234567"},
        {"fr-FR", 9, 2, "09"},     {"en-US", 7, 1, "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Named(c.culture).FormatPadded(c.value, c.digits), c.text) << c.culture << " " << c.value;
    }
    // A fractional value is rounded first.
    EXPECT_EQ(Named("en-US").FormatPadded(5.5, 2), "06");
    // 1.25 rounds to 1 and is then padded to 01. This is also the float overload, where the line
    // above uses a double.
    EXPECT_EQ(Named("en-US").FormatPadded(1.25f, 2), "01");
}

// The expected texts are UTF-8 bytes. The Swedish one is split into two literals because a hex
// escape takes every hex digit that follows, so a 3 written directly after it would become part of
// the escape.
TEST(Culture, TheCulturesOwnDigitsAndSigns) {
    const Culture arabic = Named("ar-EG");
    // Arabic-Indic digits and the Arabic thousands separator.
    EXPECT_EQ(arabic.FormatNumber(12345), "\xD9\xA1\xD9\xA2\xD9\xAC\xD9\xA3\xD9\xA4\xD9\xA5");
    // Swedish writes a minus sign, not a hyphen.
    EXPECT_EQ(Named("sv-SE").FormatFixed(-3), "\xE2\x88\x92" "3");
}

TEST(Culture, PlainNumbersUseTheDecimalSeparator) {
    EXPECT_EQ(Named("en-US").FormatPlain(12.5), "12.5");
    EXPECT_EQ(Named("de-DE").FormatPlain(12.5), "12,5");
    // The float must be written from its own shortest digits. Widened to double first, 0.1f would
    // show as 0.10000000149.
    EXPECT_EQ(Named("de-DE").FormatPlain(0.1f), "0,1");
    EXPECT_EQ(Named("de-DE").FormatPlain(1234567LL), "1234567");
}

// Parsing must undo the grouped, fixed and plain forms, in cultures that differ in separators,
// minus sign and digits. No value has more than two decimals, so formatting with 2 loses nothing
// and the number read back can be compared with the original.
TEST(Culture, NumbersReadBackInTheirCulture) {
    const std::vector<const char*> cultures = {"en-US", "de-DE", "fr-FR", "hi-IN", "de-CH", "sv-SE", "ar-EG", "es-ES"};
    const std::vector<double> values = {0, 1, -1, 12345, 1234567, -1234567.25, 0.5, 999999.99};
    for (const char* name : cultures) {
        const Culture culture = Named(name);
        for (double value : values) {
            for (const std::string& text : {culture.FormatNumber(value, 2), culture.FormatFixed(value, 2), culture.FormatPlain(value)}) {
                const std::optional<double> back = culture.ParseNumber(text);
                ASSERT_TRUE(back.has_value()) << name << " \"" << text << '"';
                EXPECT_DOUBLE_EQ(*back, value) << name << " \"" << text << '"';
            }
        }
    }
    const Culture english = Named("en-US");
    // The whole text must be a number. One that merely starts like a number, such as 12a or 12 345
    // dogs, is refused and not cut short.
    for (const char* junk : {"", "  ", "12a", "1,2,3,x", "abc", "12 345 dogs"}) {
        EXPECT_FALSE(english.ParseNumber(junk).has_value()) << junk;
    }
    // A plain space where the culture writes a narrow one reads the same.
    EXPECT_EQ(Named("fr-FR").ParseNumber("12 345,5"), 12345.5);
}

}  // namespace
