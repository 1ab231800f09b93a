#include "engine/storage/ProgramFolder.h"

#include <system_error>

namespace eng {

std::optional<std::filesystem::path> ProgramFolder() {
    std::error_code error;
    // Linux names the running executable here, links resolved.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return std::nullopt;
    return program.parent_path();
}

}  // namespace eng
