#include "game/GameScripts/BoardSet.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/storage/ProgramFolder.h"
#include "game/GameScripts/BoardTemplate.h"

#ifndef PEGFALL_INSTALLED_BOARDS
#define PEGFALL_INSTALLED_BOARDS "../share/pegfall/boards"
#endif

namespace pegfall {

namespace {

std::mutex gMutex;
std::filesystem::path gOverride;

BoardSet Read(const std::filesystem::path& folder) {
    BoardSet set;
    set.folder = folder;
    set.templates = LoadBoardTemplates(folder, &set.problems);
    if (set.problems.empty() && set.templates.empty()) {
        set.problems.push_back(eng::Format("Board folder {0} holds no board files (*.json)", folder.string()));
        eng::Log::Error("{0}", set.problems.back());
    }
    if (set.Usable()) eng::Log::Info("Boards: {0} read from {1}", set.templates.size(), folder.string());
    return set;
}

}  // namespace

std::string BoardSet::Problem() const { return problems.empty() ? std::string() : problems.front(); }

namespace {

// The places the boards are installed, in the order they are tried.
std::vector<std::filesystem::path> InstalledFolders() {
    std::vector<std::filesystem::path> candidates;
    if (const std::optional<std::filesystem::path> program = eng::ProgramFolder()) {
        candidates.push_back(*program / "boards");
        candidates.push_back((*program / PEGFALL_INSTALLED_BOARDS).lexically_normal());
    }
    candidates.push_back(std::filesystem::path(PEGFALL_SOURCE_DIR) / "assets" / "boards");
    return candidates;
}

// The first installed place that is a folder, found once per process (every
// match asks: the search reads the program's path and tries each place on
// disk). While none is there the search runs again at each call, and the
// installed place is the one named in the error.
std::filesystem::path InstalledBoardFolder() {
    static std::mutex mutex;
    static std::filesystem::path found;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!found.empty()) return found;
    const std::vector<std::filesystem::path> candidates = InstalledFolders();
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) return found = candidate;
    }
    return candidates.size() > 1 ? candidates[1] : candidates.front();
}

}  // namespace

std::filesystem::path BoardFolder() {
    {
        const std::lock_guard<std::mutex> lock(gMutex);
        if (!gOverride.empty()) return gOverride;
    }
    if (const char* folder = std::getenv("PEGFALL_BOARD_DIR"); folder && *folder) return folder;
    return InstalledBoardFolder();
}

void SetBoardFolder(std::filesystem::path folder) {
    const std::lock_guard<std::mutex> lock(gMutex);
    gOverride = std::move(folder);
}

const BoardSet& GameBoards() {
    static std::mutex mutex;
    // Kept for the process: a set is never changed once read, so references
    // handed out stay valid.
    static std::map<std::filesystem::path, std::unique_ptr<BoardSet>> sets;
    const std::filesystem::path folder = BoardFolder();
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<BoardSet>& set = sets[folder];
    if (!set) set = std::make_unique<BoardSet>(Read(folder));
    return *set;
}

}  // namespace pegfall
