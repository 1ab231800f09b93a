#pragma once
// The player's progress as a picture, read from the local platform's match
// records when the scene starts: a bar chart of the recent final scores (or,
// by day, of the best score of each of the last days), a line at the best
// score of all time across the chart, and the best of today and of all time
// counted up in their tiles. Only submitted matches count: a pending or
// failed one has no final score the platform accepted.
//
// The bars grow from the chart's floor one after another; the newest bar
// (today's, by day) is drawn in its own colour.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/text/DateTime.h"
#include "engine/tween/Ease.h"
#include "game/tournament/MatchStore.h"

namespace eng {
class RectTransform;
class Text;
class UiImage;
}  // namespace eng

namespace pegfall {

struct ProgressionBar {
    int value = 0;
    // The caption under the bar: the match's number, or the day of the month.
    std::string caption;
    // The newest match, or today.
    bool latest = false;
};

struct ProgressionFigures {
    // Oldest first, at most the bars asked for.
    std::vector<ProgressionBar> bars;
    int bestToday = 0;
    int bestAllTime = 0;
    // Matches with a submitted final score.
    int matchesPlayed = 0;
};

// The figures of `records` (in any order) as seen at `now`: the last
// `barsShown` submitted matches, or with `byDay` the best score of each of
// the `barsShown` days up to today (a day without a match stands at 0).
ProgressionFigures ReadProgression(const std::vector<MatchRecord>& records, const eng::DateTime& now, int barsShown,
                                   bool byDay);

class ProgressionChart : public eng::Component {
public:
    // How many records are read: the best of all time looks at all of them.
    static constexpr int recordsRead = 100000;

    // Authored settings.
    int barsShown = 12;
    bool byDay = false;
    // The chart's top stands this much above the best of all time.
    float headroom = 1.15f;
    // The smallest bar, as a share of the chart's height, so a low score still shows.
    float minimumBar = 0.02f;
    float growDuration = 0.7f;
    float barStagger = 0.06f;
    eng::Ease growEase = eng::Ease::OutCubic;
    float countDuration = 1.2f;
    eng::Color barColor = eng::Color::Hex(0x2EC4B6);
    eng::Color latestColor = eng::Color::Hex(0xFFB627);
    eng::Color captionColor = eng::Color::Hex(0xB8C4D6);
    float valueFontSize = 26.0f;
    // Authored references.
    eng::Ref<eng::RectTransform> chartArea;
    eng::Ref<eng::RectTransform> bestLine;
    eng::Ref<eng::Text> bestLineText;
    eng::Ref<eng::Text> bestTodayText;
    eng::Ref<eng::Text> bestAllTimeText;
    eng::Ref<eng::Text> matchesText;
    eng::Ref<eng::Text> emptyText;

    // Run-time state.
    ProgressionFigures figures;
    std::vector<eng::Ref<eng::RectTransform>> barRects;

    void Start() override;
    // Draws these figures in place of the ones shown.
    void Show(const ProgressionFigures& shown);
    // The full height a bar of this value grows to, in canvas units.
    float BarHeight(int value) const;

private:
    // Bar `index` of the figures, drawn in slot `place` from the left.
    void DrawBar(int index, int place, const ProgressionBar& bar, float slot);
    void PlaceBestLine();
};

}  // namespace pegfall
