#pragma once
// Makes a folder (or a file) refuse changes for its lifetime: read-only for
// an ordinary user, the immutable flag for root (whom permissions do not
// stop). `locked` says whether that could be done here.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

class LockedFolder {
public:
    explicit LockedFolder(const std::filesystem::path& folder) : path(folder) {
        if (geteuid() != 0) {
            locked = ::chmod(path.c_str(), std::filesystem::is_directory(path) ? 0555 : 0444) == 0;
            return;
        }
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = locked = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
    }
    ~LockedFolder() { Unlock(); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    void Unlock() {
        if (!locked) return;
        locked = false;
        if (!immutable) {
            ::chmod(path.c_str(), std::filesystem::is_directory(path) ? 0755 : 0644);
            return;
        }
        const int fd = ::open(path.c_str(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }

    bool locked = false;

private:
    std::filesystem::path path;
    bool immutable = false;
};

}  // namespace testing_support
