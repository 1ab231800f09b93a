#include "engine/platform/LibraryNoise.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace {

// While a device opens, what libraries print to descriptor 2 is held; the
// game's own lines, from that thread or another (the window's thread logs
// while the sound device opens on its own), still go to the terminal.
TEST(LibraryNoise, HoldsWhatLibrariesPrintButNeverTheLogsLines) {
    std::string said;
    {
        eng::LibraryNoise quiet(said);
        const std::string noise = "a library: no card found\n";
        ASSERT_EQ(::write(STDERR_FILENO, noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));
        std::thread window([] { eng::Log::Info("Window 540 x 960 pixels"); });
        window.join();
        eng::Log::Info("logged while the noise is held");
    }
    EXPECT_NE(said.find("no card found"), std::string::npos) << said;
    EXPECT_EQ(said.find("Window 540 x 960 pixels"), std::string::npos) << said;
    EXPECT_EQ(said.find("logged while the noise is held"), std::string::npos) << said;
    EXPECT_EQ(eng::LibraryNoise::LastLine(said), "a library: no card found");
}

}  // namespace
