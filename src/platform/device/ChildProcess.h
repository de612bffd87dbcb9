#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine::ChildProcess {

// Starts argv[0] (looked up in PATH) with exactly these arguments, no shell in between, so no text
// of an argument can become a command. Returns at once; a thread of its own waits for the child so
// it leaves no zombie, and then calls `onExit` there, with whether the child exited with status 0.
// Empty on success, else why it could not start (and `onExit` is not called).
std::string Start(const std::vector<std::string>& argv, std::function<void(bool succeeded)> onExit = {});

// Waits, at most `seconds`, for every child started so far to end; false if some still run.
bool WaitForAll(double seconds);

} // namespace engine::ChildProcess
