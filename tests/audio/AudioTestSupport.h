#pragma once
// Small clips and a scene with an audio source, shared by the audio tests.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "support/TestScene.h"

namespace audio_test {

// A mono clip holding one constant value: what it renders at shows the gain.
inline eng::AudioClipPtr ConstantClip(const char* name, float seconds, float value = 0.5f, int rate = 48000) {
    std::vector<float> samples(static_cast<size_t>(std::lround(seconds * rate)), value);
    return eng::AudioClip::Create({name, 1, rate, std::move(samples)});
}

// A mono sine clip of `hz`.
inline eng::AudioClipPtr SineClip(const char* name, float seconds, double hz, int rate = 44100) {
    std::vector<float> samples(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / rate));
    return eng::AudioClip::Create({name, 1, rate, std::move(samples)});
}

// Upward zero crossings of one channel of an interleaved stereo buffer.
inline int Crossings(const std::vector<float>& stereo, int channel = 0) {
    int count = 0;
    for (size_t i = 2 + channel; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) ++count;
    return count;
}

struct AudioFixture {
    testing_support::TestEngine t;
    eng::Scene* scene = nullptr;

    AudioFixture() { scene = &t.Load([](eng::Scene&) {}); }
    eng::AudioEngine& audio() { return t.engine.Service<eng::AudioEngine>(); }
    eng::AudioSource* AddSource(const char* name, eng::AudioClipPtr clip = nullptr, const char* group = nullptr) {
        eng::GameObject* object = scene->CreateGameObject(name);
        auto* source = object->AddComponent<eng::AudioSource>();
        source->clip = std::move(clip);
        if (group) source->outputAudioMixerGroup = audio().mixer()->FindGroup(group);
        return source;
    }
    // Mixes `seconds` of output right now.
    std::vector<float> Render(float seconds) {
        std::vector<float> out(static_cast<size_t>(std::lround(seconds * audio().sampleRate())) * 2);
        audio().Render(out);
        return out;
    }
};

}  // namespace audio_test
