/*
 * Settles on one data folder and makes sure it exists. Resolve takes the first source that names a
 * folder, turns it into a normalised absolute path and passes it to Ensure, so callers receive
 * either a usable folder or nothing.
 */
#include "engine/storage/DataFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/System.h"

namespace eng {

// A source that was chosen is final: if its folder cannot be created, the next source is not
// tried. A relative path is taken from the working folder at the time of the call.
std::optional<std::filesystem::path> DataFolder::Resolve(std::string_view explicitFolder) {
    std::filesystem::path chosen;
    const char* fromEnvironment = std::getenv(environmentVariable);
    if (!explicitFolder.empty()) {
        chosen = std::filesystem::path(explicitFolder);
    } else if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        chosen = std::filesystem::path(fromEnvironment);
    } else {
        std::optional<std::filesystem::path> user = UserDataFolder();
        // UserDataFolder has already logged the reason.
        if (!user) return std::nullopt;
        chosen = *user;
    }
    // Absolute, so a later change of the working folder moves nothing.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(chosen, error);
    if (error) {
        Log::Error("Data folder {0} cannot be resolved ({1})", chosen.string(), error.message());
        return std::nullopt;
    }
    // One spelling per folder: "a/./b/" is "a/b".
    absolute = absolute.lexically_normal();
    // Normalising keeps a trailing slash, which shows as an empty file name: "/a/b/" becomes
    // "/a/b" here, while the root "/" stays as it is.
    if (absolute.filename().empty() && absolute.has_parent_path() && absolute != absolute.root_path()) absolute = absolute.parent_path();
    if (!Ensure(absolute)) return std::nullopt;
    return absolute;
}

bool DataFolder::Ensure(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Error("Data folder {0} cannot be created ({1})", folder.string(), error.message());
        return false;
    }
    // Also false when the path cannot be examined, so that case is refused too.
    if (!std::filesystem::is_directory(folder, error)) {
        Log::Error("Data folder {0} is not a folder", folder.string());
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> DataFolder::UserDataFolder() {
    std::string why;
    std::optional<std::filesystem::path> folder = system::UserDataFolder(organisation, application, why);
    if (!folder)
        Log::Error("The user's data folder is unknown ({0}); give one with --data-dir or {1}", why,
                   environmentVariable);
    return folder;
}

}  // namespace eng
