/*
 * Reads a whole regular file into memory while holding its size to a cap. The size reported for
 * the open file is checked first, then a loop reads until the end, since the file may change
 * meanwhile. Each failure leaves through Refused with a state and a reason, so partial bytes are
 * never handed back.
 */
#include "platform/files/CappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::Files {
namespace {

CappedRead Refused(CappedRead::State state, std::string reason) {
    CappedRead read;
    read.state = state;
    read.reason = std::move(reason);
    return read;
}

std::string TooLarge(std::size_t maxBytes) {
    return "it is larger than the " + std::to_string(maxBytes) + " bytes allowed";
}

// Owns the descriptor, so every early return closes it. Copying is deleted because two owners
// would close the same number twice; a negative value from a failed open is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

CappedRead ReadCapped(const std::string& path, std::size_t maxBytes) {
    using State = CappedRead::State;
    // Non-blocking, so that a pipe planted in the file's place cannot hold the game at open().
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return Refused(State::Missing, "it does not exist");
        return Refused(State::Unreadable, std::string("it cannot be opened (") + std::strerror(errno) + ")");
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the checks hold for the very file that is read
    // even if the path is replaced.
    if (::fstat(fd.Get(), &info) != 0) {
        return Refused(State::Unreadable, std::string("its size cannot be read (") + std::strerror(errno) + ")");
    }
    if (!S_ISREG(info.st_mode)) return Refused(State::Unreadable, "it is not a regular file");
    // A regular file: its reads may wait for the disk again, as reads of files do.
    if (::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return Refused(State::Unreadable, std::string("it cannot be read in order (") + std::strerror(errno) + ")");
    }
    if (static_cast<std::size_t>(info.st_size) > maxBytes) return Refused(State::TooLarge, TooLarge(maxBytes));

    CappedRead read;
    read.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // Growing before the read keeps its length above zero, as a zero-length read would look
        // like the end. With 10 bytes and a cap of 100, the buffer grows from 10 to 101, the next
        // read returns 0, and the result is cut back to 10.
        if (filled == read.bytes.size()) {
            // One byte past the size seen: the file may have grown since.
            if (read.bytes.size() > maxBytes) return Refused(State::TooLarge, TooLarge(maxBytes));
            read.bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(filled * 2, filled + 4096)));
        }
        const ssize_t got = ::read(fd.Get(), read.bytes.data() + filled, read.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Refused(State::Unreadable, std::string("reading it failed (") + std::strerror(errno) + ")");
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) return Refused(State::TooLarge, TooLarge(maxBytes));
    read.bytes.resize(filled);
    read.state = State::Good;
    return read;
}

} // namespace engine::Files
