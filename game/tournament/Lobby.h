#pragma once
// What the local platform's lobby screen does, without the screen: the
// player's name, a match with a new seed or with a seed typed in, the history
// of matches as rows ready to show, and the way back to the start menu. The
// lobby scene's LobbyScreen binds its controls to these; tests drive them
// directly.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/tournament/LocalPlatform.h"

namespace pegfall {

// One line of the history, as shown.
struct LobbyRow {
    int64_t matchId = 0;
    // The start in the current culture's general date-and-time form.
    std::string date;
    // 16 hexadecimal digits, or "-" for a score made outside a lobby match.
    std::string seed;
    // The submitted score in the current culture's "N0" form, or "-".
    std::string score;
    // "Pending", "Submitted" or "Failed".
    std::string state;
    std::optional<uint64_t> seedValue;
    // The board the match was played on, "-" when none was reported; at most
    // maxBoardNameShown characters (longer names end in "...").
    std::string board;
};

class Lobby {
public:
    static constexpr int historyLength = 20;

    explicit Lobby(LocalPlatform& platform);

    std::string PlayerName() const;
    // False, with the reason in Message(), when the name is refused.
    bool Rename(const std::string& name);
    // Begins a match with a fresh seed; returns it. Returns 0, with the
    // reason in Message(), when the boards did not load: no match starts on
    // a board that is not there.
    uint64_t StartNewMatch();
    // Begins a match on a typed seed. False, with the reason in Message(),
    // when the text is not a seed.
    bool PlaySeed(const std::string& text);
    // Plays the seed of a history row again, so a board can be tried twice.
    bool PlayAgain(const LobbyRow& row);
    // The newest matches first.
    std::vector<LobbyRow> History() const;
    // Leaves for the start menu.
    void Back();
    void EnterProgressionRoom();

    // The last refusal (of a name or a seed); empty after a success.
    const std::string& Message() const { return message; }
    // Why the records cannot be used, for a line above the history; empty
    // when they can.
    std::string RecordsProblem() const;
    // Why no match can start (the boards did not load), for the same line;
    // empty when matches can start.
    std::string BoardsProblem() const;

    static LobbyRow MakeRow(const MatchRecord& match);
    static constexpr size_t maxBoardNameShown = 28;

private:
    // Sets the message to BoardsProblem(); true when it is empty.
    bool BoardsReady();

    LocalPlatform& platform;
    std::string message;
};

}  // namespace pegfall
