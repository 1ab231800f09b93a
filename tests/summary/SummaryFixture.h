#pragma once
// The real game scene with its score summary, begun as a match by the local
// platform (SQLite in a temporary folder), stored settings in the same
// folder, a fixed culture and a fixed date.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/text/Culture.h"
#include "engine/text/DateTime.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/ProgressionScene.h"
#include "game/scenes/SceneNames.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TestScene.h"

namespace summary_test {

using testing_support::kFrame;

// A log sink that notes the game time of every line.
class TimedSink : public eng::LogSink {
public:
    struct Entry {
        eng::LogLevel level = eng::LogLevel::Info;
        std::string text;
        double time = 0.0;
    };
    explicit TimedSink(const eng::Engine& engine) : engine(engine) {}
    void Write(const eng::LogLine& line) override { entries.push_back({line.level, line.text, engine.time.time}); }
    // Lines that begin with `prefix`, at `level`.
    std::vector<Entry> Starting(const std::string& prefix, eng::LogLevel level) const {
        std::vector<Entry> out;
        for (const Entry& e : entries)
            if (e.level == level && e.text.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    const eng::Engine& engine;
    std::vector<Entry> entries;
};

class SummaryFixture : public ::testing::Test {
protected:
    static constexpr eng::DateTime kToday{2026, 12, 23, 10, 15, 0};
    static constexpr uint64_t kSeed = 0x2A;

    void TearDown() override {
        if (sink) eng::Log::RemoveSink(sink);
    }

    // Builds the game scene with the summary and lets its scene start run.
    void Build(pegfall::SubmissionFaults faults = {}) {
        pegfall::LocalPlatformDef def;
        def.dataFolder = t.dataFolder.path;
        def.faults = faults;
        platform = &pegfall::LocalPlatform::Install(t.engine, def);
        sink = std::make_shared<TimedSink>(t.engine);
        eng::Log::AddSink(sink);
        pegfall::RegisterGameScene(t.engine.scenes);
        pegfall::RegisterProgressionScene(t.engine.scenes);
        // The lobby's side: the platform begins the match and loads the game.
        t.Load([](eng::Scene&) {}, game::SceneNames::StartMenu, game::SceneIndices::StartMenu);
        platform->StartMatch(kSeed);
        ASSERT_TRUE(t.engine.RunUntil([this] { return t.scene().name() == game::SceneNames::Game; }, 10, kFrame));
        // The scene's start steps.
        t.Frames(1);
        summary = t.scene().FindObjectOfType<pegfall::ScoreScreen>();
        ASSERT_NE(summary, nullptr);
        match = pegfall::GameManager::Instance(t.engine);
        clock = pegfall::timereffect::instance(t.engine);
        ASSERT_NE(match, nullptr);
        ASSERT_NE(clock, nullptr);
        bgmusic = summary->bgmusic.Get();
    }

    // The state a match ends in.
    void EndMatchWith(float timeLeft, int pegScore, int balls) {
        clock->timeRemaining = timeLeft;
        match->currentScore = pegScore;
        match->ballsRemaining = balls;
    }

    eng::StoredSettings& settings() { return t.settings(); }
    double Now() const { return t.engine.time.time; }

    eng::ScopedCulture culture{"en-US"};
    std::optional<eng::ScopedNow> now{std::in_place, kToday};
    testing_support::TestEngine t;
    pegfall::LocalPlatform* platform = nullptr;
    pegfall::ScoreScreen* summary = nullptr;
    pegfall::GameManager* match = nullptr;
    pegfall::timereffect* clock = nullptr;
    eng::AudioSource* bgmusic = nullptr;
    std::shared_ptr<TimedSink> sink;
};

}  // namespace summary_test
