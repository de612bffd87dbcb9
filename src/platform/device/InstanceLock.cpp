#include "platform/device/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::InstanceLock {
namespace {

// Why an existing lock file cannot be opened, from what stands under its name.
std::string WhyUnusable(const std::string& lockFile, int openError) {
    struct stat info {};
    if (::lstat(lockFile.c_str(), &info) != 0) return {};
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    return std::string("it cannot be opened (") + std::strerror(openError) + ")";
}

} // namespace

Result Take(const std::string& folder) {
    Result result;
    result.lockFile = (std::filesystem::path(folder) / "velkar.lock").string();
    // Non-blocking, so that a pipe in the file's place cannot hold the game at open().
    constexpr int Flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(result.lockFile.c_str(), O_RDWR | O_CREAT | Flags, 0600);
    const int createError = errno;
    // A folder that cannot be written may still hold the file from earlier: a lock on it still counts.
    if (fd < 0) fd = ::open(result.lockFile.c_str(), O_RDONLY | Flags);
    if (fd < 0) {
        const int openError = errno == ENOENT ? createError : errno;
        result.reason = WhyUnusable(result.lockFile, openError);
        if (!result.reason.empty()) {
            result.outcome = Outcome::Refused;
            return result;
        }
        result.reason = std::strerror(createError);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.outcome = Outcome::Refused;
        result.reason = "it is not a regular file";
        return result;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            result.outcome = Outcome::Busy;
        } else {
            result.reason = std::strerror(error);
        }
        return result;
    }
    result.outcome = Outcome::Held;
    return result; // the descriptor stays open on purpose
}

} // namespace engine::InstanceLock
