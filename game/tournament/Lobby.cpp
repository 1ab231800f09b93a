/*
 * Turns the lobby's actions into calls on the local platform and its match records into display
 * text. Actions that can be refused leave their reason in `message`, which a later attempt
 * overwrites. Each way of starting a match goes through BoardsReady() first, so the platform is
 * not asked for a match while the boards are unusable. History() maps each record through
 * MakeRow(), which keeps the raw seed beside its shown form so that a row can be played again.
 */
#include "game/GameScripts/BoardSet.h"
#include "game/tournament/Lobby.h"

#include <charconv>
#include <cmath>

#include "engine/text/Culture.h"
#include "game/tournament/MatchSeed.h"

namespace pegfall {

namespace {
constexpr const char* kNone = "-";

std::string ShownScore(const std::string& scoreText) {
    if (scoreText.empty()) return kNone;
    double value = 0.0;
    const char* last = scoreText.data() + scoreText.size();
    // The whole text must be read: "12abc" stops early at `end` and is shown unchanged. from_chars
    // also reads "inf" and "nan", which the finite test turns away.
    const auto [end, error] = std::from_chars(scoreText.data(), last, value);
    // A text the platform accepted is a number; anything else is shown as stored.
    if (error != std::errc() || end != last || !std::isfinite(value)) return scoreText;
    return eng::Culture::Current().FormatNumber(value, 0);
}

// The name cut to `most` code points, "..." marking a cut.
std::string ShortBoardName(const std::string& name, size_t most) {
    // `most` must be at least 3, or the subtraction below wraps. With `most` 28 the decision falls
    // at the 26th code point: a name of 30 has 5 left, so 25 are kept plus "..."; a name of 28 has
    // 3 left and stays whole.
    size_t points = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0u) == 0x80u) continue;
        if (points == most - 3) {
            // Only cut when more than three code points are left.
            size_t rest = 0;
            for (size_t j = i; j < name.size(); ++j) rest += (static_cast<unsigned char>(name[j]) & 0xC0u) != 0x80u;
            if (rest > 3) return name.substr(0, i) + "...";
            return name;
        }
        ++points;
    }
    return name;
}

std::string ShownState(SubmissionState state) {
    switch (state) {
        case SubmissionState::Pending: return "Pending";
        case SubmissionState::Submitted: return "Submitted";
        case SubmissionState::Failed: return "Failed";
    }
    return "Pending";
}
}  // namespace

Lobby::Lobby(LocalPlatform& platform) : platform(platform) {}

std::string Lobby::PlayerName() const { return platform.GetPlayer().name; }

bool Lobby::Rename(const std::string& name) {
    std::string problem;
    // `problem` starts empty, so an earlier refusal is cleared unless the platform writes a new
    // one.
    const bool renamed = platform.SetPlayerName(name, &problem);
    message = problem;
    return renamed;
}

bool Lobby::BoardsReady() {
    message = BoardsProblem();
    return message.empty();
}

std::string Lobby::BoardsProblem() const {
    const BoardSet& boards = GameBoards();
    if (boards.Usable()) return {};
    return "No match can start: the boards did not load (" + boards.Problem() + ").";
}

// 0 stands for "not started", and BoardsReady() has then set the message.
uint64_t Lobby::StartNewMatch() {
    if (!BoardsReady()) return 0;
    return platform.StartMatch();
}

bool Lobby::PlaySeed(const std::string& text) {
    std::string problem;
    std::optional<uint64_t> seed = MatchSeed::Parse(text, &problem);
    message = problem;
    // The order matters: for a bad seed BoardsReady() is not run, so it cannot overwrite the
    // parser's reason.
    if (!seed || !BoardsReady()) return false;
    platform.StartMatch(*seed);
    return true;
}

bool Lobby::PlayAgain(const LobbyRow& row) {
    // Uses the stored number, not the shown text, which may be just "-".
    if (!row.seedValue) {
        message = "That score was made outside a lobby match and has no seed to play.";
        return false;
    }
    if (!BoardsReady()) return false;
    platform.StartMatch(*row.seedValue);
    return true;
}

LobbyRow Lobby::MakeRow(const MatchRecord& match) {
    LobbyRow row;
    row.matchId = match.id;
    std::optional<eng::DateTime> started = ParseRecordTime(match.started);
    // A start time that cannot be parsed is shown as it was stored rather than dropped.
    row.date = started ? eng::Culture::Current().FormatDateTime(*started) : match.started;
    row.seed = match.seed ? MatchSeed::Format(*match.seed) : kNone;
    row.board = match.board.empty() ? kNone : ShortBoardName(match.board, maxBoardNameShown);
    row.seedValue = match.seed;
    row.score = ShownScore(match.score);
    row.state = ShownState(match.state);
    return row;
}

std::vector<LobbyRow> Lobby::History() const {
    std::vector<LobbyRow> rows;
    // Keeps the order in which the platform returns the records.
    for (const MatchRecord& match : platform.History(historyLength)) rows.push_back(MakeRow(match));
    return rows;
}

std::string Lobby::RecordsProblem() const {
    // Asked afresh on each call, so the line follows the store's current error instead of a
    // remembered one.
    const std::string& problem = platform.Store().LastError();
    if (problem.empty()) return {};
    return "Match records cannot be used (" + problem + "). Matches still play; scores are kept once they can be.";
}

void Lobby::Back() { platform.LeaveLobby(); }

void Lobby::EnterProgressionRoom() { platform.EnterProgressionRoom(); }

}  // namespace pegfall
