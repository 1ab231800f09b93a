// Opening URLs: the check every URL passes, and recording instead of
// launching where there is no window.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace {

TEST(OpenURL, WithoutAWindowUrlsAreLoggedAndRecordedNotLaunched) {
    eng::Engine engine;
    eng::ScopedLogCapture log;
    // A fresh engine has no system handler, and the URLs below are then recorded in place of being
    // opened.
    EXPECT_FALSE(engine.Service<eng::Application>().systemHandler());
    // Recording counts as success: the call returns true although nothing was launched, so callers
    // behave as they would with a window.
    EXPECT_TRUE(eng::OpenURL(engine, "https://store.example.org/appquery/AppRating.as?appId=org.example.pegfall"));
    EXPECT_TRUE(eng::OpenURL(engine, "market://details?id=org.example.other"));
    const auto& opened = engine.Service<eng::Application>().openedUrls();
    // The size is asserted, not just expected, because the next lines index the list.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://store.example.org/appquery/AppRating.as?appId=org.example.pegfall");
    EXPECT_TRUE(log->Contains("OpenURL market://details?id=org.example.other (no window: recorded, not opened)",
                              eng::LogLevel::Info));
}

TEST(OpenURL, UnsafeOrMalformedUrlsAreRefusedWithTheReason) {
    struct Case {
        // A std::string, not a char pointer, because one case holds a NUL in its middle. That case
        // passes the length 21, twenty characters and the NUL, since building from the bare
        // literal would stop before it.
        std::string url;
        const char* reason;
    };
    // Each URL is paired with the one reason that must be given. The last case is 20 + 2100 = 2120
    // characters, over the limit of 2048; "-https" counts as a scheme, but not as one of those
    // allowed.
    const Case cases[] = {
        {"", "the URL is empty"},
        {"https://example.org/a b", "the URL holds a space or a control character"},
        {"https://example.org/\n--flag", "the URL holds a space or a control character"},
        {std::string("https://example.org/\0x", 21), "the URL holds a space or a control character"},
        {"https://example.org/\x7f", "the URL holds a space or a control character"},
        {"example.org/page", "the URL has no scheme"},
        {":nothing", "the URL has no scheme"},
        {"file:///etc/passwd", "only https, http and market URLs are opened"},
        {"javascript:alert(1)", "only https, http and market URLs are opened"},
        {"-https://example.org", "only https, http and market URLs are opened"},
        {"https:", "the URL has nothing after its scheme"},
        {"https://example.org/" + std::string(2100, 'a'), "the URL is longer than 2048 characters"},
    };
    // One engine serves all the cases, so the empty list checked after the loop covers every
    // refusal.
    eng::Engine engine;
    for (const Case& c : cases) {
        // A new capture for each case lets the check below demand exactly one line per refusal.
        eng::ScopedLogCapture log;
        // CheckOpenableUrl returns the reason as text, empty for an acceptable URL; OpenURL must
        // refuse for that same reason and log it as an error.
        EXPECT_EQ(eng::CheckOpenableUrl(c.url), c.reason) << c.url;
        EXPECT_FALSE(eng::OpenURL(engine, c.url)) << c.url;
        ASSERT_EQ(log->lines.size(), 1u);
        EXPECT_EQ(log->lines[0].level, eng::LogLevel::Error);
        EXPECT_NE(log->lines[0].text.find(c.reason), std::string::npos) << log->lines[0].text;
    }
    EXPECT_TRUE(engine.Service<eng::Application>().openedUrls().empty());
    // A refused URL cannot add lines of its own to the log.
    eng::ScopedLogCapture log;
    // The line break in this URL would start what looks like a separate log entry if the URL were
    // logged as it is.
    eng::OpenURL(engine, "x\n[info] forged");
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].text.find('\n'), std::string::npos);
    // Schemes are compared without regard to case, as URLs define them.
    EXPECT_EQ(eng::CheckOpenableUrl("HTTPS://example.org"), "");
    // An encoded space passes, as do a query and a fragment; it is the raw space that is refused.
    EXPECT_EQ(eng::CheckOpenableUrl("http://example.org/?q=%20&x=1#top"), "");
}

TEST(OpenURL, QuitThroughTheApplicationStopsTheLoop) {
    eng::Engine engine;
    // The request shows on the engine at once, without a frame in between.
    engine.Service<eng::Application>().Quit();
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
