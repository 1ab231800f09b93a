#pragma once
// The audio service: every playing voice, our own mixer, and the output.
//
// Each frame (the engine's step 8) the service advances the voices by the
// frame's real time. With an audio device it mixes that many frames (a little
// more after a hitch, a little less when the queue runs long) and queues them
// on the device, which it keeps deviceLeadFrames ahead: there, a voice's
// position runs up to that lead (about 43 ms) ahead of the frame clock. With the null device, the default and the only one where no
// device exists, the voices advance exactly as they would be heard, without
// mixing; Render() mixes on demand, and SetNullMixing(true) mixes every frame
// so lastFramePeak() tells how loud the frame was.
//
// Tests read what was started from playLog() (clip, source, group, pitch,
// effective gain at the start) and what plays now from ActiveVoices().

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/RingLog.h"

namespace eng {

class AudioDevice;
class AudioSource;

struct AudioEngineDef {
    // Output rate of the null device and the rate asked of a real device.
    int sampleRate = 48000;
    // Voices beyond this steal the oldest one-shot (or the oldest voice).
    int maxVoices = 32;
    // playLog() keeps at most this many records, dropping the oldest (their
    // storage is taken when the service is made). Only tests and tools read
    // the log; a whole match with its summary starts about 60 to 200 sounds.
    int playLogCapacity = 512;
    // Stereo frames a real device is kept ahead by.
    int deviceLeadFrames = 2048;
};

// One voice as it started.
struct AudioPlayRecord {
    uint64_t voice = 0;
    // The clip and the group are held, not their names copied, so a record
    // costs no allocation and loses nothing of them.
    AudioClipPtr clip;
    // The name of the source's object, copied (the object may be gone by the
    // time the log is read) into a fixed buffer.
    LogName source;
    // The output group, null for none.
    AudioMixerGroupPtr group;
    bool oneShot = false;
    bool loop = false;
    // Source volume × one-shot volume scale.
    float volume = 1.0f;
    float pitch = 1.0f;
    // What is heard: volume × mute × group gain.
    float gain = 1.0f;
    // Real time and frame of the engine when it started.
    double time = 0.0;
    uint64_t frame = 0;

    std::string_view clipName() const { return clip ? std::string_view(clip->name()) : std::string_view(); }
    // Empty for none.
    std::string_view groupName() const { return group ? std::string_view(group->name()) : std::string_view(); }
};

// One voice as it plays now.
struct AudioVoiceInfo {
    uint64_t voice = 0;
    std::string clip;
    std::string source;
    bool oneShot = false;
    bool loop = false;
    float pitch = 1.0f;
    float gain = 1.0f;
    // Seconds into the clip.
    float position = 0.0f;
    // Outlives its source, fading out (see ReleaseVoice).
    bool released = false;
};

class AudioEngine : public EngineService {
public:
    explicit AudioEngine(Engine& engine, AudioEngineDef def = {});
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Tries to open the system's audio device; on failure (no device, CI,
    // headless) logs why and stays on the null device. Returns whether a real
    // device is playing.
    bool OpenDevice();
    // The same on a thread of its own, so opening (which may take a while
    // on some systems) holds no frame back: until the device is open the
    // null device runs, and the first frame after it is open takes it over.
    void OpenDeviceInBackground();
    // Whether a background open is still under way.
    bool openingDevice() const { return opening_.valid(); }
    void CloseDevice();
    bool hasDevice() const { return device_ != nullptr; }
    int sampleRate() const { return sampleRate_; }

    // The mixer scenes share (the standard groups); a scene may set its own.
    const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }
    void SetMixer(std::shared_ptr<AudioMixer> mixer) { mixer_ = std::move(mixer); }

    // Voices, for AudioSource. StartVoice returns the voice id (never 0).
    uint64_t StartVoice(const AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot);
    void StopVoice(uint64_t voice);
    void StopSource(const AudioSource& source);
    // Fades a voice in from silence over `seconds` (from now).
    void FadeInVoice(uint64_t voice, float seconds);
    // Lets a voice outlive its source: it keeps playing at the gain, pitch and
    // loop it has now and fades out over `seconds`, then ends (0 stops it at
    // once). Music carries over a scene change this way.
    void ReleaseVoice(uint64_t voice, float seconds);
    // When a released voice of the same clip is still fading, `voice` takes
    // over its place in the clip and rises back from its level, and the
    // released one ends: the same loop goes on instead of restarting.
    bool ContinueReleased(uint64_t voice, const AudioClipPtr& clip);
    int releasedVoiceCount() const;
    bool SourcePlaying(const AudioSource& source) const;
    bool VoicePlaying(uint64_t voice) const;
    // Seconds into the voice's clip, 0 when it is not playing.
    float VoiceTime(uint64_t voice) const;
    void StopAll();

    // Mixes stereo frames (out.size() / 2 of them, interleaved) into `out`,
    // clamped to [-1, 1], and advances the voices by them.
    void Render(std::span<float> out);
    // Advances the voices by `frames` without mixing.
    void Advance(int64_t frames);

    // Whether the null device mixes each frame (for lastFramePeak()).
    void SetNullMixing(bool mix) { nullMixing_ = mix; }
    // The largest absolute sample of the last frame's mix (0 when nothing was
    // mixed).
    float lastFramePeak() const { return lastPeak_; }

    const RingLog<AudioPlayRecord>& playLog() const { return playLog_; }
    void ClearPlayLog() { playLog_.clear(); }
    // Whether voices started from now on are added to playLog() (on unless
    // turned off). A process that never reads the log turns it off: a
    // forked copy then writes none of the log's pages.
    void KeepPlayLog(bool keep) { keepsPlayLog_ = keep; }
    bool keepsPlayLog() const { return keepsPlayLog_; }
    std::vector<AudioVoiceInfo> ActiveVoices() const;
    int activeVoiceCount() const { return static_cast<int>(voices_.size()); }
    // How many voices were cut off to make room for newer ones.
    uint64_t stolenVoices() const { return stolen_; }

    void EndFrame(Engine& engine) override;

private:
    struct Voice;
    // Mixes (out != nullptr) or only advances one voice by `frames`; false
    // once it has ended.
    bool Step(Voice& voice, float* out, int frames);
    void DropDeadVoices();
    void Record(const Voice& voice);
    struct Opened {
        std::unique_ptr<AudioDevice> device;
        std::string error;
    };
    static Opened OpenOnThisThread(int sampleRate);
    // Takes a device that was opened (or logs why none was); true when open.
    bool Adopt(Opened opened);
    // Waits for a background open under way and takes its outcome.
    void FinishOpening();

    Engine* engine_ = nullptr;
    AudioEngineDef def_;
    int sampleRate_ = 48000;
    std::unique_ptr<AudioDevice> device_;
    std::future<Opened> opening_;
    std::shared_ptr<AudioMixer> mixer_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<float> scratch_;
    RingLog<AudioPlayRecord> playLog_;
    bool keepsPlayLog_ = true;
    // Output frames owed to the voices, carried between frames.
    double pendingFrames_ = 0.0;
    uint64_t nextVoice_ = 1;
    uint64_t stolen_ = 0;
    float lastPeak_ = 0.0f;
    bool nullMixing_ = false;
};

}  // namespace eng
