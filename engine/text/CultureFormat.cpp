/*
 * Expands composite format texts in one pass from left to right, with a Culture writing each
 * argument. The scan cuts out the text between two braces, ParsePlaceholder splits it into index,
 * width and form, ParseForm reads the form, and Formatter picks the Culture method that fits the
 * argument's type. A part that cannot be used comes back as an empty optional, and the scan then
 * copies the brace as plain text and goes on behind it. Nothing is remembered between calls.
 */
#include "engine/text/CultureFormat.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace eng {

namespace {

enum class FormKind { General, Number, Fixed, Decimal, Zeros, Unknown };

struct Form {
    FormKind kind = FormKind::General;
    // Decimals for N and F, digits for D and zeros; -1 when none was given.
    int digits = -1;
};

// Reads a form such as "N0", "F2", "D3", "00" or "G".
Form ParseForm(std::string_view text) {
    if (text.empty()) return {};
    // The length of the run is the digit count, so "00" gives 2. The empty form has to be handled
    // before this, because the search finds no other character in an empty text either.
    if (text.find_first_not_of('0') == std::string_view::npos) return {FormKind::Zeros, static_cast<int>(text.size())};
    Form form;
    switch (text[0]) {
        case 'G': case 'g': form.kind = FormKind::General; break;
        case 'N': case 'n': form.kind = FormKind::Number; break;
        case 'F': case 'f': form.kind = FormKind::Fixed; break;
        case 'D': case 'd': form.kind = FormKind::Decimal; break;
        default: return {FormKind::Unknown, -1};
    }
    const std::string_view digits = text.substr(1);
    if (digits.empty()) return form;
    int count = 0;
    // The number must fill the whole rest of the form: "N2x" stops early, "N-1" reads as a
    // negative count and "N100" is over the limit, so all three become Unknown.
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || count < 0 || count > 99) {
        return {FormKind::Unknown, -1};
    }
    form.digits = count;
    // G takes no precision here: the plain form is already exact.
    if (form.kind == FormKind::General) return {FormKind::Unknown, -1};
    return form;
}

// The decimals N and F use when none are given, as the game's texts expect
// from the usual meaning of "N" and "F".
constexpr int kDefaultDecimals = 2;

// The visitor for the value inside a CultureArg. It holds the culture by reference, so it must not
// outlive the call that makes it.
struct Formatter {
    const Culture& culture;
    Form form;

    std::optional<std::string> operator()(long long value) const {
        switch (form.kind) {
            case FormKind::General: return culture.FormatPlain(value);
            case FormKind::Number: return culture.FormatNumber(value, Decimals());
            case FormKind::Fixed: return culture.FormatFixed(value, Decimals());
            case FormKind::Decimal:
            // "D" without a number arrives as -1 and "D0" as 0; both are raised to one digit.
            case FormKind::Zeros: return culture.FormatPadded(value, form.digits < 1 ? 1 : form.digits);
            case FormKind::Unknown: break;
        }
        return std::nullopt;
    }
    // T keeps a float a float up to Culture's own overload, which rounds from the float's shortest
    // digits. Widened to double first, it would round from different ones.
    template <typename T>
        requires std::is_floating_point_v<T>
    std::optional<std::string> operator()(T value) const {
        switch (form.kind) {
            case FormKind::General: return culture.FormatPlain(value);
            case FormKind::Number: return culture.FormatNumber(value, Decimals());
            case FormKind::Fixed: return culture.FormatFixed(value, Decimals());
            case FormKind::Zeros: return culture.FormatPadded(value, form.digits);
            // D is for integers only.
            case FormKind::Decimal:
            case FormKind::Unknown: break;
        }
        return std::nullopt;
    }
    std::optional<std::string> operator()(const std::string& text) const {
        // A text has no number form; it is shown as it is under any form.
        return text;
    }
    std::optional<std::string> operator()(const DateTime& moment) const {
        if (form.kind == FormKind::General) return culture.FormatDateTime(moment);
        return std::nullopt;
    }

    // The test is below zero, not below one, so that "N0" keeps its zero decimals while a bare "N"
    // gets the default.
    int Decimals() const { return form.digits < 0 ? kDefaultDecimals : form.digits; }
};

// Counts UTF-8 code points, the unit a width pads to.
size_t CodePoints(const std::string& text) {
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped; a two-byte letter therefore
    // counts once.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Never shortens: a text as long as the width or longer comes back unchanged. "12" becomes "  12"
// at width 4 and "12  " at -4. Width 0 always leaves at the length test.
std::string Pad(std::string text, int width) {
    const size_t wanted = static_cast<size_t>(std::abs(width));
    const size_t length = CodePoints(text);
    if (length >= wanted) return text;
    const std::string padding(wanted - length, ' ');
    return width > 0 ? padding + text : text + padding;
}

// A placeholder's parts: "{1,-6:N0}" is index 1, width -6, form "N0".
struct Placeholder {
    size_t index = 0;
    int width = 0;
    std::string_view form;
};

// Splits at the first colon, then looks for a comma only before it, so a comma inside the form is
// not taken for a width. The returned form is a view into the format text and is valid only as
// long as that text.
std::optional<Placeholder> ParsePlaceholder(std::string_view inside) {
    Placeholder placeholder;
    const size_t colon = inside.find(':');
    if (colon != std::string_view::npos) placeholder.form = inside.substr(colon + 1);
    std::string_view head = inside.substr(0, colon);
    const size_t comma = head.find(',');
    if (comma != std::string_view::npos) {
        std::string_view width = head.substr(comma + 1);
        while (!width.empty() && width.front() == ' ') width.remove_prefix(1);
        // A minus sign is read here, but a plus sign or a trailing space leaves characters over
        // and refuses the placeholder: "{0, 6}" works, "{0,6 }" stays as written.
        const auto parsed = std::from_chars(width.data(), width.data() + width.size(), placeholder.width);
        if (width.empty() || parsed.ec != std::errc() || parsed.ptr != width.data() + width.size()) return std::nullopt;
        // Bounds the padding one placeholder can ask for.
        if (placeholder.width < -1000 || placeholder.width > 1000) return std::nullopt;
        head = head.substr(0, comma);
    }
    const auto parsed = std::from_chars(head.data(), head.data() + head.size(), placeholder.index);
    // The index is unsigned, so "{-1}" fails here, as do "{}" and "{ 0}".
    if (head.empty() || parsed.ec != std::errc() || parsed.ptr != head.data() + head.size()) return std::nullopt;
    return placeholder;
}

}  // namespace

std::optional<std::string> FormatCultureArg(const Culture& culture, const CultureArg& arg, std::string_view form) {
    return std::visit(Formatter{culture, ParseForm(form)}, arg.Get());
}

std::string FormatCultureList(const Culture& culture, std::string_view format, std::span<const CultureArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    FormatCultureListInto(out, culture, format, args);
    return out;
}

void FormatCultureListInto(std::string& out, const Culture& culture, std::string_view format,
                           std::span<const CultureArg> args) {
    // Emptied before the format is read, so the format must not be a view of this same string.
    out.clear();
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Doubled braces are tested before placeholders, or "{{0}}" would lose its literal
        // meaning; it comes out as "{0}". "{{{0}}}" gives the argument between single braces.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const size_t close = format.find('}', i);
            if (close != std::string_view::npos) {
                const std::optional<Placeholder> placeholder = ParsePlaceholder(format.substr(i + 1, close - i - 1));
                if (placeholder && placeholder->index < args.size()) {
                    if (std::optional<std::string> text = FormatCultureArg(culture, args[placeholder->index], placeholder->form)) {
                        out += Pad(std::move(*text), placeholder->width);
                        // Continues behind the closing brace. The inserted text is not scanned
                        // again, so braces within an argument are shown as they are.
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Also reached by an opening brace whose placeholder failed. Only the brace is copied and
        // the rest follows as ordinary characters, so "{9}" with one argument stays "{9}".
        out += c;
        ++i;
    }
}

}  // namespace eng
