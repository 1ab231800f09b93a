/*
 * Tests whether a file could be written at a path, without creating it, and returns the first
 * obstacle as text.
 */
#include "app/OutputPath.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace app {

std::string OutputProblem(const std::string& option, const std::string& path) {
    if (path.empty()) return {};
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return option + " " + path + ": it is a folder; give a file name";
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, error))
        return option + " " + path + ": the folder " + parent.string() + " does not exist";
    // A bare name such as run.json has no parent, so the current folder is the one tested.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (::access(folder.c_str(), W_OK) != 0) return option + " " + path + ": the folder " + folder + " cannot be written";
    return {};
}

}  // namespace app
