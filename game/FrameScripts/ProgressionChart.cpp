/*
 * Turns the stored match records into figures and draws them as a chart of growing bars. Start
 * reads the history and hands it to ReadProgression, which works from its arguments alone; Show
 * then replaces whatever the chart held before. The figures member is shared state: BarHeight
 * scales against its best score, so Show stores the new figures before PlaceBestLine and DrawBar
 * ask for a height. barRects remembers the columns so that the next Show can remove them.
 */
#include "game/FrameScripts/ProgressionChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ArtLibrary.h"
#include "engine/text/Culture.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"
#include "game/tournament/LocalPlatform.h"

namespace pegfall {

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// The caption row under the bars and the value row above them, in canvas units.
constexpr float kCaptionHeight = 50.0f;
constexpr float kValueHeight = 44.0f;
// A bar fills this share of its slot; the rest is the gap between bars.
constexpr float kBarShare = 0.72f;

// The final score of a submitted match, or nothing for any other record.
std::optional<int> FinalScore(const MatchRecord& record) {
    if (record.state != SubmissionState::Submitted || record.score.empty()) return std::nullopt;
    double value = 0.0;
    const char* last = record.score.data() + record.score.size();
    // The whole text has to be a number: "12.5" and "1.2E+07" pass, while "12 pts" stops short of
    // the end and is dropped, as are negative values, infinities and NaN.
    const auto [end, error] = std::from_chars(record.score.data(), last, value);
    if (error != std::errc() || end != last || !std::isfinite(value) || value < 0.0) return std::nullopt;
    // Halves round away from zero, so 12.5 becomes 13. The cap is applied while the value is still
    // a double, since converting one beyond int's range is undefined.
    return static_cast<int>(std::min(std::round(value), static_cast<double>(std::numeric_limits<int>::max())));
}

// The day a match counts for: when its score landed, else when it began.
std::optional<eng::DateTime> MatchDay(const MatchRecord& record) {
    // A finish time that is present but unreadable gives no day; the start time stands in only for
    // an empty one.
    std::optional<eng::DateTime> when = ParseRecordTime(record.finished.empty() ? record.started : record.finished);
    if (!when) return std::nullopt;
    return when->Date();
}

// A match that passed FinalScore, reduced to what the figures need. Without a day it still counts
// for the total and the all-time best, but not for today's best or the day bars.
struct Scored {
    int64_t id = 0;
    int score = 0;
    std::optional<eng::DateTime> day;
};

}  // namespace

ProgressionFigures ReadProgression(const std::vector<MatchRecord>& records, const eng::DateTime& now, int barsShown,
                                   bool byDay) {
    std::vector<Scored> scored;
    for (const MatchRecord& record : records)
        if (std::optional<int> score = FinalScore(record)) scored.push_back({record.id, *score, MatchDay(record)});
    // Oldest first: the records' ids grow with every match written.
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.id < b.id; });

    ProgressionFigures figures;
    figures.matchesPlayed = static_cast<int>(scored.size());
    const eng::DateTime today = now.Date();
    for (const Scored& match : scored) {
        figures.bestAllTime = std::max(figures.bestAllTime, match.score);
        if (match.day && *match.day == today) figures.bestToday = std::max(figures.bestToday, match.score);
    }
    const int shown = std::max(barsShown, 0);
    if (!byDay) {
        // With 15 matches and 12 shown, first is 3 and the bars read #4 to #15: captions count
        // from the oldest scored match, not from the first bar. With fewer matches than bars, all
        // of them are taken.
        const size_t first = scored.size() > static_cast<size_t>(shown) ? scored.size() - shown : 0;
        for (size_t i = first; i < scored.size(); ++i) {
            ProgressionBar bar{scored[i].score, std::to_string(i + 1), i + 1 == scored.size()};
            bar.caption.insert(0, 1, '#');
            figures.bars.push_back(bar);
        }
        return figures;
    }
    const int64_t todayNumber = today.DayNumber();
    for (int back = shown - 1; back >= 0; --back) {
        // Whole days times the seconds in a day give midnight, the form Date() leaves in
        // match.day, so the two can compare equal. With 3 days shown, back runs 2, 1, 0, from the
        // day before yesterday to today.
        const eng::DateTime day = eng::DateTime::FromSecondsSinceMin((todayNumber - back) * kSecondsPerDay);
        ProgressionBar bar{0, back == 0 ? "Today" : std::to_string(day.day), back == 0};
        for (const Scored& match : scored)
            if (match.day && *match.day == day) bar.value = std::max(bar.value, match.score);
        figures.bars.push_back(bar);
    }
    return figures;
}

void ProgressionChart::Start() {
    LocalPlatform* platform = engine().FindService<LocalPlatform>();
    if (!platform) {
        eng::Log::Warning("No platform records to show the progression from");
        Show({});
        return;
    }
    std::vector<MatchRecord> records = platform->History(recordsRead);
    if (!platform->Store().LastError().empty())
        eng::Log::Warning("The match records could not be read: {0}", platform->Store().LastError());
    Show(ReadProgression(records, eng::DateTime::Now(), barsShown, byDay));
}

float ProgressionChart::BarHeight(int value) const {
    if (!chartArea) return 0.0f;
    const float room = chartArea->sizeDelta().y - kCaptionHeight - kValueHeight;
    // The floor of 1 avoids dividing by zero before there is a score. With a best of 1000 and
    // headroom 1.15, top is 1150: the best bar takes about 87% of the room, and a 10-point bar is
    // lifted from 0.9% to the 2% minimum. minimumBar must not exceed 1, the clamp's upper end.
    const float top = std::max(static_cast<float>(figures.bestAllTime) * headroom, 1.0f);
    return room * std::clamp(static_cast<float>(value) / top, minimumBar, 1.0f);
}

void ProgressionChart::Show(const ProgressionFigures& shown) {
    for (const eng::Ref<eng::RectTransform>& bar : barRects)
        if (bar) scene().Destroy(&bar->gameObject());
    barRects.clear();
    figures = shown;

    eng::TweenRunner& tweens = engine().tweens;
    if (bestTodayText) eng::CountUp(tweens, *bestTodayText, figures.bestToday, countDuration);
    if (bestAllTimeText) eng::CountUp(tweens, *bestAllTimeText, figures.bestAllTime, countDuration);
    if (matchesText)
        matchesText->text = figures.matchesPlayed == 1
                                ? std::string("1 match played")
                                : eng::FormatCount(figures.matchesPlayed) + " matches played";
    if (emptyText) emptyText->gameObject().SetActive(figures.matchesPlayed == 0);
    // Placed before the early return, so the line is hidden or moved even when there are no bars
    // to draw.
    PlaceBestLine();
    if (!chartArea || figures.bars.empty()) return;
    // Every bar keeps the width of a full chart's; a short history stands at
    // the right, where the newest bar always is.
    const size_t slots = std::max(figures.bars.size(), static_cast<size_t>(std::max(barsShown, 1)));
    // With barsShown at 12 and 3 bars there are 12 slots and first is 9, so the bars stand in
    // slots 9 to 11.
    const float slot = chartArea->sizeDelta().x / static_cast<float>(slots);
    const size_t first = slots - figures.bars.size();
    for (size_t i = 0; i < figures.bars.size(); ++i)
        DrawBar(static_cast<int>(i), static_cast<int>(first + i), figures.bars[i], slot);
}

void ProgressionChart::PlaceBestLine() {
    if (!bestLine) return;
    bestLine->gameObject().SetActive(figures.bestAllTime > 0);
    // Uses the same caption offset and BarHeight as the bars, so the line is level with the top of
    // a fully grown bar holding the best score.
    bestLine->SetAnchoredPosition({0.0f, kCaptionHeight + BarHeight(figures.bestAllTime)});
    if (bestLineText) bestLineText->text = "Best " + eng::FormatCount(figures.bestAllTime);
}

// Needs a chartArea, which Show has checked. place sets where the column stands and index its turn
// in the animation, so a short history starts growing at once instead of waiting for the empty
// slots.
void ProgressionChart::DrawBar(int index, int place, const ProgressionBar& bar, float slot) {
    eng::Scene& here = scene();
    const float x = slot * (static_cast<float>(place) + 0.5f);
    eng::GameObject& column = *here.CreateGameObject("Bar" + std::to_string(index), &chartArea->gameObject().transform);
    eng::RectTransform& rect = eng::EnsureRectTransform(column);
    // Anchored on the chart's floor, so a bar grows upwards from it.
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetPivot({0.5f, 0.0f});
    rect.SetSizeDelta({slot * kBarShare, 0.0f});
    rect.SetAnchoredPosition({x, kCaptionHeight});
    auto* image = column.AddComponent<eng::UiImage>();
    image->sprite = std::string(eng::art::kRoundedRect);
    image->type = eng::ImageType::Sliced;
    image->cornerSize = std::min(slot * kBarShare * 0.3f, 16.0f);
    image->color = bar.latest ? latestColor : barColor;
    image->raycastTarget = false;
    barRects.emplace_back(&rect);

    // The value rides on the bar's top, the caption stays on the floor.
    eng::GameObject& value = *here.CreateGameObject("Value", &column.transform);
    eng::RectTransform& valueRect = eng::EnsureRectTransform(value);
    valueRect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    valueRect.SetPivot({0.5f, 0.0f});
    valueRect.SetSizeDelta({slot, kValueHeight});
    valueRect.SetAnchoredPosition({0.0f, 4.0f});
    auto* valueText = value.AddComponent<eng::Text>();
    valueText->text = bar.value > 0 ? eng::FormatCount(bar.value) : "";
    valueText->fontSize = valueFontSize;
    valueText->bold = bar.latest;
    valueText->raycastTarget = false;

    eng::GameObject& caption = *here.CreateGameObject("Caption", &column.transform);
    eng::RectTransform& captionRect = eng::EnsureRectTransform(caption);
    captionRect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    captionRect.SetPivot({0.5f, 1.0f});
    captionRect.SetSizeDelta({slot, kCaptionHeight});
    captionRect.SetAnchoredPosition({0.0f, -4.0f});
    auto* captionText = caption.AddComponent<eng::Text>();
    captionText->text = bar.caption;
    captionText->fontSize = valueFontSize * 0.9f;
    captionText->color = bar.latest ? latestColor : captionColor;
    captionText->raycastTarget = false;

    // A zero bar stays flat with no number; BarHeight would give it the minimum height and make an
    // empty day look played.
    const float height = bar.value > 0 ? BarHeight(bar.value) : 0.0f;
    // Show may destroy the bar while it is still growing, so both callbacks go through a reference
    // they can test. With barStagger at 0.06, the fourth bar starts after 0.18 s.
    eng::Ref<eng::RectTransform> target(&rect);
    engine()
        .tweens
        .To<float>([target] { return target ? target->sizeDelta().y : 0.0f; },
                   [target](float h) {
                       if (target) target->SetSizeDelta({target->sizeDelta().x, h});
                   },
                   height, growDuration)
        .SetEase(growEase)
        .SetDelay(barStagger * static_cast<float>(index))
        .SetTarget(&rect);
}

}  // namespace pegfall
