#pragma once
// The game's executable as a child process, for tests that signal, kill or race it.
#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velkar_test {

class GameProcess {
public:
    // Starts the game with `arguments`; its stdout and stderr go to `outputFile`.
    GameProcess(const std::vector<std::string>& arguments, const std::string& outputFile)
        : GameProcess(VELKAR_EXECUTABLE, arguments, outputFile) {}
    // The same for another program, such as a test tool.
    GameProcess(const std::string& executable, const std::vector<std::string>& arguments, const std::string& outputFile)
        : output_(outputFile) {
        std::vector<std::string> all{executable};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // The game starts with the signals a shell gives a program, whatever this test process ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal) const { ::kill(pid_, signal); }

    // Waits at most `limit` for the process to end; false when it is still running.
    bool WaitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!exited_) {
            const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    bool Running() {
        if (exited_) return false;
        exited_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
        return !exited_;
    }
    int Status() const { return status_; }
    std::string Output() const { return ReadBytes(output_); }

private:
    std::string output_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

// Root reads every file, so tests of files the player cannot read run the game as this user then.
inline constexpr uid_t UnprivilegedId = 65534;

// Starts the game as a player who is not root: as the user UnprivilegedId when the tests run as
// root, else as the tests' own user.
inline std::unique_ptr<GameProcess> StartAsPlayer(const std::vector<std::string>& arguments, const std::string& outputFile) {
    if (::geteuid() != 0) return std::make_unique<GameProcess>(arguments, outputFile);
    const std::string id = std::to_string(UnprivilegedId);
    std::vector<std::string> all{"--reuid=" + id, "--regid=" + id, "--clear-groups", VELKAR_EXECUTABLE};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return std::make_unique<GameProcess>("/usr/bin/setpriv", all, outputFile);
}

// Makes `path` and everything under it the player's of StartAsPlayer.
inline void GiveToPlayer(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    std::filesystem::recursive_directory_iterator end;
    ::lchown(path.c_str(), UnprivilegedId, UnprivilegedId);
    for (std::filesystem::recursive_directory_iterator it(path); it != end; ++it) {
        ::lchown(it->path().c_str(), UnprivilegedId, UnprivilegedId);
    }
}

// An integer of a preferences file as the game left it: 0 when absent, -1 when the file is not good.
inline int32_t StoredInt(const std::string& prefsFile, const char* key) {
    const engine::PrefsFileRead read = engine::ReadPrefsFile(prefsFile);
    if (read.state != engine::PrefsFileRead::State::Good) return -1;
    const auto it = read.entries.find(key);
    return it == read.entries.end() ? 0 : std::get<int32_t>(it->second);
}

// Polls `done` until it holds or `limit` passes; false on the timeout.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace velkar_test
