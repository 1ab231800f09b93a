#pragma once
// Where the game keeps its files (stored settings, match records).
//
// The folder is chosen in this order: the one given on the command line
// (--data-dir), the environment variable PEGFALL_DATA_DIR, and the user's
// data folder that SDL reports for the application. It is created when
// missing, so callers can write into it at once.

#include <filesystem>
#include <optional>
#include <string_view>

namespace eng {

class DataFolder {
public:
    static constexpr const char* environmentVariable = "PEGFALL_DATA_DIR";
    static constexpr const char* organisation = "Pegfall";
    static constexpr const char* application = "Pegfall";

    // The chosen folder as an absolute path, created when missing. An empty
    // explicitFolder means none was given; an empty environment variable
    // counts as unset. Returns nothing, with an error logged, when the folder
    // cannot be found or created.
    static std::optional<std::filesystem::path> Resolve(std::string_view explicitFolder = {});

    // Creates folder and its parents when missing. Returns false, with an
    // error logged, when that fails or the path is not a folder.
    static bool Ensure(const std::filesystem::path& folder);

private:
    // The user's data folder for the application, as the system reports it
    // (SDL; none in a program without devices, see engine/platform/System.h).
    static std::optional<std::filesystem::path> UserDataFolder();
};

}  // namespace eng
