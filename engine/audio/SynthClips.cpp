#include "engine/audio/SynthClips.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

// One sine partial of a tone: frequency ratio, relative amplitude, and how
// fast it dies away (1/s of the exponential decay).
struct Partial {
    double ratio = 1.0;
    double amplitude = 1.0;
    double decay = 4.0;
};

// A sample buffer being synthesized. Writes past the end either fall off or,
// for a loop, wrap onto the start so the loop joins without a seam.
// The samples are made where the clip keeps them: a music loop leaves no
// heap block of its size behind.
struct Buffer {
    int rate = 44100;
    int channels = 1;
    bool wrap = false;
    SharedSamples store;
    std::span<float> data;

    Buffer(int sampleRate, double seconds, int channelCount, bool wraps = false)
        : rate(sampleRate), channels(channelCount), wrap(wraps),
          store(static_cast<size_t>(std::lround(seconds * sampleRate)) * channelCount), data(store.Writable()) {}

    int64_t frames() const { return static_cast<int64_t>(data.size()) / channels; }

    // Adds a mono value to both channels with the gains of Pan().
    void Add(int64_t frame, double value, const double gains[2]) {
        const int64_t n = frames();
        if (wrap) frame = ((frame % n) + n) % n;
        else if (frame < 0 || frame >= n) return;
        if (channels == 1) {
            data[static_cast<size_t>(frame)] += static_cast<float>(value);
            return;
        }
        data[static_cast<size_t>(frame) * 2] += static_cast<float>(value * gains[0]);
        data[static_cast<size_t>(frame) * 2 + 1] += static_cast<float>(value * gains[1]);
    }
};

// Constant-power pan in [-1, 1]; sqrt(2) keeps a centred sound as loud as in mono.
struct Pan {
    double gains[2] = {1.0, 1.0};
    explicit Pan(double pan) {
        const double angle = (pan + 1.0) * kTwoPi / 8.0;
        gains[0] = std::cos(angle) * 1.4142135623730951;
        gains[1] = std::sin(angle) * 1.4142135623730951;
    }
};

// A sine and its exponential decay, stepped by multiplication: a rotating
// phasor is far cheaper than sin and exp per sample and just as exact over
// a few seconds in double precision.
struct DecayingSine {
    double re = 1.0, im = 0.0, stepRe = 1.0, stepIm = 0.0;
    double level = 1.0, fall = 1.0;
    DecayingSine(double hz, double amplitude, double decay, int rate)
        : stepRe(std::cos(kTwoPi * hz / rate)), stepIm(std::sin(kTwoPi * hz / rate)),
          level(amplitude), fall(std::exp(-decay / rate)) {}
    double Next() {
        const double v = level * im;
        const double r = re * stepRe - im * stepIm;
        im = re * stepIm + im * stepRe;
        re = r;
        level *= fall;
        return v;
    }
};

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The fade at both ends of a sound, so no sound starts or stops with a click.
double Edges(double t, double duration, double attack) {
    const double in = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    const double out = std::min(1.0, (duration - t) / 0.005);
    return std::max(0.0, in * out);
}

// A tone of sine partials over `hz`, each decaying on its own.
void AddTone(Buffer& b, double start, double duration, double hz, std::initializer_list<Partial> partials,
             double amplitude, double attack = 0.003, double pan = 0.0) {
    const int64_t first = std::lround(start * b.rate);
    const int64_t count = std::lround(duration * b.rate);
    const Pan gains(pan);
    std::vector<DecayingSine> sines;
    for (const Partial& p : partials) sines.emplace_back(hz * p.ratio, p.amplitude, p.decay, b.rate);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / b.rate;
        double v = 0.0;
        for (DecayingSine& s : sines) v += s.Next();
        b.Add(first + i, amplitude * Edges(t, duration, attack) * v, gains.gains);
    }
}

// A sine whose pitch glides exponentially from f0 to f1 over the duration.
void AddSweep(Buffer& b, double start, double duration, double f0, double f1, double amplitude, double decay,
              double attack = 0.002, double pan = 0.0) {
    const int64_t first = std::lround(start * b.rate);
    const int64_t count = std::lround(duration * b.rate);
    const double k = std::log(f1 / f0) / duration;
    const Pan gains(pan);
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / b.rate;
        const double hz = f0 * std::exp(k * t);
        b.Add(first + i, amplitude * Edges(t, duration, attack) * std::exp(-decay * t) * std::sin(phase), gains.gains);
        phase += kTwoPi * hz / b.rate;
    }
}

// A burst of noise from a fixed-seed xorshift generator, low-passed by
// `smooth` (0 = raw, towards 1 = duller) and high-passed when `bright`.
void AddNoise(Buffer& b, double start, double duration, double amplitude, double decay, double smooth, bool bright,
              uint32_t seed, double pan = 0.0) {
    const int64_t first = std::lround(start * b.rate);
    const int64_t count = std::lround(duration * b.rate);
    const Pan gains(pan);
    uint32_t state = seed ? seed : 0x9E3779B9u;
    double low = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        low += (1.0 - smooth) * (white - low);
        const double v = bright ? white - low : low;
        const double t = static_cast<double>(i) / b.rate;
        b.Add(first + i, amplitude * Edges(t, duration, 0.001) * std::exp(-decay * t) * v, gains.gains);
    }
}

// The buffer's samples scaled so the loudest is `peak`.
SharedSamples Normalized(Buffer& b, float peak) {
    float loudest = 0.0f;
    for (float s : b.data) loudest = std::max(loudest, std::fabs(s));
    if (loudest > 0.0f)
        for (float& s : b.data) s *= peak / loudest;
    return std::move(b.store);
}

AudioClipPtr Finish(std::string name, Buffer& b, float peak) {
    const int channels = b.channels;
    const int rate = b.rate;
    return std::make_shared<const AudioClip>(std::move(name), channels, rate, Normalized(b, peak));
}

// Marimba-like: the octave and the twelfth fade fast, the fundamental rings.
constexpr std::initializer_list<Partial> kPluck = {{1.0, 1.0, 12.0}, {2.0, 0.3, 22.0}, {3.0, 0.12, 36.0}};
constexpr std::initializer_list<Partial> kBell = {{1.0, 1.0, 9.0}, {2.0, 0.35, 15.0}, {3.0, 0.15, 24.0}};
constexpr std::initializer_list<Partial> kBeep = {{1.0, 1.0, 2.0}, {3.0, 0.18, 3.0}, {5.0, 0.06, 4.0}};
constexpr std::initializer_list<Partial> kBrass = {{1.0, 1.0, 1.4}, {2.0, 0.55, 2.0}, {3.0, 0.32, 2.8}, {4.0, 0.16, 3.6}};

// The effects' lengths in seconds, known before their samples are made.
constexpr double kPegHitSeconds = 0.35;
constexpr double kShotSeconds = 0.25;
constexpr double kBucketCatchSeconds = 0.6;
constexpr double kPegPopSeconds = 0.15;
constexpr double kTimeOverSeconds = 1.3;
constexpr double kUIClickSeconds = 0.05;
constexpr double kSummaryOpenSeconds = 0.6;
constexpr double kScoreLineSeconds = 0.18;
constexpr double kCountTickSeconds = 1.45;
constexpr double kRevealSeconds = 1.0;
constexpr double kBestScoreSeconds = 1.6;
constexpr double kOutOfBallsSeconds = 1.1;
constexpr double kExtraBallSeconds = 0.7;
constexpr double BeepsSeconds(int count, double spacing, double length) { return spacing * (count - 1) + length + 0.02; }

AudioClipPtr PegHit(int rate, int variation) {
    static constexpr int kNotes[SynthClips::kPegHitCount] = {84, 86, 88, 91, 93};
    Buffer b(rate, kPegHitSeconds, 1);
    AddTone(b, 0.0, 0.35, NoteHz(kNotes[variation]), {{1.0, 1.0, 14.0}, {2.0, 0.25, 26.0}, {3.01, 0.1, 42.0}}, 1.0, 0.001);
    AddNoise(b, 0.0, 0.006, 0.25, 300.0, 0.0, true, 17u + static_cast<uint32_t>(variation));
    return Finish("PegHit" + std::to_string(variation + 1), b, 0.8f);
}

AudioClipPtr Shot(int rate) {
    Buffer b(rate, kShotSeconds, 1);
    AddSweep(b, 0.0, 0.22, 240.0, 70.0, 1.0, 16.0);
    AddNoise(b, 0.0, 0.08, 0.45, 45.0, 0.7, false, 101u);
    return Finish("Shot", b, 0.85f);
}

AudioClipPtr BucketCatch(int rate) {
    Buffer b(rate, kBucketCatchSeconds, 1);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) AddTone(b, 0.06 * i, 0.4, NoteHz(notes[i]), kBell, 1.0);
    return Finish("BucketCatch", b, 0.8f);
}

AudioClipPtr PegPop(int rate) {
    Buffer b(rate, kPegPopSeconds, 1);
    AddSweep(b, 0.0, 0.09, 500.0, 1400.0, 1.0, 30.0);
    AddNoise(b, 0.0, 0.012, 0.3, 200.0, 0.0, true, 202u);
    return Finish("PegPop", b, 0.7f);
}

AudioClipPtr Beeps(const char* name, int rate, int count, double spacing, double length, int note) {
    Buffer b(rate, BeepsSeconds(count, spacing, length), 1);
    for (int i = 0; i < count; ++i) AddTone(b, spacing * i, length, NoteHz(note), kBeep, 1.0, 0.005);
    return Finish(name, b, 0.75f);
}

AudioClipPtr TimeOver(int rate) {
    Buffer b(rate, kTimeOverSeconds, 1);
    AddTone(b, 0.00, 0.26, NoteHz(67), {{1.0, 1.0, 2.5}, {2.0, 0.35, 4.0}, {3.0, 0.2, 6.0}}, 1.0, 0.008);
    AddTone(b, 0.22, 0.26, NoteHz(64), {{1.0, 1.0, 2.5}, {2.0, 0.35, 4.0}, {3.0, 0.2, 6.0}}, 1.0, 0.008);
    AddTone(b, 0.44, 0.85, NoteHz(60), {{1.0, 1.0, 2.5}, {2.0, 0.35, 4.0}, {3.0, 0.2, 6.0}}, 1.0, 0.008);
    return Finish("TimeOver", b, 0.8f);
}

AudioClipPtr UIClick(int rate) {
    Buffer b(rate, kUIClickSeconds, 1);
    AddTone(b, 0.0, 0.04, 1800.0, {{1.0, 1.0, 110.0}}, 1.0, 0.0005);
    AddNoise(b, 0.0, 0.008, 0.4, 400.0, 0.0, true, 303u);
    return Finish("UIClick", b, 0.6f);
}

AudioClipPtr SummaryOpen(int rate) {
    Buffer b(rate, kSummaryOpenSeconds, 1);
    AddSweep(b, 0.0, 0.55, 220.0, 880.0, 1.0, 3.0, 0.25);
    AddSweep(b, 0.0, 0.55, 330.0, 1320.0, 0.4, 4.0, 0.25);
    AddNoise(b, 0.0, 0.5, 0.12, 5.0, 0.85, false, 404u);
    return Finish("SummaryOpen", b, 0.7f);
}

AudioClipPtr ScoreLine(int rate) {
    Buffer b(rate, kScoreLineSeconds, 1);
    AddSweep(b, 0.0, 0.16, 450.0, 1100.0, 1.0, 20.0, 0.004);
    return Finish("ScoreLine", b, 0.7f);
}

AudioClipPtr CountTick(int rate) {
    // 20 ticks over the 1.4 s count-up, rising an octave.
    Buffer b(rate, kCountTickSeconds, 1);
    for (int i = 0; i < 20; ++i) {
        const double hz = 900.0 * std::pow(2.0, i / 19.0);
        AddTone(b, 0.07 * i, 0.045, hz, {{1.0, 1.0, 70.0}, {2.0, 0.2, 90.0}}, 1.0, 0.001);
    }
    return Finish("CountTick", b, 0.6f);
}

AudioClipPtr Reveal(int rate) {
    Buffer b(rate, kRevealSeconds, 1);
    for (int note : {72, 76, 79, 84}) AddTone(b, 0.0, 0.95, NoteHz(note), kBell, 1.0, 0.004);
    AddTone(b, 0.05, 0.3, NoteHz(96), {{1.0, 1.0, 12.0}}, 0.5);
    AddTone(b, 0.10, 0.3, NoteHz(100), {{1.0, 1.0, 12.0}}, 0.4);
    return Finish("Reveal", b, 0.8f);
}

AudioClipPtr BestScore(int rate) {
    Buffer b(rate, kBestScoreSeconds, 1);
    const int pickup[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i) AddTone(b, 0.1 * i, 0.16, NoteHz(pickup[i]), kBrass, 0.8, 0.01);
    for (int note : {72, 76, 79, 84}) AddTone(b, 0.32, 1.25, NoteHz(note), kBrass, 0.6, 0.02);
    return Finish("BestScore", b, 0.8f);
}

// A music loop's length: four bars of four beats.
double LoopSeconds(double bpm) {
    const double beat = 60.0 / bpm;
    const double bar = 4.0 * beat;
    return 4.0 * bar;
}

// Four bars at 96 beats a minute, C, A minor, F, G: a soft pad, a plucked
// arpeggio in eighths, a bass on beats one and three and a faint off-beat hat.
SharedSamples MusicSamples(int rate) {
    constexpr double kBeat = 60.0 / 96.0;
    constexpr double kBar = 4.0 * kBeat;
    Buffer b(rate, LoopSeconds(96.0), 2, true);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int roots[4] = {48, 45, 41, 43};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * kBar;
        for (int v = 0; v < 3; ++v)
            AddTone(b, at, kBar + 0.3, NoteHz(chords[bar][v]), {{1.0, 1.0, 0.35}, {2.0, 0.15, 0.8}}, 0.10, 0.35,
                    -0.4 + 0.4 * v);
        for (int step = 0; step < 8; ++step) {
            const int index = pattern[step];
            const int note = index < 3 ? chords[bar][index] + 12 : chords[bar][0] + 24;
            AddTone(b, at + step * kBeat / 2.0, 0.6, NoteHz(note), kPluck, 0.16, 0.002, step % 2 ? 0.35 : -0.35);
        }
        for (int beat : {0, 2}) AddTone(b, at + beat * kBeat, 0.55, NoteHz(roots[bar]), {{1.0, 1.0, 3.0}, {2.0, 0.4, 5.0}}, 0.3, 0.006);
        for (int beat = 0; beat < 4; ++beat)
            AddNoise(b, at + (beat + 0.5) * kBeat, 0.03, 0.05, 90.0, 0.3, true, 500u + 4u * bar + beat, 0.25);
    }
    return Normalized(b, 0.55f);
}

AudioClipPtr Music(int rate) { return std::make_shared<const AudioClip>("Music", 2, rate, MusicSamples(rate)); }

AudioClipPtr OutOfBalls(int rate) {
    Buffer b(rate, kOutOfBallsSeconds, 1);
    // Two notes that slide down and sag: a deflating "aw", not the clock's phrase.
    AddSweep(b, 0.0, 0.35, NoteHz(62), NoteHz(58), 1.0, 2.0, 0.01);
    AddSweep(b, 0.32, 0.75, NoteHz(57), NoteHz(45), 1.0, 2.2, 0.01);
    AddSweep(b, 0.32, 0.75, NoteHz(69), NoteHz(57), 0.3, 3.0, 0.01);
    return Finish("OutOfBalls", b, 0.8f);
}

AudioClipPtr ExtraBall(int rate) {
    Buffer b(rate, kExtraBallSeconds, 1);
    const int notes[] = {79, 84, 88, 91, 96};
    for (int i = 0; i < 5; ++i) AddTone(b, 0.045 * i, 0.45, NoteHz(notes[i]), kBell, 1.0 - 0.1 * i, 0.002);
    AddSweep(b, 0.0, 0.3, 1200.0, 2600.0, 0.25, 8.0, 0.01);
    return Finish("ExtraBall", b, 0.8f);
}

// A loop in the match music's key and tempo family, so the cross-fades
// between them never clash: slow pads and a sparse bell line.
SharedSamples LoopSamples(int rate, double bpm, const int (&chords)[4][3], const int (&melody)[8],
                          double pluckLevel) {
    const double beat = 60.0 / bpm;
    const double bar = 4.0 * beat;
    Buffer b(rate, LoopSeconds(bpm), 2, true);
    for (int i = 0; i < 4; ++i) {
        const double at = i * bar;
        for (int v = 0; v < 3; ++v)
            AddTone(b, at, bar + 0.6, NoteHz(chords[i][v]), {{1.0, 1.0, 0.25}, {2.0, 0.12, 0.6}}, 0.12, 0.6,
                    -0.5 + 0.5 * v);
        AddTone(b, at, bar, NoteHz(chords[i][0] - 12), {{1.0, 1.0, 1.2}, {2.0, 0.3, 2.0}}, 0.22, 0.02);
        for (int step = 0; step < 2; ++step) {
            const int note = melody[i * 2 + step];
            if (note > 0) AddTone(b, at + step * 2.0 * beat, 1.2, NoteHz(note), kBell, pluckLevel, 0.003, step ? 0.3 : -0.3);
        }
    }
    return Normalized(b, 0.5f);
}

SharedSamples MenuMusicSamples(int rate) {
    static constexpr int kChords[4][3] = {{60, 64, 67}, {53, 57, 60}, {57, 60, 64}, {55, 59, 62}};
    static constexpr int kMelody[8] = {79, 76, 77, 72, 76, 72, 74, 71};
    return LoopSamples(rate, 84.0, kChords, kMelody, 0.16);
}

AudioClipPtr MenuMusic(int rate) {
    return std::make_shared<const AudioClip>("MenuMusic", 2, rate, MenuMusicSamples(rate));
}

constexpr double kMusicBpm = 96.0;
constexpr double kMenuMusicBpm = 84.0;
constexpr double kSummaryMusicBpm = 72.0;

SharedSamples SummaryMusicSamples(int rate) {
    static constexpr int kChords[4][3] = {{53, 57, 60}, {55, 59, 62}, {52, 55, 60}, {57, 60, 64}};
    static constexpr int kMelody[8] = {72, 0, 74, 0, 76, 79, 76, 0};
    return LoopSamples(rate, 72.0, kChords, kMelody, 0.12);
}

AudioClipPtr SummaryMusic(int rate) {
    return std::make_shared<const AudioClip>("SummaryMusic", 2, rate, SummaryMusicSamples(rate));
}

// A clip made later (on a thread of its own or queued): it is there at once
// with its length, its samples a little later (the mixer keeps it silent until
// then). `seconds` is the length its maker gives it.
AudioClipPtr Later(std::string name, int channels, int rate, double seconds, std::function<SharedSamples()> make,
                   DeferredMaking making) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    return AudioClip::Deferred(std::move(name), channels, rate, frames, std::move(make), making);
}

AudioClipPtr DeferredLoop(const char* name, int rate, double bpm, SharedSamples (*make)(int), DeferredMaking making) {
    return Later(name, 2, rate, LoopSeconds(bpm), [make, rate] { return make(rate); }, making);
}

// An effect's samples, from the clip it makes (a few kilobytes, copied).
SharedSamples SamplesOf(const AudioClipPtr& clip) { return SharedSamples(clip->data()); }

// Silence as long as `seconds`, for a clip of a set nobody hears.
std::function<SharedSamples()> Silence(int channels, int rate, double seconds) {
    const size_t count = static_cast<size_t>(channels) * static_cast<size_t>(std::lround(seconds * rate));
    return [count] { return SharedSamples(count); };
}

// Every effect queued, the menus' click first (it is the first a player
// hears); with `silent`, each with silence of its length for its samples.
void QueueEffects(SynthClipSet& set, int rate, bool silent) {
    const DeferredMaking queue = DeferredMaking::Queue;
    auto effect = [&](std::string name, double seconds, std::function<SharedSamples()> make) {
        if (silent) make = Silence(1, rate, seconds);
        return Later(std::move(name), 1, rate, seconds, std::move(make), queue);
    };
    auto later = [&](const char* name, double seconds, AudioClipPtr (*make)(int)) {
        return effect(name, seconds, [make, rate] { return SamplesOf(make(rate)); });
    };
    set.uiClick = later("UIClick", kUIClickSeconds, UIClick);
    for (int i = 0; i < SynthClips::kPegHitCount; ++i)
        set.pegHits.push_back(
            effect("PegHit" + std::to_string(i + 1), kPegHitSeconds, [rate, i] { return SamplesOf(PegHit(rate, i)); }));
    set.shot = later("Shot", kShotSeconds, Shot);
    set.bucketCatch = later("BucketCatch", kBucketCatchSeconds, BucketCatch);
    set.pegPop = later("PegPop", kPegPopSeconds, PegPop);
    set.warningMinute = effect("WarningMinute", BeepsSeconds(2, 0.2, 0.13),
                               [rate] { return SamplesOf(Beeps("WarningMinute", rate, 2, 0.2, 0.13, 81)); });
    set.warningThirty = effect("WarningThirty", BeepsSeconds(3, 0.16, 0.1),
                               [rate] { return SamplesOf(Beeps("WarningThirty", rate, 3, 0.16, 0.1, 86)); });
    set.timeOver = later("TimeOver", kTimeOverSeconds, TimeOver);
    set.summaryOpen = later("SummaryOpen", kSummaryOpenSeconds, SummaryOpen);
    set.scoreLine = later("ScoreLine", kScoreLineSeconds, ScoreLine);
    set.countTick = later("CountTick", kCountTickSeconds, CountTick);
    set.reveal = later("Reveal", kRevealSeconds, Reveal);
    set.bestScore = later("BestScore", kBestScoreSeconds, BestScore);
    set.outOfBalls = later("OutOfBalls", kOutOfBallsSeconds, OutOfBalls);
    set.extraBall = later("ExtraBall", kExtraBallSeconds, ExtraBall);
}

}  // namespace

AudioClipPtr SynthClipSet::Find(std::string_view name) const {
    for (const AudioClipPtr& clip : All())
        if (clip && clip->name() == name) return clip;
    return nullptr;
}

std::vector<AudioClipPtr> SynthClipSet::All() const {
    std::vector<AudioClipPtr> out = pegHits;
    for (const AudioClipPtr& c : {shot, bucketCatch, pegPop, warningMinute, warningThirty, timeOver, uiClick,
                                  summaryOpen, scoreLine, countTick, reveal, bestScore, music, outOfBalls, extraBall, menuMusic,
                                  summaryMusic})
        out.push_back(c);
    return out;
}

// The rate sounds are made at: the one asked for, or the default (said so)
// when it is outside what the synthesis supports.
static int SynthesisRate(int sampleRate) {
    if (sampleRate >= 8000 && sampleRate <= 96000) return sampleRate;
    Log::Error("Sounds cannot be synthesized at {0} Hz; they are made at {1} Hz", sampleRate, SynthClips::kDefaultRate);
    return SynthClips::kDefaultRate;
}

SynthClipSet SynthClips::Build(int sampleRate, bool withMusic) {
    sampleRate = SynthesisRate(sampleRate);
    SynthClipSet set;
    for (int i = 0; i < kPegHitCount; ++i) set.pegHits.push_back(PegHit(sampleRate, i));
    set.shot = Shot(sampleRate);
    set.bucketCatch = BucketCatch(sampleRate);
    set.pegPop = PegPop(sampleRate);
    set.warningMinute = Beeps("WarningMinute", sampleRate, 2, 0.2, 0.13, 81);
    set.warningThirty = Beeps("WarningThirty", sampleRate, 3, 0.16, 0.1, 86);
    set.timeOver = TimeOver(sampleRate);
    set.uiClick = UIClick(sampleRate);
    set.summaryOpen = SummaryOpen(sampleRate);
    set.scoreLine = ScoreLine(sampleRate);
    set.countTick = CountTick(sampleRate);
    set.reveal = Reveal(sampleRate);
    set.bestScore = BestScore(sampleRate);
    if (withMusic) set.music = Music(sampleRate);
    set.outOfBalls = OutOfBalls(sampleRate);
    set.extraBall = ExtraBall(sampleRate);
    if (withMusic) {
        set.menuMusic = MenuMusic(sampleRate);
        set.summaryMusic = SummaryMusic(sampleRate);
    }
    return set;
}

SynthClipSet SynthClips::BuildDeferred(int sampleRate, DeferredMaking making) {
    sampleRate = SynthesisRate(sampleRate);
    // On threads the effects are made here (a few milliseconds); queued, they
    // wait their turn too, before the music.
    SynthClipSet set;
    if (making == DeferredMaking::Queue) QueueEffects(set, sampleRate, false);
    else set = Build(sampleRate, false);
    // The menus' loop first: a queued set makes it first of the three.
    set.menuMusic = DeferredLoop("MenuMusic", sampleRate, kMenuMusicBpm, MenuMusicSamples, making);
    set.music = DeferredLoop("Music", sampleRate, kMusicBpm, MusicSamples, making);
    set.summaryMusic = DeferredLoop("SummaryMusic", sampleRate, kSummaryMusicBpm, SummaryMusicSamples, making);
    return set;
}

SynthClipSet SynthClips::BuildSilent(int sampleRate) {
    sampleRate = SynthesisRate(sampleRate);
    SynthClipSet set;
    QueueEffects(set, sampleRate, true);
    for (auto [clip, name, bpm] : {std::tuple{&set.menuMusic, "MenuMusic", kMenuMusicBpm},
                                   std::tuple{&set.music, "Music", kMusicBpm},
                                   std::tuple{&set.summaryMusic, "SummaryMusic", kSummaryMusicBpm}})
        *clip = Later(name, 2, sampleRate, LoopSeconds(bpm), Silence(2, sampleRate, LoopSeconds(bpm)),
                      DeferredMaking::Queue);
    return set;
}

namespace {
// Whether this process's shared set is the silent one, chosen before its
// first use.
std::atomic<bool> sharedSilence{false};
std::atomic<bool> sharedMade{false};
}  // namespace

bool SynthClips::ShareSilence() {
    sharedSilence.store(true);
    return !sharedMade.load();
}

const SynthClipSet& SynthClips::Shared() {
    // The effects are made here (a few milliseconds); the three music loops,
    // most of the work, on threads of their own, so whoever asks first (the
    // first scene's build) is not held back by them.
    static const SynthClipSet set = [] {
        sharedMade.store(true);
        if (sharedSilence.load()) return BuildSilent(kDefaultRate);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // A build without threads queues every clip: making them all here
        // would hold the first scene back. The page makes the queued clips
        // between frames once its first frame is on screen.
        return BuildDeferred(kDefaultRate, DeferredMaking::Queue);
#else
        return BuildDeferred(kDefaultRate);
#endif
    }();
    return set;
}

}  // namespace eng
