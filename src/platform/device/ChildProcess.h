#pragma once
#include <string>
#include <vector>

namespace engine::ChildProcess {

// Starts argv[0] (looked up in PATH) with exactly these arguments, no shell in between, so no text
// of an argument can become a command. Returns at once; a thread of its own waits for the child so
// it leaves no zombie. Empty on success, else why it could not start.
std::string Start(const std::vector<std::string>& argv);

// Waits, at most `seconds`, for every child started so far to end; false if some still run.
bool WaitForAll(double seconds);

} // namespace engine::ChildProcess
