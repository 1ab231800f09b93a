#pragma once
// Reads a whole file that the program did not write itself (a board, the
// stored settings, an input script or replay) without trusting what sits at
// the path: only a regular file within a stated size is read.
//
//   eng::FileReading read = eng::ReadRegularFile(path, 1 << 20);
//   if (!read.ok()) Log::Error("Board {0}: {1}", path.string(), read.error);
//
// A folder, a FIFO, a device (/dev/zero), a socket or a file over the limit
// is refused with a plain sentence, before anything is read from it. The
// path is opened without blocking, so a FIFO with no writer never stalls
// the caller, and its type is checked on the opened file, so the answer
// holds for what is read even when the path changes meanwhile.

#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

struct FileReading {
    // Whether anything exists at the path (false: no such file or folder).
    bool exists = false;
    std::string content;
    // Why the file was not read, as a sentence fragment such as "is a folder,
    // not a file" or "is larger than 1 MiB"; empty when it was read.
    std::string error;

    bool ok() const { return exists && error.empty(); }
};

// The content of the regular file at `path`, of at most `maxBytes` bytes.
FileReading ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Why `path` cannot be used as a regular file ("is a folder, not a file"),
// or empty when it is one or nothing exists there. For files opened by a
// library (the match records) rather than read here.
std::string RegularFileProblem(const std::filesystem::path& path);

// "512 bytes", "64 KiB", "1 MiB": a size limit as people write it.
std::string ByteSizeText(std::size_t bytes);

}  // namespace eng
