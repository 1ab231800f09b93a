#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"

using namespace eng;

namespace {

// SDL's disk driver is a real audio device that writes what it plays to a
// file at the playing rate: the queue path, the rate SDL gives and the lead
// kept ahead all run as they would on speakers.
TEST(AudioDevice, QueuedMixReachesTheDeviceWholeAndAtTheMixerLevel) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pegfall_audio_device_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    audio_test::AudioFixture f;
    if (!f.audio().OpenDevice()) GTEST_SKIP() << "SDL's disk audio driver is not available";
    ASSERT_TRUE(f.audio().hasDevice());
    const int rate = f.audio().sampleRate();

    AudioSource* source = f.AddSource("Beep", audio_test::ConstantClip("Beep", 0.1f, 0.5f, rate), "SFX");
    f.audio().mixer()->SetFloat("SFXVolume", -6.0206f);
    source->Play();
    // Frames at about the real pace until the clip has been mixed, then long
    // enough for the device to play out its queue (a few lead lengths).
    const auto frame = [&] {
        f.t.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    };
    for (int i = 0; i < 300 && source->isPlaying(); ++i) frame();
    EXPECT_FALSE(source->isPlaying());
    for (int i = 0; i < 20; ++i) frame();
    f.audio().CloseDevice();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // The file holds the device's stream: float stereo frames.
    std::vector<float> samples(std::filesystem::file_size(file) / sizeof(float));
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(samples.data()),
                                               static_cast<std::streamsize>(samples.size() * sizeof(float)));
    std::filesystem::remove(file);

    int loud = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (samples[i] == 0.0f) continue;
        EXPECT_NEAR(samples[i], 0.25f, 1e-6f);
        EXPECT_EQ(samples[i], samples[i + 1]);
        ++loud;
    }
    // Every frame of the clip was heard, once.
    EXPECT_EQ(loud, static_cast<int>(std::lround(0.1 * rate)));
}

// Opening in the background holds no frame back: frames run on the null
// device meanwhile, a sound started then keeps playing, and the first frame
// after the open takes the device over. A driver that cannot open leaves
// the null device running, with the reason logged.
TEST(AudioDevice, ABackgroundOpenTakesOverWhenReadyOrLeavesTheNullDevice) {
    struct Case {
        const char* driver;
        bool opens;
    };
    for (const Case& c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        audio_test::AudioFixture f;
        AudioSource* source = f.AddSource("Hum", audio_test::ConstantClip("Hum", 5.0f, 0.5f, 48000), "SFX");
        source->Play();
        f.audio().OpenDeviceInBackground();
        f.t.Frames(1);
        for (int i = 0; i < 500 && f.audio().openingDevice(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            f.t.Frames(1);
        }
        f.t.Frames(1);
        EXPECT_FALSE(f.audio().openingDevice()) << c.driver;
        EXPECT_EQ(f.audio().hasDevice(), c.opens) << c.driver;
        EXPECT_TRUE(source->isPlaying()) << c.driver;
        EXPECT_GT(source->time(), 0.0f) << c.driver;
        f.audio().CloseDevice();
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
