#include "platform/device/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace engine::InstanceLock {

Result Take(const std::string& folder) {
    Result result;
    result.lockFile = (std::filesystem::path(folder) / "velkar.lock").string();
    int fd = ::open(result.lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A folder that cannot be written may still hold the file from earlier: a lock on it still counts.
    if (fd < 0) fd = ::open(result.lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        result.reason = std::strerror(errno);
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
