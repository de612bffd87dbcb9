#include "platform/prefs/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

std::string WriteAll(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Reason("write failed", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view content) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create the folder: " + ec.message();

    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Reason("cannot create the temporary file", errno);
    std::string failure = WriteAll(fd, content);
    if (failure.empty() && ::fsync(fd) != 0) failure = Reason("fsync failed", errno);
    if (::close(fd) != 0 && failure.empty()) failure = Reason("close failed", errno);
    if (failure.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) failure = Reason("rename failed", errno);
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }

    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Reason("cannot open the folder to flush it", errno);
    if (::fsync(dirFd) != 0) failure = Reason("folder fsync failed", errno);
    ::close(dirFd);
    return failure;
}

} // namespace engine
