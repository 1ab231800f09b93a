/*
 * Checks a URL, records it and, if the system handler is on, passes it to the operating system.
 * CheckOpenableUrl gives the reason for a refusal or an empty string, and OpenURL logs that reason
 * and stops before recording. Log lines use the shortened copy from LoggedUrl, while the record
 * and the launch get the full URL.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/platform/System.h"

namespace eng {

namespace {
constexpr size_t kMaxUrlLength = 2048;
constexpr std::array<std::string_view, 3> kSchemes = {"https", "http", "market"};

// Only a is folded to lower case, so b must be lower case already, as the entries of kSchemes are:
// "HTTPS" matches "https".
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
           });
}
}  // namespace

std::string CheckOpenableUrl(std::string_view url) {
    if (url.empty()) return "the URL is empty";
    if (url.size() > kMaxUrlLength) return "the URL is longer than 2048 characters";
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return "the URL holds a space or a control character";
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "the URL has no scheme";
    const std::string_view scheme = url.substr(0, colon);
    if (std::none_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view s) { return SameLetters(scheme, s); }))
        return "only https, http and market URLs are opened";
    // For "https:" the colon is at 5 and the size is 6, so it is refused.
    if (colon + 1 == url.size()) return "the URL has nothing after its scheme";
    return {};
}

namespace {
// The URL as it may appear in the log: cut to 200 characters, control
// characters shown as '?', so a hostile URL cannot forge log lines.
std::string LoggedUrl(std::string_view url) {
    std::string text(url.substr(0, std::min(url.size(), size_t{200})));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (url.size() > 200) text += "...";
    return text;
}

}  // namespace

bool Application::OpenURL(std::string_view url) {
    const std::string problem = CheckOpenableUrl(url);
    const std::string text = LoggedUrl(url);
    if (!problem.empty()) {
        Log::Error("OpenURL refused '{0}': {1}", text, problem);
        return false;
    }
    // Recorded before the launch, so a URL that the system fails to open stays in the list.
    openedUrls_.emplace_back(url);
    if (!systemHandler_) {
        Log::Info("OpenURL {0} (no window: recorded, not opened)", text);
        return true;
    }
    std::string why;
    if (!system::OpenUrl(std::string(url), why)) {
        Log::Error("OpenURL could not open {0}: {1}", text, why);
        return false;
    }
    Log::Info("OpenURL {0}", text);
    return true;
}

bool OpenURL(Engine& engine, std::string_view url) { return engine.Service<Application>().OpenURL(url); }

}  // namespace eng
