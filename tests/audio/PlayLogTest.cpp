// The sound and pulse logs over the game's real scenes and a whole real
// match: a record copies its source's name into a fixed buffer, so every
// name the game gives a source must fit it whole, and the logs must hold a
// whole match, its summary included, for the tests that read them after it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/haptics/HapticSource.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/ScriptInputSource.h"
#include "game/replay/MatchSession.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "support/TestScene.h"
#include "support/GoldenMatch.h"

namespace {

// Every object that carries a sound or pulse source in every scene of the
// game, as the scene builds it and after its first seconds.
TEST(PlayLog, EverySoundAndPulseSourceOfEverySceneHasANameThatFitsARecord) {
    eng::ScopedLogCapture log;
    for (const char* name : {game::SceneNames::StartMenu, game::SceneNames::Game, game::SceneNames::Progression,
                             game::SceneNames::Lobby, game::SceneNames::ProgressionRoom}) {
        testing_support::TestEngine test;
        pegfall::RegisterScenes(test.engine.scenes);
        ASSERT_TRUE(test.engine.scenes.LoadSceneNow(name)) << name;
        test.Seconds(2.0f);
        int sources = 0;
        for (const eng::Component* component : test.scene().components()) {
            if (!dynamic_cast<const eng::AudioSource*>(component) && !dynamic_cast<const eng::HapticSource*>(component))
                continue;
            ++sources;
            const std::string& object = component->gameObject().name;
            EXPECT_LE(object.size(), eng::LogName::kCapacity) << name << ": " << object;
        }
        EXPECT_GT(sources, 0) << name;
    }
}

// Two shots, then nothing until the clock runs out and the summary submits.
const char* const kMatchScript = testing_support::kGoldenMatchScript;

TEST(PlayLog, AWholeMatchWithItsSummaryFitsTheLogsWithEveryNameWhole) {
    eng::ScopedLogCapture log;
    eng::InputScriptReadResult read = eng::ParseInputScript(kMatchScript);
    ASSERT_TRUE(read.ok) << read.error.ToString();
    pegfall::MatchSession session({.seed = testing_support::kGoldenMatchSeed, .cosmeticSeed = 7, .clock = {}});
    auto owned = std::make_unique<eng::ScriptInputSource>(std::move(read.script));
    eng::ScriptInputSource& source = *owned;
    session.Start(std::move(owned));
    while (!session.Ended() && !source.finished()) session.Frame(source.nextFrameTime());
    ASSERT_TRUE(session.Ended()) << "the match did not reach its submission";

    const auto& sounds = session.engine().Service<eng::AudioEngine>().playLog();
    ASSERT_FALSE(sounds.empty());
    // Voices are numbered from 1: the first one started is still there.
    EXPECT_EQ(sounds.front().voice, 1u);
    EXPECT_LT(sounds.size(), sounds.capacity());
    bool summary = false;
    for (const eng::AudioPlayRecord& r : sounds) {
        EXPECT_FALSE(r.source.cut()) << r.source;
        EXPECT_FALSE(r.clipName().empty()) << r.source;
        summary = summary || r.source == "ScoreSummaryAudio";
    }
    EXPECT_TRUE(summary) << "the summary's sounds are in the log";

    const auto& pulses = session.engine().Service<eng::HapticEngine>().playLog();
    ASSERT_FALSE(pulses.empty());
    EXPECT_LT(pulses.size(), pulses.capacity());
    for (const eng::HapticPlayRecord& r : pulses) {
        EXPECT_FALSE(r.source.cut()) << r.source;
        EXPECT_FALSE(r.clipName().empty()) << r.source;
    }
}

// The planner turns both logs off in its matches: the same match is played
// to the bit, its sounds and pulses still start, and neither log grows.
TEST(PlayLog, LogsTurnedOffKeepNothingAndChangeNothingOfTheMatch) {
    eng::ScopedLogCapture log;
    struct Played {
        uint64_t hash = 0;
        int finalScore = 0;
        size_t sounds = 0;
        size_t pulses = 0;
    };
    auto play = [](bool keep) {
        eng::InputScriptReadResult read = eng::ParseInputScript(kMatchScript);
        EXPECT_TRUE(read.ok) << read.error.ToString();
        pegfall::MatchSession session({.seed = testing_support::kGoldenMatchSeed, .cosmeticSeed = 7, .clock = {}});
        auto owned = std::make_unique<eng::ScriptInputSource>(std::move(read.script));
        eng::ScriptInputSource& source = *owned;
        session.Start(std::move(owned));
        eng::AudioEngine& audio = session.engine().Service<eng::AudioEngine>();
        eng::HapticEngine& haptics = session.engine().Service<eng::HapticEngine>();
        audio.ClearPlayLog();
        haptics.ClearPlayLog();
        audio.KeepPlayLog(keep);
        haptics.KeepPlayLog(keep);
        while (!session.Ended() && !source.finished()) session.Frame(source.nextFrameTime());
        EXPECT_TRUE(session.Ended()) << "the match did not reach its submission";
        Played played;
        if (session.replay()) {
            played.hash = session.replay()->hash;
            played.finalScore = session.replay()->finalScore;
        }
        played.sounds = audio.playLog().size();
        played.pulses = haptics.playLog().size();
        return played;
    };
    const Played kept = play(true);
    const Played dropped = play(false);
    EXPECT_GT(kept.sounds, 0u);
    EXPECT_GT(kept.pulses, 0u);
    EXPECT_EQ(dropped.sounds, 0u);
    EXPECT_EQ(dropped.pulses, 0u);
    EXPECT_EQ(dropped.hash, kept.hash);
    EXPECT_EQ(dropped.finalScore, kept.finalScore);
}

}  // namespace
