#pragma once
// The game's sounds, synthesized in code at start-up: no sample files ship.
// Every clip is made from sines, a little shaped noise from a fixed-seed
// generator and simple envelopes, so the same build always makes the same
// samples. Effects are mono, the music loop is stereo and loops seamlessly
// (note tails that run past its end are folded back onto its start).

#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

struct SynthClipSet {
    // Pitched plinks, lowest first ("PegHit1" ...).
    std::vector<AudioClipPtr> pegHits;
    AudioClipPtr shot;           // "Shot": the cannon's thump
    AudioClipPtr bucketCatch;    // "BucketCatch": a quick rising arpeggio
    AudioClipPtr pegPop;         // "PegPop": a peg being cleared
    AudioClipPtr warningMinute;  // "WarningMinute": two beeps
    AudioClipPtr warningThirty;  // "WarningThirty": three higher beeps
    AudioClipPtr timeOver;       // "TimeOver": a falling three-note phrase
    AudioClipPtr uiClick;        // "UIClick"
    AudioClipPtr summaryOpen;    // "SummaryOpen": a rising swell
    AudioClipPtr scoreLine;      // "ScoreLine": a bubble for each score line
    AudioClipPtr countTick;      // "CountTick": 1.4 s of rising ticks for a count-up
    AudioClipPtr reveal;         // "Reveal": the final score's bright stab
    AudioClipPtr bestScore;      // "BestScore": a short fanfare
    AudioClipPtr music;          // "Music": four bars of background music, to loop
    AudioClipPtr outOfBalls;     // "OutOfBalls": a sagging slide down, unlike the clock's phrase
    AudioClipPtr extraBall;      // "ExtraBall": a bright rising sparkle
    AudioClipPtr menuMusic;      // "MenuMusic": a calm loop for the menus, in the match music's key
    AudioClipPtr summaryMusic;   // "SummaryMusic": a slow, warm loop under the summary

    // The clip of that name, or nullptr.
    AudioClipPtr Find(std::string_view name) const;
    // Every clip, peg hits first.
    std::vector<AudioClipPtr> All() const;
};

class SynthClips {
public:
    static constexpr int kPegHitCount = 5;
    static constexpr int kDefaultRate = 44100;

    // Synthesizes every clip at `sampleRate` (8000..96000 Hz), the music
    // loops only when asked.
    static SynthClipSet Build(int sampleRate = kDefaultRate, bool withMusic = true);
    // The same set with the music loops deferred: each is synthesized on a
    // thread of its own, and reading its samples waits for them; or every
    // clip, effects too, queued: made by AudioClip::MakeQueued, the click
    // first and the music last, or when first read.
    static SynthClipSet BuildDeferred(int sampleRate = kDefaultRate, DeferredMaking making = DeferredMaking::Thread);
    // The same clips (names, channels, rates, lengths) with silence for
    // their samples, queued: nothing is made, and no thread started, unless
    // a clip's samples are read. For matches nobody hears.
    static SynthClipSet BuildSilent(int sampleRate = kDefaultRate);
    // The deferred set at the default rate, made once per process on first
    // use and shared (thread-safe). A process that cannot run threads (the
    // browser build) queues every clip.
    static const SynthClipSet& Shared();
    // Makes Shared() the silent set in this process, for one that plays
    // matches only to know how they go (the aim bot's planner): they play
    // as they would, voices and all, without a sample made. False when the
    // set was already made (it stays as it was).
    static bool ShareSilence();
};

}  // namespace eng
