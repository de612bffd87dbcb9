/*
 * Saves a file by filling a sibling under a temporary name and renaming it over the target, with
 * flushes to disk outside a web page. WriteFileAtomically drives the steps; a failure travels as
 * text, empty meaning success, and once one is set the later steps are skipped, so the caller gets
 * the first. TemporaryName and IsLeftoverTemporary share one mark, which is how a later run
 * recognises what a killed one left.
 */
#include "platform/prefs/AtomicFile.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr std::string_view TemporaryMark = ".tmp-";

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// write may take only part of the content: if 4096 of 10000 bytes went out, the next call offers
// the other 5904. Empty content succeeds without a call.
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

// Unguessable, so nobody can plant something under the name before it is taken; a clash is still
// possible and is met by drawing again.
std::string TemporaryName(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t salt = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    const uint64_t n = counter.fetch_add(1) + 1;
    std::mt19937_64 mix(salt ^ (n * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(::getpid()));
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = path + std::string(TemporaryMark);
    for (int i = 0; i < 12; ++i) name += Digits[mix() % 36];
    return name;
}

} // namespace

int CreateFileExclusively(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool IsLeftoverTemporary(std::string_view name, std::string_view target) {
    // At least one character must follow the mark: for "a.json" a name needs 6 + 5 + 1 = 12.
    // "a.json.bak.tmp-x" does not match "a.json", so a caller asks about the copy separately.
    return name.size() > target.size() + TemporaryMark.size() && name.starts_with(target) &&
           name.substr(target.size(), TemporaryMark.size()) == TemporaryMark;
}

std::string WriteFileAtomically(const std::string& path, std::string_view content) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create the folder: " + ec.message();

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryName(path);
        fd = CreateFileExclusively(temporary);
        // Only a taken name is worth another draw; other errors would meet the next name too.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Reason("cannot create the temporary file", errno);
    std::string failure = WriteAll(fd, content);
#if defined(__EMSCRIPTEN__)
    // A page's files live in memory; the page makes them durable in IndexedDB, asked for below.
#else
    if (failure.empty() && ::fsync(fd) != 0) failure = Reason("fsync failed", errno);
#endif
    // Closed even after a failed write, so the descriptor is not leaked.
    if (::close(fd) != 0 && failure.empty()) failure = Reason("close failed", errno);
    if (failure.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) failure = Reason("rename failed", errno);
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }

#if defined(__EMSCRIPTEN__)
    web::PersistFiles();
    return failure;
#endif
    // From here on `path` already holds the new content; a failure below only means the rename may
    // not survive a power cut.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Reason("cannot open the folder to flush it", errno);
    if (::fsync(dirFd) != 0) failure = Reason("folder fsync failed", errno);
    ::close(dirFd);
    return failure;
}

} // namespace engine
