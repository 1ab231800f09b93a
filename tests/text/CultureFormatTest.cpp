// Composite texts for the player: placeholders with number forms, in a
// culture, against the invariant log format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/text/CultureFormat.h"

namespace {

using eng::Culture;
using eng::FormatCulture;

// An unknown name gives the default culture instead of failing the test, so a misspelt name here
// would show up as en-US output.
Culture Named(const std::string& name) { return Culture::FindOrDefault(name); }

// The texts are built while the table is filled, and the loop at the end merely compares them.
// Width counts characters, not bytes: in fr-FR, 1234 becomes five characters but seven bytes, and
// {0,7:N0} still puts two spaces before it. A text that already fills its width gets no padding,
// as 1,234 does in {0,-5:N0}.
TEST(FormatCulture, TheGamesTextsAcrossCultures) {
    // The UTF-8 form of U+202F, the narrow no-break space: three bytes, one character.
    const std::string nnbsp = "\xE2\x80\xAF";
    struct Case {
        const char* culture;
        std::string got;
        std::string want;
    };
    const Culture en = Named("en-US");
    const Culture de = Named("de-DE");
    const Culture fr = Named("fr-FR");
    const Culture hi = Named("hi-IN");
    const std::vector<Case> cases = {
        {"en-US", FormatCulture(en, "{0:N0}", 12345), "12,345"},
        {"de-DE", FormatCulture(de, "{0:N0}", 12345), "12.345"},
        {"fr-FR", FormatCulture(fr, "{0:N0}", 12345), "12" + nnbsp + "345"},
        {"hi-IN", FormatCulture(hi, "{0:N0}", 1234567), "12,34,567"},
        {"en-US", FormatCulture(en, "{0:F0}%", 0.745f * 100.0f), "75%"},
        {"de-DE", FormatCulture(de, "{0:F0}%", 33.3333f), "33%"},
        {"en-US", FormatCulture(en, "{0:F0}%", 100.0f), "100%"},
        {"en-US", FormatCulture(en, "{0:00}:{1:00}", 2, 0), "02:00"},
        {"en-US", FormatCulture(en, "{0:00}:{1:00}", 1, 1), "01:01"},
        {"de-DE", FormatCulture(de, "{0:00}:{1:00}", 1, 30), "01:30"},
        {"en-US", FormatCulture(en, "{0:00}:{1:00}", 100, 5), "100:05"},
        {"en-US", FormatCulture(en, "{0} / {1}", 12, 40), "12 / 40"},
        {"de-DE", FormatCulture(de, "{0}", 12.5), "12,5"},
        {"en-US", FormatCulture(en, "{0:N2}", 1234.5), "1,234.50"},
        {"en-US", FormatCulture(en, "{0:N}", 1234.5), "1,234.50"},
        {"de-DE", FormatCulture(de, "{0:F1}", 2.25), "2,3"},
        {"en-US", FormatCulture(en, "{0:D3}", 7), "007"},
        {"en-US", FormatCulture(en, "{0:n0}", 1000), "1,000"},
        {"en-US", FormatCulture(en, "{0:G}", 1000), "1000"},
        {"en-US", FormatCulture(en, "Best: {0:N0}!", 1000000u), "Best: 1,000,000!"},
        {"en-US", FormatCulture(en, "{1}{0}", "a", "b"), "ba"},
        {"en-US", FormatCulture(en, "{{{0}}}", 5), "{5}"},
        {"de-DE", FormatCulture(de, "{0}", eng::DateTime{2026, 12, 23, 14, 53, 55}), "23.12.2026 14:53:55"},
        {"de-DE", FormatCulture(de, "{0:G}", eng::DateTime::MinValue()), "01.01.0001 00:00:00"},
        {"en-US", FormatCulture(en, "[{0,5}]", 42), "[   42]"},
        {"en-US", FormatCulture(en, "[{0,-5:N0}]", 1234), "[1,234]"},
        {"fr-FR", FormatCulture(fr, "[{0,7:N0}]", 1234), "[  1" + nnbsp + "234]"},
    };
    // The culture is printed on a mismatch because several rows share the same format string.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.culture;
}

// A placeholder that can't be filled is copied to the output exactly as written, and nothing is
// thrown. The rows cover an index with no argument, a form that is not supported, a form that
// doesn't fit the argument's type (D2 on 1.5, N0 on a date), a malformed index or width, and
// unbalanced braces.
TEST(FormatCulture, BadPlaceholdersStayVisible) {
    const Culture en = Named("en-US");
    struct Case {
        std::string got;
        std::string want;
    };
    const std::vector<Case> cases = {
        {FormatCulture(en, "{1}", 5), "{1}"},
        {FormatCulture(en, "{0:X4}", 5), "{0:X4}"},
        {FormatCulture(en, "{0:D2}", 1.5), "{0:D2}"},
        {FormatCulture(en, "{0:N0}", eng::DateTime{}), "{0:N0}"},
        {FormatCulture(en, "{0:Nx}", 5), "{0:Nx}"},
        {FormatCulture(en, "{0:G3}", 5), "{0:G3}"},
        {FormatCulture(en, "{a}", 5), "{a}"},
        {FormatCulture(en, "{0,x}", 5), "{0,x}"},
        {FormatCulture(en, "open {0", 5), "open {0"},
        {FormatCulture(en, "close }", 5), "close }"},
        {FormatCulture(en, "{-1}", 5), "{-1}"},
        // A text has no number form: it is shown as it is.
        {FormatCulture(en, "{0:N0}", "770"), "770"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Each block ends its own ScopedCulture before the next begins. The same number then shows that
// the grouping follows the current culture: threes in de-DE, but a three followed by twos in
// hi-IN.
TEST(FormatCulture, TheCurrentCultureIsUsedWhenNoneIsGiven) {
    {
        eng::ScopedCulture scoped("de-DE");
        EXPECT_EQ(FormatCulture("{0:N0}", 1234567), "1.234.567");
    }
    {
        eng::ScopedCulture scoped("hi-IN");
        EXPECT_EQ(FormatCulture("{0:N0}", 1234567), "12,34,567");
    }
}

// Formatting into a kept text replaces what it held (a longer text before, a
// shorter one after), in the current culture, the same as the returned form.
TEST(FormatCulture, FormattingIntoAKeptTextReplacesIt) {
    eng::ScopedCulture scoped("de-DE");
    std::string label = "a much longer text held before";
    // The second placeholder has no form, so 1234567 is written without group separators even in
    // de-DE.
    eng::FormatCultureInto(label, "{0}/{1}", 12, 1234567);
    EXPECT_EQ(label, FormatCulture("{0}/{1}", 12, 1234567));
    // The new text is far shorter than the one before it, so leftover characters would show. 74.5
    // is a tie and rounds away from zero, to 75.
    eng::FormatCultureInto(label, "{0:F0}%", 74.5f);
    EXPECT_EQ(label, "75%");
    eng::FormatCultureInto(label, "{0:N0}", 1234567);
    EXPECT_EQ(label, "1.234.567");
}

// The same arguments go through both formatters under a German culture. Format keeps the point in
// 12.5 and FormatCulture writes 12,5. Neither groups 1234567, since a bare placeholder asks for
// the plain form.
TEST(FormatCulture, LogTextsStayInvariantWhateverTheCulture) {
    eng::ScopedCulture scoped("de-DE");
    EXPECT_EQ(eng::Format("{0} {1}", 12.5, 1234567), "12.5 1234567");
    EXPECT_EQ(FormatCulture("{0} {1}", 12.5, 1234567), "12,5 1234567");
}

}  // namespace
