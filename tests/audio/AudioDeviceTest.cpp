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

}  // namespace
