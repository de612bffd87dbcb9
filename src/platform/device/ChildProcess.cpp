#include "platform/device/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <tuple>
#include <utility>
#include <unistd.h>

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

bool WaitFor(pid_t pid) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    return done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts `attributes` for a child that begins with the signals as a program expects them: what the
// game ignores (SIGPIPE) or blocks would otherwise be handed down through exec.
void StartWithDefaultSignals(posix_spawnattr_t& attributes, short flags) {
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
}

// The game opens its own files close-on-exec, but whatever started the game may have handed it
// descriptors that stay open across exec (a shell's, a lock of a script); a child that may live on
// for an hour, waiting on its notification, must not hold those.
void HandNoOtherFiles(posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
}

void Counted(int change) {
    Children& c = TheChildren();
    std::lock_guard lock(c.mutex);
    c.running += change;
    if (change < 0) c.finished.notify_all();
}

void Reap(pid_t pid, const std::function<void(bool)>& onExit) {
    const bool succeeded = WaitFor(pid);
    if (onExit) onExit(succeeded);
    Counted(-1);
}

std::vector<char*> ArgumentList(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

// A terminal's far end for the child, its near end to read; both -1 when none can be had.
std::pair<int, int> OpenTerminal() {
    const int near = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (near < 0) return {-1, -1};
    char name[128];
    if (::grantpt(near) != 0 || ::unlockpt(near) != 0 || ::ptsname_r(near, name, sizeof name) != 0) {
        ::close(near);
        return {-1, -1};
    }
    const int far = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (far < 0) {
        ::close(near);
        return {-1, -1};
    }
    termios mode{};
    if (::tcgetattr(far, &mode) == 0) {
        // Lines arrive as written: no echo, no carriage returns added.
        mode.c_lflag &= ~(ECHO | ICANON);
        mode.c_oflag &= ~OPOST;
        ::tcsetattr(far, TCSANOW, &mode);
    }
    return {far, near};
}

// When the child must be asked to end, in milliseconds from now for poll (-1: never).
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    if (deadline == std::chrono::steady_clock::time_point::max()) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 24 * 3600 * 1000));
}

void ReadLines(int fd, pid_t pid, const Reading& reading) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto after = [started](double seconds) {
        return seconds > 0.0 ? started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                             : Clock::time_point::max();
    };
    const Clock::time_point lineDue = after(reading.firstLineLimit), endDue = after(reading.runLimit);
    bool anyLine = false;
    int signalled = 0; // the last signal sent to end the child
    Clock::time_point killDue = Clock::time_point::max();
    std::string pending;
    char buffer[4096];
    for (;;) {
        const Clock::time_point next = std::min({anyLine ? Clock::time_point::max() : lineDue, endDue, killDue});
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, MillisecondsUntil(next));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            // Silent or running past its limit: asked to end, then made to.
            if (signalled == 0) {
                signalled = SIGTERM;
                killDue = Clock::now() + std::chrono::seconds(2);
            } else {
                signalled = SIGKILL;
                killDue = Clock::time_point::max();
            }
            ::kill(pid, signalled);
            anyLine = true;
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A terminal whose child has gone reads as an error (EIO) rather than an end.
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos || pending.size() >= sizeof buffer;) {
            const std::size_t take = end == std::string::npos ? sizeof buffer : end;
            std::string line = pending.substr(0, take);
            pending.erase(0, end == std::string::npos ? take : take + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            anyLine = anyLine || !reading.answers || reading.answers(line);
            if (reading.onLine) reading.onLine(line);
        }
    }
    if (!pending.empty() && reading.onLine) reading.onLine(pending);
    ::close(fd);
    const bool succeeded = WaitFor(pid) && signalled == 0;
    if (reading.onExit) reading.onExit(succeeded);
    if (reading.awaited) Counted(-1);
}

} // namespace

std::string Start(const std::vector<std::string>& argv, std::function<void(bool succeeded)> onExit) {
    if (argv.empty() || argv.front().empty()) return "no program named";
    std::vector<char*> args = ArgumentList(argv);
    pid_t pid = 0;
    posix_spawnattr_t attributes;
    StartWithDefaultSignals(attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    HandNoOtherFiles(actions);
    const int error = ::posix_spawnp(&pid, args.front(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return argv.front() + ": " + std::strerror(error);
    Counted(+1);
    std::thread(Reap, pid, std::move(onExit)).detach();
    return {};
}

std::string StartReading(const std::vector<std::string>& argv, Reading reading) {
    if (argv.empty() || argv.front().empty()) return "no program named";
    int far = -1, near = -1;
    if (reading.throughTerminal) {
        std::tie(far, near) = OpenTerminal();
        if (far < 0) return std::string("no terminal for its output: ") + std::strerror(errno);
    } else {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("no pipe for its output: ") + std::strerror(errno);
        near = ends[0];
        far = ends[1];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, far, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, far, STDERR_FILENO);
    HandNoOtherFiles(actions);
    posix_spawnattr_t attributes;
    // A child that may outlive the game leaves its session, so closing the game's terminal spares it.
    StartWithDefaultSignals(attributes, reading.awaited ? 0 : POSIX_SPAWN_SETSID);
    std::vector<char*> args = ArgumentList(argv);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args.front(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(far);
    if (error != 0) {
        ::close(near);
        return argv.front() + ": " + std::strerror(error);
    }
    if (reading.awaited) Counted(+1);
    std::thread([near, pid, reading = std::move(reading)] { ReadLines(near, pid, reading); }).detach();
    return {};
}

bool StartsPrograms() { return true; }

bool WaitForAll(double seconds) {
    Children& c = TheChildren();
    std::unique_lock lock(c.mutex);
    return c.finished.wait_for(lock, std::chrono::duration<double>(seconds), [&c] { return c.running == 0; });
}

} // namespace engine::ChildProcess
