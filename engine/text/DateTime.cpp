/*
 * Converts calendar dates to and from day and second counts, reads and writes their invariant
 * text, and supplies the current moment. The arithmetic counts days from 1970-01-01, and kMinDay
 * shifts them so that 0001-01-01 is day 0. Now asks one clock shared by the whole program, which
 * reads the local system time until a ScopedNow replaces it for its lifetime. The clock has no
 * lock, so it must not be replaced while another thread calls Now.
 */
#include "engine/text/DateTime.h"

#include <cstdio>

#include <ctime>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (any year), after the
// well-known civil-from-days construction: years start in March, so the leap
// day is the last day of its year and eras of 400 years repeat exactly.
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
    // January and February count as the end of the year before: 2024-02-29 is the last day of the
    // year that began in March 2023.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // falls in era -1 as year 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March as 0, and the fraction yields the days before each: 31 for April, 61
    // for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year = 1970;
    int month = 1;
    int day = 1;
};

// The inverse of DaysFromCivil; both must keep the same shift and the same March-based year.
CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 is exact. For the last day of
    // an era, 146096 - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day 30 gives 0 (March 31) and day 31 gives 1 (April 1). Indexes 10 and 11 are January and
    // February, which belong to the next calendar year.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    date.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

constexpr int64_t kMinDay = DaysFromCivil(1, 1, 1);
static_assert(kMinDay == -719162, "0001-01-01 is 719162 days before 1970-01-01");
constexpr int64_t kSecondsPerDay = 86400;

DateTime SystemNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        Log::Error("The local time is unknown; the earliest date is used");
        return DateTime::MinValue();
    }
    // A leap second (tm_sec 60) is read as the last second of its minute.
    const std::optional<DateTime> moment = DateTime::FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                                local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
    if (!moment) {
        Log::Error("The local time {0}-{1}-{2} is outside the representable dates; the earliest date is used",
                   local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        return DateTime::MinValue();
    }
    return *moment;
}

// The clock is built on first use, so Now also works while other static objects are still being
// initialized.
std::function<DateTime()>& Clock() {
    static std::function<DateTime()> clock = SystemNow;
    return clock;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; with 0 days, no day of such a month can be valid.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::Now() { return Clock()(); }

std::optional<DateTime> DateTime::FromFields(int year, int month, int day, int hour, int minute, int second) {
    const DateTime moment{year, month, day, hour, minute, second};
    if (!moment.IsValid()) return std::nullopt;
    return moment;
}

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int64_t DateTime::DayNumber() const { return DaysFromCivil(year, month, day) - kMinDay; }

// DayNumber is 64-bit, which keeps the product from overflowing: the last moment of 9999 is
// 315537897599.
int64_t DateTime::SecondsSinceMin() const { return DayNumber() * kSecondsPerDay + hour * 3600 + minute * 60 + second; }

// Clamps out-of-range counts to the first or last moment, which also keeps the division and
// remainder non-negative. 90061 is day 1 with 3661 seconds left: 0001-01-02 01:01:01.
DateTime DateTime::FromSecondsSinceMin(int64_t seconds) {
    const int64_t lowest = 0;
    const int64_t highest = MaxValue().SecondsSinceMin();
    if (seconds < lowest) seconds = lowest;
    if (seconds > highest) seconds = highest;
    const int64_t days = seconds / kSecondsPerDay;
    const int64_t rest = seconds % kSecondsPerDay;
    const CivilDate date = CivilFromDays(days + kMinDay);
    return DateTime{static_cast<int>(date.year), date.month, date.day, static_cast<int>(rest / 3600),
                    static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

ScopedNow::ScopedNow(DateTime fixed) : ScopedNow(std::function<DateTime()>([fixed] { return fixed; })) {}

// Saves the old clock before installing the new one, and the destructor puts it back. Nested
// instances must therefore end in reverse order.
ScopedNow::ScopedNow(std::function<DateTime()> clock) : previous(std::move(Clock())) { Clock() = std::move(clock); }

ScopedNow::~ScopedNow() { Clock() = std::move(previous); }

std::string DateTime::InvariantText() const {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
    return text;
}

std::optional<DateTime> DateTime::FromInvariantText(std::string_view text) {
    // Exactly "MM/dd/yyyy HH:mm:ss": two, two, four, two, two and two digits.
    static constexpr std::string_view kShape = "00/00/0000 00:00:00";
    if (text.size() != kShape.size()) return std::nullopt;
    int fields[6] = {};
    int field = 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char c = text[i];
        if (kShape[i] != '0') {
            if (c != kShape[i]) return std::nullopt;
            // The shape has five separators, so the index ends at 5, the last field.
            ++field;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        fields[field] = fields[field] * 10 + (c - '0');
    }
    // The text has the month first, so the fields are reordered here. FromFields then refuses
    // well-formed but impossible dates such as "02/30/2026".
    return FromFields(fields[2], fields[0], fields[1], fields[3], fields[4], fields[5]);
}

}  // namespace eng
