#include "platform/device/UrlOpener.h"

#include "platform/device/Toast.h"
#include "platform/log/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace engine::UrlOpener {
namespace {

std::mutex mutex;
std::condition_variable finished;
std::string program = "xdg-open";
int running = 0;

// Reaps the handler so that it leaves no zombie, and tells the player when it found no way to
// open the link.
void Reap(pid_t pid) {
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    const bool failed = done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (failed) {
        Log::Error("The link handler could not open the link");
        Toast::Show(NoHandlerToast, 0);
    }
    std::lock_guard lock(mutex);
    --running;
    finished.notify_all();
}

} // namespace

bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
    const std::string_view rest = url.substr(scheme.size());
    if (rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

void SetProgram(std::string value) {
    std::lock_guard lock(mutex);
    program = std::move(value);
}

std::string Program() {
    std::lock_guard lock(mutex);
    return program;
}

bool Open(std::string_view url) {
    if (!IsHttpsUrl(url)) {
        Log::Error("Refused to open a link that is not an https address");
        return false;
    }
    const std::string file = Program();
    const std::string link(url);
    std::vector<char*> argv{const_cast<char*>(file.c_str()), const_cast<char*>(link.c_str()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Log::Error("No link handler could be started (" + file + ": " + std::strerror(error) + ")");
        Toast::Show(NoHandlerToast, 0);
        return false;
    }
    {
        std::lock_guard lock(mutex);
        ++running;
    }
    std::thread(Reap, pid).detach();
    return true;
}

bool WaitForHandlers(double seconds) {
    std::unique_lock lock(mutex);
    return finished.wait_for(lock, std::chrono::duration<double>(seconds), [] { return running == 0; });
}

} // namespace engine::UrlOpener
