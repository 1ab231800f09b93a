// Culture (engine/text/Culture.h) in the browser: the same interface and forms as the
// ICU version natively, through the page's Intl (web/src/culture.js), so the game does
// not ship ICU's data. Numbers cross to Intl as their shortest decimal text and are
// rounded as decimals there, as ICU rounds them natively.
#include "engine/text/Culture.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/System.h"

extern "C" {
// The functions that return char* hand over memory that the caller must free, which Take does;
// null means there is no answer.
char* pegfall_intl_canonical(const char* tag);
// The form is the number behind Form, and the value crosses as text, so no digits are lost on the
// way.
char* pegfall_intl_number(const char* tag, int form, int digits, const char* value);
char* pegfall_intl_read_number(const char* tag, const char* text);
char* pegfall_intl_date(const char* tag, double milliseconds);
// Returns milliseconds since 1970, or NaN for a text that is no date, as a double has no null.
double pegfall_intl_read_date(const char* tag, const char* text);
}

namespace eng {

namespace {

// Requests are clamped rather than refused: 30 decimals become 20, and -1 becomes 0.
constexpr int kMaxDecimals = 20;
constexpr int kMaxPadding = 64;
constexpr const char* kDefaultName = "en-US";
constexpr double kMillisecondsPerSecond = 1000.0;
// Seconds from 0001-01-01 to 1970-01-01, the zero of the browser's clock.
constexpr int64_t kUnixEpochSeconds = 719162LL * 86400;

// These numbers cross to the JavaScript side as they are, so both sides must change together.
enum class Form { Grouped = 0, Fixed = 1, Padded = 2, Plain = 3 };

// A text the JavaScript side allocated, taken over and freed.
std::optional<std::string> Take(char* text) {
    // Null becomes an empty optional, so callers can tell no answer from an empty text. The text
    // is copied before its memory is freed.
    if (text == nullptr) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

// Works in the value's own type: 0.1f gives "0.1", while the same float widened to double first
// would give 0.10000000149011612.
template <typename T>
std::string ShortestDigits(T value) {
    // to_chars would write nan and inf, which JavaScript does not read as numbers; these are its
    // own spellings.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code needs no check.
    char buffer[64] = {};
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Holds just the culture's name; each call to Intl passes it along. Copies of a Culture share one
// Impl.
struct Culture::Impl {
    std::string name;

    std::string Decimal(Form form, int digits, const std::string& decimal) const {
        // If Intl gives no answer, the undecorated decimal is shown, so a number never vanishes
        // from the screen.
        return Take(pegfall_intl_number(name.c_str(), static_cast<int>(form), digits, decimal.c_str())).value_or(decimal);
    }
    template <typename T>
    std::string Floating(Form form, int digits, T value) const {
        return Decimal(form, digits, ShortestDigits(value));
    }
    // Goes through to_string and never through double, which would lose digits above 2 to the
    // power 53.
    std::string Integer(Form form, int digits, long long value) const {
        std::string text = Decimal(form, digits, std::to_string(value));
        // Intl pads to 21 digits at most; wider padding is added here, after the sign.
        if (form == Form::Padded && digits > 21) {
            // For -42 at 25 digits, Intl gives the sign and 21 digits. The sign is not counted, so
            // four zeros are missing, and they go in at position 1, behind the sign.
            const bool negative = value < 0;
            const size_t shown = text.size() - (negative ? 1 : 0);
            if (shown < static_cast<size_t>(digits))
                text.insert(negative ? 1 : 0, static_cast<size_t>(digits) - shown, '0');
        }
        return text;
    }
};

namespace {

// Built on first use, so it is ready even for a culture asked for during static initialisation.
// Nothing here removes an entry.
std::map<std::string, std::shared_ptr<Culture::Impl>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Culture::Impl>, std::less<>> registry;
    return registry;
}

// Stays empty until Current or SetCurrent is first called.
std::optional<Culture>& CurrentSlot() {
    static std::optional<Culture> current;
    return current;
}

// Gives one Impl for each name, made the first time that name is asked for.
std::shared_ptr<Culture::Impl> Shared(const std::string& name) {
    auto& registry = Registry();
    if (auto found = registry.find(name); found != registry.end()) return found->second;
    auto impl = std::make_shared<Culture::Impl>();
    impl->name = name;
    registry.emplace(name, impl);
    return impl;
}

}  // namespace

Culture::Culture(std::shared_ptr<Impl> impl_) : impl(std::move(impl_)) {}

std::optional<Culture> Culture::Find(std::string_view requested) {
    std::string tag(requested);
    // System names use an underscore where language tags have a hyphen: de_DE becomes de-DE.
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return std::nullopt;
    const std::optional<std::string> name = Take(pegfall_intl_canonical(tag.c_str()));
    if (!name || name->empty()) return std::nullopt;
    // Registered under the canonical name, so different spellings of a tag end at the same Impl.
    return Culture(Shared(*name));
}

Culture Culture::Default() {
    if (std::optional<Culture> culture = Find(kDefaultName)) return *culture;
    // Does not depend on Intl knowing the name, so there is always a culture to return and
    // FindOrDefault can rely on it.
    return Culture(Shared(kDefaultName));
}

Culture Culture::FindOrDefault(std::string_view name) {
    if (std::optional<Culture> culture = Find(name)) return *culture;
    Log::Error("Unknown culture \"{0}\"; {1} is used", name, kDefaultName);
    return Default();
}

const Culture& Culture::Current() {
    // The user's preference is looked up once, on the first call. The reference returned is to the
    // slot itself, so a later SetCurrent changes what it shows; copy it to keep the old culture.
    std::optional<Culture>& current = CurrentSlot();
    if (!current) current = FromUserPreference();
    return *current;
}

void Culture::SetCurrent(const Culture& culture) { CurrentSlot() = culture; }

std::optional<Culture> Culture::FromPosixLocale(std::string_view name) {
    // Cuts off the encoding and the modifier: de_DE.UTF-8 becomes de_DE, and C.UTF-8 becomes C,
    // which names no language and is refused.
    const size_t end = name.find_first_of(".@");
    const std::string_view base = name.substr(0, end);
    if (base.empty() || base == "C" || base == "POSIX") return std::nullopt;
    return Find(base);
}

Culture Culture::FromUserPreference() {
    // The browser's preferred languages, as SDL reads them from the page.
    for (const std::string& tag : system::PreferredLocales())
        if (std::optional<Culture> chosen = FromPosixLocale(tag)) return *chosen;
    // Then the environment, read as SDL reads it on other systems: LANG unless it is
    // C, then LANGUAGE's list; then LC_ALL, LC_MESSAGES and LANG.
    const char* lang = std::getenv("LANG");
    if (lang != nullptr && lang[0] != '\0') {
        if (std::optional<Culture> culture = FromPosixLocale(lang)) return *culture;
    }
    if (const char* language = std::getenv("LANGUAGE")) {
        std::string_view list(language);
        // Tries the entries in order, so fr_CA:fr:en takes the first one that is known. An empty
        // entry between two colons is passed over.
        while (!list.empty()) {
            const size_t colon = list.find(':');
            if (std::optional<Culture> culture = FromPosixLocale(list.substr(0, colon))) return *culture;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        if (std::optional<Culture> culture = FromPosixLocale(value)) return *culture;
    }
    return Default();
}

const std::string& Culture::Name() const { return impl->name; }

std::string Culture::FormatNumber(double value, int decimals) const {
    return impl->Floating(Form::Grouped, std::clamp(decimals, 0, kMaxDecimals), value);
}
// Has its own overload so that the float's short digits are kept, as in ShortestDigits.
std::string Culture::FormatNumber(float value, int decimals) const {
    return impl->Floating(Form::Grouped, std::clamp(decimals, 0, kMaxDecimals), value);
}
std::string Culture::FormatNumber(long long value, int decimals) const {
    return impl->Integer(Form::Grouped, std::clamp(decimals, 0, kMaxDecimals), value);
}
std::string Culture::FormatFixed(double value, int decimals) const {
    return impl->Floating(Form::Fixed, std::clamp(decimals, 0, kMaxDecimals), value);
}
std::string Culture::FormatFixed(float value, int decimals) const {
    return impl->Floating(Form::Fixed, std::clamp(decimals, 0, kMaxDecimals), value);
}
std::string Culture::FormatFixed(long long value, int decimals) const {
    return impl->Integer(Form::Fixed, std::clamp(decimals, 0, kMaxDecimals), value);
}
// At least one digit is asked for; beyond 21, Impl::Integer adds the missing zeros.
std::string Culture::FormatPadded(long long value, int digits) const {
    return impl->Integer(Form::Padded, std::clamp(digits, 1, kMaxPadding), value);
}
std::string Culture::FormatPadded(double value, int digits) const {
    return impl->Floating(Form::Padded, std::clamp(digits, 1, kMaxPadding), value);
}
std::string Culture::FormatPadded(float value, int digits) const {
    return impl->Floating(Form::Padded, std::clamp(digits, 1, kMaxPadding), value);
}
std::string Culture::FormatPlain(long long value) const { return impl->Integer(Form::Plain, 0, value); }
std::string Culture::FormatPlain(double value) const { return impl->Floating(Form::Plain, 0, value); }
std::string Culture::FormatPlain(float value) const { return impl->Floating(Form::Plain, 0, value); }

std::optional<double> Culture::ParseNumber(std::string_view text) const {
    // No culture's number comes near this; longer texts never reach Intl.
    if (text.size() > kMaxParsedText) return std::nullopt;
    // The copy adds the closing zero that a string_view does not promise and the C function needs.
    const std::string input(text);
    const std::optional<std::string> ascii = Take(pegfall_intl_read_number(impl->name.c_str(), input.c_str()));
    if (!ascii) return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(ascii->data(), ascii->data() + ascii->size(), value);
    // The whole text must be one number: anything left over, or a value out of double's range,
    // gives no result.
    if (result.ec != std::errc() || result.ptr != ascii->data() + ascii->size()) return std::nullopt;
    return value;
}

std::string Culture::FormatDateTime(const DateTime& moment) const {
    DateTime shown = moment;
    if (!moment.IsValid()) {
        Log::Error("The date {0}-{1}-{2} {3}:{4}:{5} is not a valid moment; the earliest date is written instead", moment.year,
                   moment.month, moment.day, moment.hour, moment.minute, moment.second);
        shown = DateTime::MinValue();
    }
    // Moves the zero from the year 1 to 1970: 1970-01-02 becomes 86,400,000 milliseconds, and
    // earlier dates become negative.
    const double milliseconds = static_cast<double>(shown.SecondsSinceMin() - kUnixEpochSeconds) * kMillisecondsPerSecond;
    return Take(pegfall_intl_date(impl->name.c_str(), milliseconds)).value_or(std::string());
}

std::optional<DateTime> Culture::ParseDateTime(std::string_view text) const {
    // No culture's date comes near this; longer texts never reach Intl.
    if (text.size() > kMaxParsedText) return std::nullopt;
    const std::string input(text);
    const double parsed = pegfall_intl_read_date(impl->name.c_str(), input.c_str());
    if (std::isnan(parsed)) return std::nullopt;
    // Rounds down, also before 1970: -500 milliseconds become second -1, the last second of 1969,
    // and not second 0.
    const double seconds = std::floor(parsed / kMillisecondsPerSecond) + static_cast<double>(kUnixEpochSeconds);
    // Checked while still a double, because converting a value that does not fit into int64_t is
    // undefined.
    if (!(seconds >= 0) || seconds > static_cast<double>(DateTime::MaxValue().SecondsSinceMin())) return std::nullopt;
    return DateTime::FromSecondsSinceMin(static_cast<int64_t>(seconds));
}

// The old culture is copied before the new one is set, and the destructor puts it back. Nested
// scopes must therefore end in reverse order, as local variables do.
ScopedCulture::ScopedCulture(const Culture& culture) : previous(Culture::Current()) { Culture::SetCurrent(culture); }
ScopedCulture::ScopedCulture(std::string_view name) : ScopedCulture(Culture::FindOrDefault(name)) {}
ScopedCulture::~ScopedCulture() { Culture::SetCurrent(previous); }

}  // namespace eng
