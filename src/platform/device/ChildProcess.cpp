#include "platform/device/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine::ChildProcess {
namespace {

std::mutex mutex;
std::condition_variable finished;
int running = 0;

void Reap(pid_t pid, const std::function<void(bool)>& onExit) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (onExit) onExit(done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::lock_guard lock(mutex);
    --running;
    finished.notify_all();
}

} // namespace

std::string Start(const std::vector<std::string>& argv, std::function<void(bool succeeded)> onExit) {
    if (argv.empty() || argv.front().empty()) return "no program named";
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args.front(), nullptr, nullptr, args.data(), environ);
    if (error != 0) return argv.front() + ": " + std::strerror(error);
    {
        std::lock_guard lock(mutex);
        ++running;
    }
    std::thread(Reap, pid, std::move(onExit)).detach();
    return {};
}

bool WaitForAll(double seconds) {
    std::unique_lock lock(mutex);
    return finished.wait_for(lock, std::chrono::duration<double>(seconds), [] { return running == 0; });
}

} // namespace engine::ChildProcess
