/*
 * Spawns programs and gives each one a detached thread that waits for it. Start counts the child
 * in, Reap reports its result and counts it out, and WaitForAll sleeps on the condition variable
 * until the shared count is zero or the time is up. The threads are never joined, so that count is
 * what tells when they are done.
 */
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

// Never destroyed: a waiting thread may still signal while the process exits.
struct Children {
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};
Children& TheChildren() {
    static Children* children = new Children;
    return *children;
}

void Reap(pid_t pid, const std::function<void(bool)>& onExit) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    // Runs before the count drops, so when WaitForAll returns true the callbacks have finished
    // too; a callback that itself calls WaitForAll would wait on its own child until the timeout.
    // Death by a signal counts as failure.
    if (onExit) onExit(done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Children& c = TheChildren();
    std::lock_guard lock(c.mutex);
    --c.running;
    c.finished.notify_all();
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
        // Counted before the thread starts, so Reap cannot decrement first.
        Children& c = TheChildren();
        std::lock_guard lock(c.mutex);
        ++c.running;
    }
    std::thread(Reap, pid, std::move(onExit)).detach();
    return {};
}

bool WaitForAll(double seconds) {
    Children& c = TheChildren();
    std::unique_lock lock(c.mutex);
    return c.finished.wait_for(lock, std::chrono::duration<double>(seconds), [&c] { return c.running == 0; });
}

} // namespace engine::ChildProcess
