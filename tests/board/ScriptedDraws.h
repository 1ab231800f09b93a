#pragma once
// A tournament binding whose shared stream hands out the values a test
// scripts (then 0.5), so a draw such as 0.74 can be placed exactly. Every
// other operation is the harmless one; the board tests use only the stream
// and the board report. Bound for the object's lifetime.

#include <deque>
#include <string>
#include <vector>

#include "game/tournament/TournamentBinding.h"
#include "game/tournament/TournamentService.h"

namespace board_test {

class ScriptedDraws : public pegfall::TournamentBinding {
public:
    explicit ScriptedDraws(std::deque<float> values = {}) : values(std::move(values)) {
        pegfall::TournamentService::Bind(this);
    }
    ~ScriptedDraws() override { pegfall::TournamentService::Unbind(this); }

    float RandomValue() override {
        ++draws;
        if (values.empty()) return 0.5f;
        const float value = values.front();
        values.pop_front();
        return value;
    }
    void ReportBoard(const std::string& boardName) override { boards.push_back(boardName); }

    void LaunchLobby() override {}
    void SubmitScore(const std::string&, SuccessCallback, FailureCallback) override {}
    pegfall::PlayerRecord GetPlayer() override { return {}; }
    void EndReplay() override {}
    void DisplayResultsWithScore(int) override {}
    void ReturnToLobby() override {}
    void SetPlatformMusicVolume(float) override {}
    void SetPlatformSfxVolume(float) override {}

    std::deque<float> values;
    int draws = 0;
    std::vector<std::string> boards;
};

}  // namespace board_test

#include "engine/core/Log.h"

namespace board_test {

// How many captured lines begin with `prefix`.
inline int LinesStarting(const eng::CaptureSink& log, const std::string& prefix) {
    int count = 0;
    for (const eng::LogLine& line : log.lines)
        if (line.text.rfind(prefix, 0) == 0) ++count;
    return count;
}

}  // namespace board_test
