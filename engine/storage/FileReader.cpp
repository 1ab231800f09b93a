#include "engine/storage/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Format.h"

namespace eng {

namespace {

// What a file of this mode is, for a refusal; empty for a regular file.
std::string KindProblem(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

// Closes the descriptor however the reading ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string ByteSizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) return Format("{0} MiB", bytes / (kKiB * kKiB));
    if (bytes >= kKiB && bytes % kKiB == 0) return Format("{0} KiB", bytes / kKiB);
    return Format("{0} bytes", bytes);
}

FileReading ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileReading read;
    // Non-blocking, so opening a FIFO with no writer returns at once; the
    // type check below then refuses it.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        const int code = errno;
        read.exists = code != ENOENT && code != ENOTDIR;
        read.error = code == ENOENT || code == ENOTDIR ? "does not exist" : std::string("cannot be opened: ") + std::strerror(code);
        // A folder that cannot be opened for reading is still a folder.
        struct stat info {};
        if (read.exists && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) read.error = KindProblem(info.st_mode);
        return read;
    }
    read.exists = true;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        read.error = std::string("cannot be examined: ") + std::strerror(errno);
        return read;
    }
    if (std::string problem = KindProblem(info.st_mode); !problem.empty()) {
        read.error = std::move(problem);
        return read;
    }
    const auto tooLarge = [&] { return "is larger than " + ByteSizeText(maxBytes); };
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        read.error = tooLarge();
        return read;
    }
    // A regular file reads the same blocking or not; reading goes on to one
    // byte past the limit, for a file that grew after the check.
    read.content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            read.error = std::string("cannot be read: ") + std::strerror(errno);
            read.content.clear();
            return read;
        }
        if (count == 0) break;
        read.content.append(buffer, static_cast<std::size_t>(count));
        if (read.content.size() > maxBytes) {
            read.error = tooLarge();
            read.content.clear();
            return read;
        }
    }
    return read;
}

std::string RegularFileProblem(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return KindProblem(info.st_mode);
}

}  // namespace eng
