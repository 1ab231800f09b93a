#pragma once
// A fresh folder for the settings and records of a headless match (a
// verification, a simulation, a bot's trial shot), removed with everything
// in it when the object goes away. It is made in memory (/dev/shm) where the
// system has that, so trial runs never wait on a disk.

#include <filesystem>

namespace pegfall {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made (reported as an error).
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace pegfall
