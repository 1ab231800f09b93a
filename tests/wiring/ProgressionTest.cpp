// The progression scene and the progression room: the figures read from the
// platform's records, and the real scenes drawn from a real records file,
// left through their button for the lobby.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/text/Culture.h"
#include "engine/text/DateTime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/ProgressionChart.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"
#include "support/TempFolder.h"

namespace {

using pegfall::MatchRecord;
using pegfall::ProgressionChart;
using pegfall::ProgressionFigures;
using pegfall::SubmissionState;

// The moment taken as now in these tests: it is passed straight to ReadProgression and, through
// ScopedNow, it holds in the scene tests too. Today is therefore 23 December, and the dates of the
// records are chosen around it.
constexpr eng::DateTime kNow{2026, 12, 23, 10, 0, 0};

// The one time given serves as both start and finish. Any state but Submitted leaves the finish
// empty, so such a record has no finish time to be placed by.
MatchRecord Record(int64_t id, const std::string& score, const std::string& finished,
                   SubmissionState state = SubmissionState::Submitted) {
    MatchRecord record;
    record.id = id;
    record.score = score;
    record.started = finished;
    record.finished = state == SubmissionState::Submitted ? finished : "";
    record.state = state;
    return record;
}

// Keeps the bars in their order, so one comparison checks how many there are, their order and
// their values.
std::vector<int> Values(const ProgressionFigures& figures) {
    std::vector<int> values;
    for (const auto& bar : figures.bars) values.push_back(bar.value);
    return values;
}

TEST(Progression, OnlySubmittedScoresCountOldestFirst) {
    // Newest first, as the store lists them; the failed, pending and
    // unreadable ones have no final score.
    const std::vector<MatchRecord> records = {
        Record(7, "900", "2026-12-23 09:00:00"),
        Record(6, "2500", "2026-12-23 08:00:00", SubmissionState::Failed),
        Record(5, "", "2026-12-23 07:00:00", SubmissionState::Pending),
        Record(4, "lots", "2026-12-22 07:00:00"),
        Record(3, "1200", "2026-12-22 20:00:00"),
        Record(2, "3000", "2026-12-20 12:00:00"),
        Record(1, "400", "2026-12-16 12:00:00"),
    };
    // Four records count, oldest first 400, 3000, 1200 and 900; the limit of 3 then drops the
    // oldest, not the newest.
    const ProgressionFigures recent = pegfall::ReadProgression(records, kNow, 3, false);
    EXPECT_EQ(Values(recent), (std::vector<int>{3000, 1200, 900}));
    // The caption numbers the match among all those counted: the newest is the fourth, though its
    // record id is 7 and only three bars are drawn.
    EXPECT_EQ(recent.bars.back().caption, "#4");
    EXPECT_TRUE(recent.bars.back().latest);
    EXPECT_FALSE(recent.bars.front().latest);
    // The totals cover every counted match, including the 400 that has no bar.
    EXPECT_EQ(recent.matchesPlayed, 4);
    // The 2500 of the same morning is higher, but its submission failed, so 900 stays the best of
    // today.
    EXPECT_EQ(recent.bestToday, 900);
    EXPECT_EQ(recent.bestAllTime, 3000);

    // By day: the last seven days up to today, a day without a match at 0.
    const ProgressionFigures days = pegfall::ReadProgression(records, kNow, 7, true);
    // The days run from the 17th to the 23rd: 3000 falls on the 20th and 1200 on the 22nd. The 400
    // of the 16th lies one day before the first bar and is left out.
    EXPECT_EQ(Values(days), (std::vector<int>{0, 0, 0, 3000, 0, 1200, 900}));
    EXPECT_EQ(days.bars.front().caption, "17");
    EXPECT_EQ(days.bars.back().caption, "Today");
    EXPECT_TRUE(days.bars.back().latest);

    // Without records the recent view has no bars at all, rather than twelve empty ones, and the
    // best score is 0.
    const ProgressionFigures none = pegfall::ReadProgression({}, kNow, 12, false);
    EXPECT_TRUE(none.bars.empty());
    EXPECT_EQ(none.bestAllTime, 0);
}

TEST(Progression, DaysAcrossAMonthEnd) {
    const std::vector<MatchRecord> records = {Record(1, "50", "2026-02-28 23:59:59")};
    // Three days ending on 2 March 2026 begin on 28 February, as 2026 is not a leap year. The
    // match finished in the last second of the 28th and must stay on that day.
    const ProgressionFigures days = pegfall::ReadProgression(records, {2026, 3, 2, 8, 0, 0}, 3, true);
    EXPECT_EQ(Values(days), (std::vector<int>{50, 0, 0}));
    EXPECT_EQ(days.bars[0].caption, "28");
    EXPECT_EQ(days.bars[1].caption, "1");
    EXPECT_EQ(days.bestToday, 0);
}

// Runs the real scenes on a real engine, with the platform's records in a temporary folder. A test
// writes its matches with Played, opens a scene, then reads its texts or taps its buttons.
class ProgressionScenes : public ::testing::Test {
protected:
    void SetUp() override {
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        // The same moment as kNow, in the text form the records use. Change both together, or the
        // platform and the figures disagree about the current time.
        def.clock = [] { return std::string("2026-12-23 10:00:00"); };
        platform = &pegfall::LocalPlatform::Install(engine, def);
        pegfall::RegisterScenes(engine.scenes);
    }

    // A submitted match written to the real records file.
    void Played(const std::string& score, const std::string& when) {
        MatchRecord match;
        match.seed = 1;
        match.started = when;
        match.player = "Player";
        pegfall::SubmissionRecord submission;
        submission.scoreText = score;
        submission.time = when;
        submission.succeeded = true;
        // A failed assertion here leaves only this helper, not the test that called it; the
        // store's own error is printed with it.
        ASSERT_TRUE(platform->Store().RecordSubmission(match, submission)) << platform->Store().LastError();
    }

    eng::Scene& Open(int buildIndex) {
        engine.scenes.LoadScene(buildIndex);
        // 150 frames are two and a half seconds, enough for the scene to change and for the bars
        // to finish growing before they are measured.
        engine.RunFrames(150, 1.0f / 60.0f);
        return *engine.activeScene();
    }

    // Looks among the tile's direct children only. A missing tile or value comes back as a text in
    // brackets, so the comparison fails with a readable message instead of following a null
    // pointer.
    std::string Shown(const std::string& tile) {
        eng::GameObject* object = engine.activeScene()->Find(tile);
        if (!object) return "(no " + tile + ")";
        for (eng::Transform* child : object->transform.children())
            if (child->gameObject->name == "Value") return child->gameObject->GetComponent<eng::Text>()->text;
        return "(no value)";
    }

    // Touches the middle of the control as it lies on the screen: a button at x 100 with a width
    // of 40 is tapped at x 120. The five frames after it let the scene react.
    void Tap(const std::string& name) {
        eng::GameObject* object = engine.activeScene()->Find(name);
        ASSERT_NE(object, nullptr) << name;
        const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
        eng::EventSystem::current(engine)->Feed({0, {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, true,
                                                 true, false});
        engine.RunFrames(5, 1.0f / 60.0f);
    }

    // Members are destroyed in reverse order, so the clock, the culture and the folder are in
    // place before the engine is built and are still there while it is taken down.
    eng::ScopedNow now{kNow};
    eng::ScopedCulture culture{"en-US"};
    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatform* platform = nullptr;
};

TEST_F(ProgressionScenes, TheSceneAtIndexTwoDrawsTheRecordsAsBarsAndLeadsToTheLobby) {
    Played("1500", "2026-12-21 18:00:00");
    Played("4200", "2026-12-22 18:00:00");
    Played("2100", "2026-12-23 09:30:00");
    eng::Scene& scene = Open(game::SceneIndices::Progression);
    // The scene was opened by its index, so its name shows that the index leads to the right one.
    ASSERT_EQ(scene.name(), game::SceneNames::Progression);

    // Only the 2,100 was finished on the 23rd; the higher 4,200 is from the day before. The comma
    // comes from the en-US culture.
    EXPECT_EQ(Shown("BestToday"), "2,100");
    EXPECT_EQ(Shown("BestAllTime"), "4,200");
    EXPECT_EQ(scene.Find("MatchesPlayed")->GetComponent<eng::Text>()->text, "3 matches played");

    auto* chart = scene.FindObjectOfType<ProgressionChart>();
    ASSERT_NE(chart, nullptr);
    // Must hold before the heights are read, since the checks below index three bars.
    ASSERT_EQ(chart->barRects.size(), 3u);
    // The bars have grown to their values' heights: proportional, the best
    // one under the best line, the newest one in its own colour.
    std::vector<float> heights;
    for (const auto& bar : chart->barRects) heights.push_back(bar->sizeDelta().y);
    // Ratios keep the test independent of the chart's size, and they hold only if the bars are
    // measured from zero.
    EXPECT_NEAR(heights[0] / heights[1], 1500.0f / 4200.0f, 1e-3f);
    EXPECT_NEAR(heights[2] / heights[1], 2100.0f / 4200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(heights[1], chart->BarHeight(4200));
    EXPECT_LT(heights[1], chart->chartArea->sizeDelta().y);
    EXPECT_EQ(chart->barRects[2]->gameObject().GetComponent<eng::UiImage>()->color, chart->latestColor);
    EXPECT_EQ(chart->barRects[0]->gameObject().GetComponent<eng::UiImage>()->color, chart->barColor);
    EXPECT_TRUE(chart->bestLine->gameObject().activeSelf());
    EXPECT_EQ(chart->bestLineText->text, "Best 4,200");
    EXPECT_FALSE(chart->emptyText->gameObject().activeSelf());

    Tap("BackToLobby");
    // The tap has already run five frames; these give the change of scene time to finish.
    engine.RunFrames(10, 1.0f / 60.0f);
    EXPECT_EQ(engine.activeScene()->name(), game::SceneNames::Lobby);
}

TEST_F(ProgressionScenes, TheRoomOpensFromTheLobbyWithNoRecordsAndGoesBack) {
    platform->LaunchLobby();
    engine.RunFrames(10, 1.0f / 60.0f);
    ASSERT_EQ(engine.activeScene()->name(), game::SceneNames::Lobby);
    Tap("ProgressionRoom");
    engine.RunFrames(60, 1.0f / 60.0f);
    eng::Scene& room = *engine.activeScene();
    ASSERT_EQ(room.name(), game::SceneNames::ProgressionRoom);

    std::vector<ProgressionChart*> charts = room.FindObjectsOfType<ProgressionChart>();
    ASSERT_EQ(charts.size(), 2u);
    for (ProgressionChart* chart : charts) {
        // Both charts show this text, the one by day as well: it depends on there being no
        // matches, not on there being no bars.
        EXPECT_TRUE(chart->emptyText->gameObject().activeSelf());
        EXPECT_FALSE(chart->bestLine->gameObject().activeSelf());
        // By day there are seven empty days; the recent chart has no bar.
        EXPECT_EQ(chart->barRects.size(), chart->byDay ? 7u : 0u);
    }
    EXPECT_EQ(Shown("BestAllTime"), "0");

    Tap("BackToLobby");
    engine.RunFrames(10, 1.0f / 60.0f);
    EXPECT_EQ(engine.activeScene()->name(), game::SceneNames::Lobby);
}

}  // namespace
