#include "engine/text/Culture.h"

#include <pthread.h>
#include <unicode/decimfmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/System.h"

namespace eng {

namespace {

constexpr int kMaxDecimals = 20;
constexpr int kMaxPadding = 64;
constexpr const char* kDefaultName = "en-US";
constexpr double kMillisecondsPerSecond = 1000.0;
// Seconds from 0001-01-01 to 1970-01-01, ICU's zero (719162 days).
constexpr int64_t kUnixEpochSeconds = 719162LL * 86400;

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString Unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The shortest decimal text that reads back as the same value ("74.5",
// "1e+20"), which ICU then rounds as a decimal.
template <typename T>
std::string ShortestDigits(T value) {
    char buffer[64] = {};
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The languages ICU has data for ("en", "de", "hi", ...), read from the
// names of its available locales ("en_US", "zh_Hant_TW"): ICU lists them
// canonical, so the part before the first separator is the language of the
// locale named, and reading it is a few hundred times cheaper than making
// a Locale of each name.
const std::set<std::string>& KnownLanguages() {
    static const std::set<std::string> languages = [] {
        std::set<std::string> found;
        const int32_t count = uloc_countAvailable();
        for (int32_t i = 0; i < count; ++i) {
            const std::string_view name = uloc_getAvailable(i);
            found.emplace(name.substr(0, name.find_first_of("_-@")));
        }
        return found;
    }();
    return languages;
}

// Unicode spaces that cultures put in dates (U+202F before "PM", U+00A0),
// read as a plain space so a text whose spaces were changed on the way (or
// written by an older version of the culture data) still reads back.
icu::UnicodeString PlainSpaces(icu::UnicodeString text) {
    for (const UChar32 space : {0x202F, 0x00A0, 0x2009, 0x2007}) text.findAndReplace(icu::UnicodeString(space), " ");
    return text;
}

// A date pattern with every year field widened to four digits ("M/d/yy" ->
// "M/d/yyyy"), so a year is never cut to two digits and guessed back.
icu::UnicodeString FullYears(const icu::UnicodeString& pattern) {
    icu::UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length();) {
        const UChar c = pattern.charAt(i);
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u'y') {
            while (i < pattern.length() && pattern.charAt(i) == u'y') ++i;
            out.append(u"yyyy");
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

icu::UnicodeString PatternOf(icu::DateFormat* format) {
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
    delete format;
    return pattern;
}

// A formatter for `pattern` on the proleptic Gregorian calendar in UTC: the
// moment is a wall-clock reading with no zone, so no daylight-saving gap or
// calendar switch may move it.
std::unique_ptr<icu::SimpleDateFormat> MakeDateFormat(const icu::UnicodeString& pattern, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    calendar->setLenient(false);
    format->adoptCalendar(calendar.release());
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// The moment the whole of text names, or nothing.
std::optional<UDate> ReadWhole(const icu::SimpleDateFormat& format, const icu::UnicodeString& text) {
    if (text.isEmpty()) return std::nullopt;
    icu::ParsePosition position(0);
    const UDate parsed = format.parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
    return parsed;
}

double ToUDate(const DateTime& moment) {
    return static_cast<double>(moment.SecondsSinceMin() - kUnixEpochSeconds) * kMillisecondsPerSecond;
}

}  // namespace

struct Culture::Impl {
    enum class Form { Grouped, Fixed, Padded, Plain };

    std::string name;
    // The locale with the Gregorian calendar chosen.
    icu::Locale locale;

    // Copies of a culture share this Impl, on any thread: the formatters below
    // are made on first use and ICU's date formats must not be used by two
    // threads at once, so every use holds this lock.
    mutable std::mutex mutex;
    mutable std::map<std::pair<Form, int>, icu::number::LocalizedNumberFormatter> numbers;
    mutable std::unique_ptr<icu::NumberFormat> numberReader;
    // The texts of the whole numbers below kRememberedWholeNumbers in the
    // plain and the grouped form, each written on its first use (an empty
    // entry is one not yet written; no number is written as nothing).
    static constexpr long long kRememberedWholeNumbers = 1024;
    mutable std::vector<std::string> plainWhole = std::vector<std::string>(kRememberedWholeNumbers);
    mutable std::vector<std::string> groupedWhole = std::vector<std::string>(kRememberedWholeNumbers);
    mutable std::unique_ptr<icu::SimpleDateFormat> dateWriter;
    mutable std::unique_ptr<icu::SimpleDateFormat> dateReader;
    // The last moment written and its text: a match start writes the same
    // second's date as the match before it (the day's best is dated), and
    // the writer always gives one moment the same text.
    mutable std::optional<DateTime> lastWritten;
    mutable std::string lastWrittenText;

    const icu::number::LocalizedNumberFormatter& Number(Form form, int digits) const {
        const auto key = std::make_pair(form, digits);
        auto found = numbers.find(key);
        if (found != numbers.end()) return found->second;
        namespace number = icu::number;
        auto format = number::NumberFormatter::withLocale(locale)
                          .roundingMode(UNUM_ROUND_HALFUP)
                          .sign(UNUM_SIGN_NEGATIVE)
                          .grouping(form == Form::Grouped ? UNUM_GROUPING_ON_ALIGNED : UNUM_GROUPING_OFF);
        switch (form) {
            case Form::Grouped:
            case Form::Fixed: format = format.precision(number::Precision::fixedFraction(digits)); break;
            case Form::Padded:
                format = format.precision(number::Precision::integer()).integerWidth(number::IntegerWidth::zeroFillTo(digits));
                break;
            case Form::Plain: format = format.precision(number::Precision::unlimited()); break;
        }
        return numbers.emplace(key, std::move(format)).first->second;
    }

    std::string Decimal(Form form, int digits, const std::string& decimal) const {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text =
            Number(form, digits).formatDecimal(icu::StringPiece(decimal.data(), static_cast<int32_t>(decimal.size())), status).toString(status);
        return U_SUCCESS(status) ? Utf8(text) : decimal;
    }

    template <typename T>
    std::string Floating(Form form, int digits, T value) const {
        const std::lock_guard lock(mutex);
        if (std::isfinite(value)) return Decimal(form, digits, ShortestDigits(value));
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = Number(form, digits).formatDouble(static_cast<double>(value), status).toString(status);
        return U_SUCCESS(status) ? Utf8(text) : ShortestDigits(value);
    }

    std::string Integer(Form form, int digits, long long value) const {
        const std::lock_guard lock(mutex);
        // Small whole numbers (a shot's pegs and points, a count) are what
        // labels show in play: each is formatted once and then copied.
        std::vector<std::string>* remembered = nullptr;
        if (digits == 0 && value >= 0 && value < kRememberedWholeNumbers) {
            if (form == Form::Plain) remembered = &plainWhole;
            else if (form == Form::Grouped) remembered = &groupedWhole;
        }
        if (remembered && !(*remembered)[static_cast<size_t>(value)].empty())
            return (*remembered)[static_cast<size_t>(value)];
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = Number(form, digits).formatInt(static_cast<int64_t>(value), status).toString(status);
        if (!U_SUCCESS(status)) return std::to_string(value);
        std::string written = Utf8(text);
        if (remembered) (*remembered)[static_cast<size_t>(value)] = written;
        return written;
    }

    // The general form's pattern: short date (full years), a space, the time
    // with seconds and no zone.
    icu::UnicodeString GeneralPattern() const {
        const icu::UnicodeString date = FullYears(PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)));
        const icu::UnicodeString time = PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
        return date + icu::UnicodeString(u" ") + time;
    }

    bool PrepareDates() const {
        if (dateWriter && dateReader) return true;
        const icu::UnicodeString pattern = GeneralPattern();
        dateWriter = MakeDateFormat(pattern, locale);
        dateReader = MakeDateFormat(PlainSpaces(pattern), locale);
        if (!dateWriter || !dateReader) {
            Log::Error("Dates cannot be formatted for culture {0}", name);
            dateWriter.reset();
            dateReader.reset();
            return false;
        }
        return true;
    }
};

namespace {

// One Impl per culture name, so every copy and every later Find share the
// formatters already built. Engines on several threads look cultures up at
// once: the registry is guarded.
std::map<std::string, std::shared_ptr<Culture::Impl>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Culture::Impl>, std::less<>> registry;
    return registry;
}

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// A process forked while another thread formats with a culture would
// inherit that culture's lock held by a thread that does not exist in it
// (the aim bot forks its candidates from matches running beside others):
// the fork waits until no culture is in use and the lock is taken by nobody.
void LockCulturesForFork() {
    RegistryMutex().lock();
    for (auto& [name, impl] : Registry()) impl->mutex.lock();
}

void UnlockCulturesAfterFork() {
    for (auto& [name, impl] : Registry()) impl->mutex.unlock();
    RegistryMutex().unlock();
}

[[maybe_unused]] const bool kForkGuarded =
    pthread_atfork(LockCulturesForFork, UnlockCulturesAfterFork, UnlockCulturesAfterFork) == 0;

// The current culture is the thread's own: an engine runs on one thread, and
// engines running side by side on other threads are not affected when one of
// them changes it.
std::optional<Culture>& CurrentSlot() {
    thread_local std::optional<Culture> current;
    return current;
}

// The shared Impl of a culture name, made on first use.
std::shared_ptr<Culture::Impl> Shared(const std::string& name, icu::Locale locale) {
    const std::lock_guard lock(RegistryMutex());
    auto& registry = Registry();
    if (auto found = registry.find(name); found != registry.end()) return found->second;
    auto impl = std::make_shared<Culture::Impl>();
    impl->name = name;
    // Dates are on the Gregorian calendar in every culture (see Culture.h).
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    impl->locale = locale;
    // Whole numbers, the commonest form of a label updated in play, are
    // formatted without first building their formatters in a frame.
    using Form = Culture::Impl::Form;
    for (const Form form : {Form::Grouped, Form::Fixed, Form::Plain}) impl->Number(form, 0);
    registry.emplace(name, impl);
    return impl;
}

}  // namespace

Culture::Culture(std::shared_ptr<Impl> impl_) : impl(std::move(impl_)) {}

std::optional<Culture> Culture::Find(std::string_view requested) {
    std::string tag(requested);
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
    if (KnownLanguages().count(locale.getLanguage()) == 0) return std::nullopt;
    std::string name = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || name.empty()) return std::nullopt;
    return Culture(Shared(name, locale));
}

Culture Culture::Default() {
    // Made without a look-up by name: en-US is the culture of every process
    // whose environment names none, and it is always there (an ICU without
    // its locale data still formats with its root data).
    return Culture(Shared(kDefaultName, icu::Locale::getUS()));
}

Culture Culture::FindOrDefault(std::string_view name) {
    if (std::optional<Culture> culture = Find(name)) return *culture;
    Log::Error("Unknown culture \"{0}\"; {1} is used", name, kDefaultName);
    return Default();
}

const Culture& Culture::Current() {
    std::optional<Culture>& current = CurrentSlot();
    if (!current) current = FromUserPreference();
    return *current;
}

void Culture::SetCurrent(const Culture& culture) { CurrentSlot() = culture; }

std::optional<Culture> Culture::FromPosixLocale(std::string_view name) {
    // "de_DE.UTF-8@euro" -> "de_DE"
    const size_t end = name.find_first_of(".@");
    const std::string_view base = name.substr(0, end);
    if (base.empty() || base == "C" || base == "POSIX") return std::nullopt;
    return Find(base);
}

Culture Culture::FromUserPreference() {
    for (const std::string& tag : system::PreferredLocales())
        if (std::optional<Culture> chosen = FromPosixLocale(tag)) return *chosen;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        if (std::optional<Culture> culture = FromPosixLocale(value)) return *culture;
    }
    return Default();
}

const std::string& Culture::Name() const { return impl->name; }

std::string Culture::FormatNumber(double value, int decimals) const {
    return impl->Floating(Impl::Form::Grouped, std::clamp(decimals, 0, kMaxDecimals), value);
}

std::string Culture::FormatNumber(float value, int decimals) const {
    return impl->Floating(Impl::Form::Grouped, std::clamp(decimals, 0, kMaxDecimals), value);
}

std::string Culture::FormatNumber(long long value, int decimals) const {
    return impl->Integer(Impl::Form::Grouped, std::clamp(decimals, 0, kMaxDecimals), value);
}

std::string Culture::FormatFixed(double value, int decimals) const {
    return impl->Floating(Impl::Form::Fixed, std::clamp(decimals, 0, kMaxDecimals), value);
}

std::string Culture::FormatFixed(float value, int decimals) const {
    return impl->Floating(Impl::Form::Fixed, std::clamp(decimals, 0, kMaxDecimals), value);
}

std::string Culture::FormatFixed(long long value, int decimals) const {
    return impl->Integer(Impl::Form::Fixed, std::clamp(decimals, 0, kMaxDecimals), value);
}

std::string Culture::FormatPadded(long long value, int digits) const {
    return impl->Integer(Impl::Form::Padded, std::clamp(digits, 1, kMaxPadding), value);
}

std::string Culture::FormatPadded(double value, int digits) const {
    return impl->Floating(Impl::Form::Padded, std::clamp(digits, 1, kMaxPadding), value);
}

std::string Culture::FormatPadded(float value, int digits) const {
    return impl->Floating(Impl::Form::Padded, std::clamp(digits, 1, kMaxPadding), value);
}

std::string Culture::FormatPlain(long long value) const { return impl->Integer(Impl::Form::Plain, 0, value); }

std::string Culture::FormatPlain(double value) const { return impl->Floating(Impl::Form::Plain, 0, value); }

std::string Culture::FormatPlain(float value) const { return impl->Floating(Impl::Form::Plain, 0, value); }

std::optional<double> Culture::ParseNumber(std::string_view text) const {
    if (text.size() > kMaxParsedText) return std::nullopt;
    const std::lock_guard lock(impl->mutex);
    if (!impl->numberReader) {
        UErrorCode status = U_ZERO_ERROR;
        impl->numberReader.reset(icu::NumberFormat::createInstance(impl->locale, status));
        if (U_FAILURE(status)) {
            impl->numberReader.reset();
            Log::Error("Numbers cannot be read for culture {0}", impl->name);
            return std::nullopt;
        }
    }
    const icu::UnicodeString input = PlainSpaces(Unicode(text)).trim();
    if (input.isEmpty()) return std::nullopt;
    icu::Formattable result;
    icu::ParsePosition position(0);
    // Grouping separators that are Unicode spaces were read as plain spaces
    // above; read them back the same way.
    auto* reader = impl->numberReader.get();
    reader->parse(input, result, position);
    if (position.getIndex() != input.length()) {
        // A culture whose group separator is a (narrow) no-break space.
        if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(reader)) {
            icu::DecimalFormatSymbols symbols(*decimal->getDecimalFormatSymbols());
            const icu::UnicodeString separator = PlainSpaces(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
            icu::UnicodeString withoutGroups = input;
            if (separator == icu::UnicodeString(u" ")) withoutGroups.findAndReplace(separator, icu::UnicodeString());
            position.setIndex(0);
            reader->parse(withoutGroups, result, position);
            if (position.getIndex() != withoutGroups.length()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return value;
}

std::string Culture::FormatDateTime(const DateTime& moment) const {
    DateTime shown = moment;
    if (!moment.IsValid()) {
        Log::Error("The date {0}-{1}-{2} {3}:{4}:{5} is not a valid moment; the earliest date is written instead", moment.year,
                   moment.month, moment.day, moment.hour, moment.minute, moment.second);
        shown = DateTime::MinValue();
    }
    const std::lock_guard lock(impl->mutex);
    if (impl->lastWritten == shown) return impl->lastWrittenText;
    if (!impl->PrepareDates()) return {};
    icu::UnicodeString text;
    impl->dateWriter->format(ToUDate(shown), text);
    impl->lastWrittenText = Utf8(text);
    impl->lastWritten = shown;
    return impl->lastWrittenText;
}

std::optional<DateTime> Culture::ParseDateTime(std::string_view text) const {
    // ICU's reader slows down with the square of a text's length; no
    // culture's form comes near this.
    if (text.size() > kMaxParsedText) return std::nullopt;
    const std::lock_guard lock(impl->mutex);
    if (!impl->PrepareDates()) return std::nullopt;
    const icu::UnicodeString exact = Unicode(text).trim();
    // The text as written first; then with every Unicode space read as a
    // plain one, for a text whose spaces were changed on the way (or written
    // by older culture data, which had a plain space before "PM").
    std::optional<UDate> parsed = ReadWhole(*impl->dateWriter, exact);
    if (!parsed) parsed = ReadWhole(*impl->dateReader, PlainSpaces(exact));
    if (!parsed) return std::nullopt;
    const double seconds = std::floor(*parsed / kMillisecondsPerSecond) + static_cast<double>(kUnixEpochSeconds);
    if (!(seconds >= 0) || seconds > static_cast<double>(DateTime::MaxValue().SecondsSinceMin())) return std::nullopt;
    return DateTime::FromSecondsSinceMin(static_cast<int64_t>(seconds));
}

ScopedCulture::ScopedCulture(const Culture& culture) : previous(Culture::Current()) { Culture::SetCurrent(culture); }

ScopedCulture::ScopedCulture(std::string_view name) : ScopedCulture(Culture::FindOrDefault(name)) {}

ScopedCulture::~ScopedCulture() { Culture::SetCurrent(previous); }

}  // namespace eng
