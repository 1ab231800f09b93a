/*
 * Creates a uniquely named folder on construction, trying /dev/shm before the system's temporary
 * directory, and deletes it on destruction. An empty path means failure throughout.
 */
#include "game/replay/ScratchFolder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace pegfall {

namespace {

std::filesystem::path MakeUnder(const std::filesystem::path& parent) {
    std::error_code error;
    if (parent.empty() || !std::filesystem::is_directory(parent, error)) return {};
    std::string pattern = (parent / "pegfall-match-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern then holds the real folder's name.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::error_code error;
    path_ = MakeUnder("/dev/shm");
    if (path_.empty()) path_ = MakeUnder(std::filesystem::temp_directory_path(error));
    if (path_.empty()) eng::Log::Error("No scratch folder can be made for a headless match");
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace pegfall
