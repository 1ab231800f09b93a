#pragma once
// A culture: the conventions of one language and region for the numbers and
// dates shown to the player, through ICU. Log lines never use it (they stay
// invariant, see engine/core/Format.h).
//
// A culture is named by its BCP-47 tag ("en-US", "de-DE", "fr-FR", "hi-IN").
// Copies are cheap and share their formatters; use them on the main thread.
//
// The current culture is the user's preferred locale (SDL's preferred
// locales, else LC_ALL, LC_MESSAGES or LANG), unless the program sets another
// (the --culture option). Where none of those names a known culture, en-US is
// used.
//
// Number forms (the .NET-style names the game's texts use):
//   N<d>  grouped digits and d decimals: en-US 1,234,567; de-DE 12.345;
//         fr-FR 12 345 with a narrow no-break space; hi-IN 12,34,567.
//         Digits are grouped from 1,000 on in every culture.
//   F<d>  d decimals, no grouping: en-US 12.5, de-DE 12,5.
//   D<d> or a run of d zeros ("00"): an integer padded with zeros to d digits.
// Numbers are rounded half away from zero, from the shortest decimal text
// that reads back as the same float or double (so 74.5f shows as 75 with no
// decimals, not as whatever its binary expansion suggests). Digits and signs
// are the culture's own (Arabic-Indic digits in ar-EG, for example).
//
// The general date-and-time form is the culture's short date, with the year
// always written in full, a space, and its long time without a zone:
// en-US "12/23/2026 2:53:55 PM", de-DE "23.12.2026 14:53:55". Every culture
// uses the Gregorian calendar here, so a stored date means the same day to
// every reader. ParseDateTime reads back what FormatDateTime wrote in the
// same culture, for every moment from DateTime::MinValue() to MaxValue().

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/DateTime.h"

namespace eng {

class Culture {
public:
    // The culture of a BCP-47 tag (underscores are accepted, "de_DE"), or
    // nothing when ICU knows no such language or the tag is malformed.
    static std::optional<Culture> Find(std::string_view name);
    // Like Find, but logs an error and gives en-US for an unknown name.
    static Culture FindOrDefault(std::string_view name);
    // en-US, the culture used when nothing better is known.
    static Culture Default();

    // The culture that displayed texts use now on this thread (each thread,
    // like the engine running on it, has its own; it starts as the user's
    // preferred one).
    static const Culture& Current();
    static void SetCurrent(const Culture& culture);
    // The user's preferred culture, found again from the system.
    static Culture FromUserPreference();
    // The culture a POSIX locale name stands for ("de_DE.UTF-8@euro" is
    // de-DE); nothing for "C", "POSIX", empty or unknown names.
    static std::optional<Culture> FromPosixLocale(std::string_view name);

    // The canonical BCP-47 tag, e.g. "en-US".
    const std::string& Name() const;

    // "N<decimals>": grouped, with decimals.
    std::string FormatNumber(double value, int decimals = 0) const;
    std::string FormatNumber(float value, int decimals = 0) const;
    std::string FormatNumber(long long value, int decimals = 0) const;
    std::string FormatNumber(int value, int decimals = 0) const { return FormatNumber(static_cast<long long>(value), decimals); }
    // "F<decimals>": no grouping.
    std::string FormatFixed(double value, int decimals = 0) const;
    std::string FormatFixed(float value, int decimals = 0) const;
    std::string FormatFixed(long long value, int decimals = 0) const;
    std::string FormatFixed(int value, int decimals = 0) const { return FormatFixed(static_cast<long long>(value), decimals); }
    // "00", "D2": an integer with at least `digits` digits, zero-padded, no
    // grouping; a negative value keeps its sign before the digits.
    std::string FormatPadded(long long value, int digits) const;
    // The same for a fractional value, rounded to a whole number first.
    std::string FormatPadded(double value, int digits) const;
    std::string FormatPadded(float value, int digits) const;
    std::string FormatPadded(int value, int digits) const { return FormatPadded(static_cast<long long>(value), digits); }
    // The plain form: integers without grouping, floats in their shortest
    // round-trip digits, with the culture's decimal separator.
    std::string FormatPlain(long long value) const;
    std::string FormatPlain(double value) const;
    std::string FormatPlain(float value) const;

    // Reads a number written in any of the forms above, in this culture.
    // Nothing when the whole text is not one number.
    std::optional<double> ParseNumber(std::string_view text) const;

    // The general date-and-time form; an invalid moment is written as
    // DateTime::MinValue() with an error logged.
    std::string FormatDateTime(const DateTime& moment) const;
    // Reads the general form back; nothing when the text is not a moment in
    // this culture's form (for instance one written under another culture).
    std::optional<DateTime> ParseDateTime(std::string_view text) const;

    // The longest text ParseNumber and ParseDateTime read; longer ones are
    // refused before they reach ICU.
    static constexpr std::size_t kMaxParsedText = 128;

    friend bool operator==(const Culture& a, const Culture& b) { return a.Name() == b.Name(); }

    struct Impl;

private:
    explicit Culture(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl;
};

// Sets the current culture for its lifetime (tests).
class ScopedCulture {
public:
    explicit ScopedCulture(const Culture& culture);
    explicit ScopedCulture(std::string_view name);
    ~ScopedCulture();
    ScopedCulture(const ScopedCulture&) = delete;
    ScopedCulture& operator=(const ScopedCulture&) = delete;

private:
    Culture previous;
};

}  // namespace eng
