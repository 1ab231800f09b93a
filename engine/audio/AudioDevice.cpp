/*
 * Opens SDL's default output and feeds it by queueing, with no callback. Open pairs the audio
 * subsystem with one device, and the destructor releases both; a failed open undoes the subsystem
 * itself.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/LibraryNoise.h"

namespace eng {

std::unique_ptr<AudioDevice> AudioDevice::Open(int wantedRate, std::string& error) {
    // The sound libraries print their probe of every card to the standard
    // error; the caller's log line says what came of it instead.
    std::string said;
    LibraryNoise quiet(said);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request, so sampleRate_ is taken from what SDL granted.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->id_ = id;
    device->sampleRate_ = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "";
    // SDL opens devices paused; nothing queued would play without this.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioDevice::QueuedFrames() const {
    // A stereo float frame takes 8 bytes, so 8192 queued bytes are 1024 frames.
    return static_cast<int>(SDL_GetQueuedAudioSize(id_) / (2 * sizeof(float)));
}

void AudioDevice::Queue(const float* interleaved, int frames) {
    if (frames <= 0) return;
    if (SDL_QueueAudio(id_, interleaved, static_cast<Uint32>(frames) * 2 * sizeof(float)) != 0)
        Log::Warning("The audio device refused {0} frames: {1}", frames, SDL_GetError());
}

}  // namespace eng
