#pragma once
// The game's boards, found and read once per process: every board is checked
// when the game starts, and every later game scene reuses the parsed set.
//
//   const BoardSet& boards = GameBoards();
//   if (!boards.Usable()) Fail(boards.Problem());   // names the broken file
//
// The folder is, in this order: the one given with --board-dir
// (SetBoardFolder), $PEGFALL_BOARD_DIR, "boards" beside the executable (the
// build tree), the installed share/pegfall/boards relative to the
// executable, and assets/boards of the source tree the program was built
// from. The first that exists is used.

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameScripts/LevelLayoutManager.h"

namespace pegfall {

struct BoardSet {
    std::filesystem::path folder;
    // One per *.json file, in the order of their names; a refused file keeps
    // its place with an empty template (so the shared draw stays the same).
    std::vector<LayoutTemplate> templates;
    // What is wrong with the set: one line per refused file, naming it, or
    // that the folder holds no boards or cannot be read.
    std::vector<std::string> problems;

    // Every file read and at least one board.
    bool Usable() const { return problems.empty() && !templates.empty(); }
    // The first problem, for a one-line message; empty when usable.
    std::string Problem() const;
};

// The board set of BoardFolder(), read on the first call for that folder.
const BoardSet& GameBoards();
// The folder GameBoards() reads, by the order above.
std::filesystem::path BoardFolder();
// The --board-dir option: the folder to read boards from (empty: the usual
// search).
void SetBoardFolder(std::filesystem::path folder);

}  // namespace pegfall
