#include "platform/files/WritableFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace engine::Files {
namespace {

std::string Because(const char* what, int error) {
    return std::string(what) + " (" + std::strerror(error) + ")";
}

} // namespace

WritableFile::~WritableFile() { Close(); }

WritableFile::WritableFile(WritableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

WritableFile& WritableFile::operator=(WritableFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::string WritableFile::Open(const std::string& path, Mode mode) {
    Close();
    // Non-blocking, so that a pipe nobody reads cannot hold the game here; the truncation waits for
    // the check below, so that it never reaches anything but a regular file.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (mode == Mode::Append ? O_APPEND : 0);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        // A pipe without a reader refuses a writer with ENXIO, which says nothing to a player.
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return "it is not a regular file";
        return Because("it cannot be opened", error);
    }
    struct stat info {};
    std::string refusal;
    if (::fstat(fd, &info) != 0) {
        refusal = Because("its kind cannot be read", errno);
    } else if (!S_ISREG(info.st_mode)) {
        refusal = "it is not a regular file";
    } else if (mode == Mode::Truncate && ::ftruncate(fd, 0) != 0) {
        refusal = Because("it cannot be emptied", errno);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        refusal = Because("it cannot be set to wait for the disk", errno);
    }
    if (!refusal.empty()) {
        ::close(fd);
        return refusal;
    }
    fd_ = fd;
    size_ = mode == Mode::Append ? static_cast<std::uintmax_t>(info.st_size) : 0;
    return {};
}

void WritableFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

std::string WritableFile::Write(std::string_view bytes) {
    if (fd_ < 0) return "it is not open";
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        const int error = put < 0 ? errno : ENOSPC;
        if (written > 0) {
            // The end of what was written is where the file now ends, appended or not.
            const off_t end = ::lseek(fd_, 0, SEEK_CUR);
            if (end >= static_cast<off_t>(written) && ::ftruncate(fd_, end - static_cast<off_t>(written)) == 0) {
                ::lseek(fd_, end - static_cast<off_t>(written), SEEK_SET);
            } else {
                size_ += written;
            }
        }
        return Because("writing it failed", error);
    }
    size_ += written;
    return {};
}

} // namespace engine::Files
