#include "platform/files/DamagedFile.h"

#include "platform/log/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

} // namespace

std::string KeepDamagedFileAside(const std::string& path) {
    const std::string stem = path + ".corrupt-" + UtcStamp();
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = n == 1 ? stem : stem + "-" + std::to_string(n);
#if defined(RENAME_NOREPLACE)
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
#else
        // The browser's file system has one writer, the tab that holds the game, so a look before
        // the rename cannot be overtaken.
        if (::access(aside.c_str(), F_OK) == 0) {
            errno = EEXIST;
        } else if (::rename(path.c_str(), aside.c_str()) == 0) {
            return aside;
        }
#endif
        // Some file systems cannot rename without replacing; a hard link refuses an existing name too.
        if (errno == EINVAL && ::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno != EEXIST) {
            Log::Error("Could not keep the damaged file " + path + " aside: " + std::strerror(errno));
            return {};
        }
    }
    Log::Error("Could not keep the damaged file " + path + " aside: too many damaged copies under " + stem);
    return {};
}

} // namespace engine
