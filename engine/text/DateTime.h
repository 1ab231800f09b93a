#pragma once
// A local date and time of day, to the second, on the proleptic Gregorian
// calendar from 0001-01-01 00:00:00 to 9999-12-31 23:59:59.
//
// It is a wall-clock reading with no time zone: what the device's clock showed
// when it was taken. It is stored as text in a culture's general form (see
// Culture::FormatDateTime) and compared field by field.
//
// Now() reads the device's local clock. It is for calendar questions only
// ("is it a new day since the last best score?"); game timing never reads it.
// Tests replace the clock with ScopedNow.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The earliest and latest representable moments.
    static constexpr DateTime MinValue() { return DateTime{}; }
    static constexpr DateTime MaxValue() { return DateTime{9999, 12, 31, 23, 59, 59}; }

    // The device's local date and time (or the clock a ScopedNow installed).
    static DateTime Now();

    // The fields as a moment, when they name a real one in range (no 30
    // February, no hour 24); nothing otherwise.
    static std::optional<DateTime> FromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // The culture-independent form "MM/dd/yyyy HH:mm:ss" ("12/26/2026
    // 14:05:09"), and its reading: nothing unless the whole text is one
    // valid moment in that form.
    std::string InvariantText() const;
    static std::optional<DateTime> FromInvariantText(std::string_view text);

    // True when every field is in range and the day exists in its month.
    bool IsValid() const;
    // The same day at midnight.
    DateTime Date() const { return DateTime{year, month, day, 0, 0, 0}; }

    // Days since 0001-01-01 and seconds since 0001-01-01 00:00:00, for
    // arithmetic and conversion. Defined for valid moments only.
    int64_t DayNumber() const;
    int64_t SecondsSinceMin() const;
    static DateTime FromSecondsSinceMin(int64_t seconds);

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Replaces the clock behind DateTime::Now() for its lifetime (tests).
class ScopedNow {
public:
    explicit ScopedNow(DateTime fixed);
    explicit ScopedNow(std::function<DateTime()> clock);
    ~ScopedNow();
    ScopedNow(const ScopedNow&) = delete;
    ScopedNow& operator=(const ScopedNow&) = delete;

private:
    std::function<DateTime()> previous;
};

}  // namespace eng
