#include "engine/audio/AudioEngine.h"

#include "engine/core/ObjectPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Background.h"

namespace eng {

namespace {
// Gains ramp over one block, so a volume change never clicks.
constexpr int kBlockFrames = 256;
}  // namespace

struct AudioEngine::Voice {
    // A voice is made for every sound started: recycled blocks, like the
    // scene's objects (a block is only reused once its voice is gone).
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { object_pool::Release(block, size); }

    uint64_t id = 0;
    AudioClipPtr clip;
    const AudioSource* source = nullptr;
    // The source's life: a voice whose source is gone is dropped unheard.
    std::weak_ptr<const void> life;
    bool oneShot = false;
    float volumeScale = 1.0f;
    // One-shots keep the pitch they started with.
    float fixedPitch = 1.0f;
    // Position in clip frames.
    double position = 0.0;
    // The gain mixed at the end of the previous block; negative before the first.
    float lastGain = -1.0f;
    // A fade-in from silence: output frames it lasts, and frames played of it.
    int64_t fadeInFrames = 0;
    int64_t fadeInDone = 0;
    // Released from its source (see ReleaseVoice): it keeps the source's last
    // name, gain, pitch and loop, and fades out over releaseFrames.
    bool released = false;
    std::string releasedName;
    float releasedGain = 0.0f;
    float releasedPitch = 1.0f;
    bool releasedLoop = false;
    int64_t releaseFrames = 0;
    int64_t releaseLeft = 0;

    bool alive() const { return released ? releaseLeft > 0 : !life.expired(); }
    float pitch() const { return released ? releasedPitch : (oneShot ? fixedPitch : source->pitch()); }
    bool loops() const { return released ? releasedLoop : (!oneShot && source->loop); }
    float fadeIn() const {
        return fadeInFrames > 0 && fadeInDone < fadeInFrames
                   ? static_cast<float>(fadeInDone) / static_cast<float>(fadeInFrames)
                   : 1.0f;
    }
    float gain() const {
        if (released)
            return releaseFrames > 0 ? releasedGain * static_cast<float>(releaseLeft) / static_cast<float>(releaseFrames)
                                     : 0.0f;
        return source->EffectiveGain() * volumeScale * fadeIn();
    }
    const std::string& sourceName() const { return released ? releasedName : source->gameObject().name; }
    // Moves the fades on by `frames` output frames.
    void Age(int frames) {
        if (fadeInFrames > 0) fadeInDone = std::min(fadeInFrames, fadeInDone + frames);
        if (released) releaseLeft = std::max<int64_t>(0, releaseLeft - frames);
    }
};

AudioEngine::AudioEngine(Engine& engine, AudioEngineDef def)
    : engine_(&engine),
      def_(def),
      sampleRate_(def.sampleRate),
      mixer_(AudioMixer::CreateStandard()),
      playLog_(def.playLogCapacity) {
    if (sampleRate_ < 8000 || sampleRate_ > 192000) {
        Log::Error("An audio output rate of {0} Hz was refused; the null device runs at 48000 Hz", sampleRate_);
        sampleRate_ = 48000;
    }
    def_.maxVoices = std::max(def_.maxVoices, 1);
    // A voice beyond the limit steals a place, so the list never grows past
    // it: its room is taken once, not as the first sounds of a match start.
    voices_.reserve(static_cast<size_t>(def_.maxVoices));
    def_.deviceLeadFrames = std::max(def_.deviceLeadFrames, 256);
}

AudioEngine::~AudioEngine() {
    // A device still being opened is waited for and closed with the rest.
    if (opening_.valid()) opening_.wait();
}

AudioEngine::Opened AudioEngine::OpenOnThisThread(int sampleRate) {
    Opened opened;
    opened.device = AudioDevice::Open(sampleRate, opened.error);
    return opened;
}

bool AudioEngine::Adopt(Opened opened) {
    if (!opened.device) {
        Log::Info("No sound: no audio device could be opened ({0}); the game plays on silently", opened.error);
        return false;
    }
    device_ = std::move(opened.device);
    // Voices keep their place in clip frames, so a rate change needs nothing else.
    sampleRate_ = device_->sampleRate();
    pendingFrames_ = 0.0;
    Log::Info("Audio plays on {0} at {1} Hz", device_->driverName(), sampleRate_);
    return true;
}

void AudioEngine::FinishOpening() {
    if (opening_.valid()) Adopt(opening_.get());
}

bool AudioEngine::OpenDevice() {
    FinishOpening();
    if (device_) return true;
    return Adopt(OpenOnThisThread(def_.sampleRate));
}

void AudioEngine::OpenDeviceInBackground() {
    if (device_ || opening_.valid()) return;
    opening_ = StartInBackground(&AudioEngine::OpenOnThisThread, def_.sampleRate);
}

void AudioEngine::CloseDevice() {
    FinishOpening();
    device_.reset();
    sampleRate_ = std::clamp(def_.sampleRate, 8000, 192000);
}

uint64_t AudioEngine::StartVoice(const AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot) {
    if (static_cast<int>(voices_.size()) >= def_.maxVoices) {
        auto victim = std::find_if(voices_.begin(), voices_.end(), [](const auto& v) { return v->oneShot; });
        if (victim == voices_.end()) victim = voices_.begin();
        voices_.erase(victim);
        ++stolen_;
    }
    auto voice = std::make_unique<Voice>();
    voice->id = nextVoice_++;
    voice->clip = clip;
    voice->source = &source;
    voice->life = source.Life();
    voice->oneShot = oneShot;
    voice->volumeScale = volumeScale;
    voice->fixedPitch = source.pitch();
    if (keepsPlayLog_) Record(*voice);
    voices_.push_back(std::move(voice));
    return voices_.back()->id;
}

void AudioEngine::Record(const Voice& voice) {
    AudioPlayRecord r;
    r.voice = voice.id;
    r.clip = voice.clip;
    r.source = voice.source->gameObject().name;
    r.group = voice.source->outputAudioMixerGroup;
    r.oneShot = voice.oneShot;
    r.loop = voice.loops();
    r.volume = voice.source->volume() * voice.volumeScale;
    r.pitch = voice.pitch();
    r.gain = voice.gain();
    r.time = engine_->time.unscaledTime;
    r.frame = engine_->time.frameCount;
    playLog_.push_back(r);
}

void AudioEngine::StopVoice(uint64_t voice) {
    if (voice == 0) return;
    std::erase_if(voices_, [voice](const auto& v) { return v->id == voice; });
}

void AudioEngine::FadeInVoice(uint64_t voice, float seconds) {
    for (auto& v : voices_)
        if (v->id == voice && !v->released) {
            v->fadeInFrames = std::max<int64_t>(0, std::llround(static_cast<double>(seconds) * sampleRate_));
            v->fadeInDone = 0;
        }
}

void AudioEngine::ReleaseVoice(uint64_t voice, float seconds) {
    for (auto& v : voices_) {
        if (v->id != voice || v->released || !v->alive()) continue;
        if (!(seconds > 0.0f)) break;
        v->releasedName = v->source->gameObject().name;
        v->releasedGain = v->gain();
        v->releasedPitch = v->pitch();
        v->releasedLoop = v->loops();
        v->releaseFrames = std::max<int64_t>(1, std::llround(static_cast<double>(seconds) * sampleRate_));
        v->releaseLeft = v->releaseFrames;
        v->released = true;
        v->source = nullptr;
        return;
    }
    StopVoice(voice);
}

bool AudioEngine::ContinueReleased(uint64_t voice, const AudioClipPtr& clip) {
    auto from = std::find_if(voices_.begin(), voices_.end(),
                             [&clip](const auto& v) { return v->released && v->alive() && v->clip == clip; });
    if (from == voices_.end()) return false;
    for (auto& v : voices_) {
        if (v->id != voice || v->released) continue;
        v->position = (*from)->position;
        // Rise back from where the released voice had faded to, so the level
        // does not jump.
        const float level = (*from)->releaseFrames > 0 ? static_cast<float>((*from)->releaseLeft) /
                                                             static_cast<float>((*from)->releaseFrames)
                                                       : 0.0f;
        v->fadeInFrames = (*from)->releaseFrames;
        v->fadeInDone = std::llround(static_cast<double>(level) * static_cast<double>(v->fadeInFrames));
        voices_.erase(from);
        return true;
    }
    return false;
}

int AudioEngine::releasedVoiceCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v->released && v->alive(); }));
}

void AudioEngine::StopSource(const AudioSource& source) {
    std::erase_if(voices_, [&source](const auto& v) { return v->source == &source; });
}

void AudioEngine::StopAll() { voices_.clear(); }

bool AudioEngine::SourcePlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&source](const auto& v) { return v->source == &source && v->alive(); });
}

bool AudioEngine::VoicePlaying(uint64_t voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const auto& v) { return v->id == voice && v->alive(); });
}

float AudioEngine::VoiceTime(uint64_t voice) const {
    for (const auto& v : voices_)
        if (v->id == voice && v->alive()) return static_cast<float>(v->position / v->clip->frequency());
    return 0.0f;
}

bool AudioEngine::Step(Voice& voice, float* out, int frames) {
    if (!voice.alive()) return false;
    const AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    if (length == 0) return false;
    // Pitch by resampling: the clip is read `step` frames per output frame.
    const double step = static_cast<double>(voice.pitch()) * clip.frequency() / sampleRate_;
    const bool loop = voice.loops();
    // A clip still being synthesized plays silent for now, its place moving
    // on as if heard: the device's thread never waits for it.
    if (!out || !clip.ready()) {
        // Nothing was heard: the next mix starts at the level it finds, unramped.
        voice.lastGain = -1.0f;
        voice.Age(frames);
        if (!voice.alive()) return false;
        voice.position += step * frames;
        if (voice.position < length) return true;
        if (!loop) return false;
        voice.position = std::fmod(voice.position, static_cast<double>(length));
        return true;
    }
    voice.Age(frames);
    const float target = voice.gain();
    const float start = voice.lastGain < 0.0f ? target : voice.lastGain;
    voice.lastGain = target;
    const float slope = (target - start) / static_cast<float>(frames);
    double pos = voice.position;
    for (int i = 0; i < frames; ++i) {
        const float g = start + slope * static_cast<float>(i + 1);
        const int i0 = static_cast<int>(pos);
        const float f = static_cast<float>(pos - i0);
        const int i1 = i0 + 1 < length ? i0 + 1 : (loop ? 0 : -1);
        for (int ch = 0; ch < 2; ++ch) {
            const float s0 = clip.At(i0, ch);
            const float s1 = i1 >= 0 ? clip.At(i1, ch) : 0.0f;
            out[2 * i + ch] += g * (s0 + f * (s1 - s0));
        }
        pos += step;
        if (pos >= length) {
            if (!loop) {
                voice.position = pos;
                return false;
            }
            pos = std::fmod(pos, static_cast<double>(length));
        }
    }
    voice.position = pos;
    return true;
}

void AudioEngine::Render(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    const int frames = static_cast<int>(out.size() / 2);
    for (int offset = 0; offset < frames; offset += kBlockFrames) {
        const int n = std::min(kBlockFrames, frames - offset);
        std::erase_if(voices_, [&](const auto& v) { return !Step(*v, out.data() + 2 * offset, n); });
    }
    float peak = 0.0f;
    for (float& s : out) {
        s = std::clamp(s, -1.0f, 1.0f);
        peak = std::fmax(peak, std::fabs(s));
    }
    lastPeak_ = peak;
}

void AudioEngine::Advance(int64_t frames) {
    if (frames <= 0) return;
    // Blocks of at most INT_MAX frames: a long headless pause advances too.
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, 1 << 30));
        std::erase_if(voices_, [&](const auto& v) { return !Step(*v, nullptr, n); });
        frames -= n;
    }
}

void AudioEngine::DropDeadVoices() {
    std::erase_if(voices_, [](const auto& v) { return !v->alive(); });
}

void AudioEngine::EndFrame(Engine& engine) {
    if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        Adopt(opening_.get());
    pendingFrames_ += static_cast<double>(engine.time.unscaledDeltaTime) * sampleRate_;
    int64_t frames = static_cast<int64_t>(pendingFrames_);
    pendingFrames_ -= static_cast<double>(frames);

    if (!device_ && !nullMixing_) {
        // Advancing drops the dead voices on its way: one pass over them.
        if (frames > 0) Advance(frames);
        else DropDeadVoices();
        lastPeak_ = 0.0f;
        return;
    }
    DropDeadVoices();
    if (device_) {
        // Keep the device `lead` frames ahead: top up after an underrun,
        // render less while the queue runs long.
        const int64_t lead = def_.deviceLeadFrames;
        const int64_t queued = device_->QueuedFrames();
        if (queued + frames < lead) frames = lead - queued;
        else if (queued > 2 * lead) frames = std::max<int64_t>(0, frames - (queued - lead));
        // A long hitch: what would have played during it is skipped, not queued late.
        if (frames > 2 * lead) {
            Advance(frames - lead);
            frames = lead;
        }
    }
    float peak = 0.0f;
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, 4096));
        scratch_.resize(static_cast<size_t>(n) * 2);
        Render(scratch_);
        peak = std::fmax(peak, lastPeak_);
        if (device_) device_->Queue(scratch_.data(), n);
        frames -= n;
    }
    lastPeak_ = peak;
}

std::vector<AudioVoiceInfo> AudioEngine::ActiveVoices() const {
    std::vector<AudioVoiceInfo> out;
    for (const auto& v : voices_) {
        if (!v->alive()) continue;
        AudioVoiceInfo info;
        info.voice = v->id;
        info.clip = v->clip->name();
        info.source = v->sourceName();
        info.released = v->released;
        info.oneShot = v->oneShot;
        info.loop = v->loops();
        info.pitch = v->pitch();
        info.gain = v->gain();
        info.position = static_cast<float>(v->position / v->clip->frequency());
        out.push_back(std::move(info));
    }
    return out;
}

}  // namespace eng
