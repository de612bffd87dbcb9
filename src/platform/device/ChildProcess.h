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

// How StartReading hands over what a child writes.
struct Reading {
    // Each line the child writes on its standard output or error, without its line end, as it comes.
    std::function<void(const std::string& line)> onLine;
    // Then whether the child exited with status 0.
    std::function<void(bool succeeded)> onExit;
    // The child writes to a terminal of its own rather than a pipe, so a program that buffers a
    // pipe's output until it ends still gives each line as it writes it.
    bool throughTerminal = false;
    // False: the child may outlive the game, and WaitForAll does not wait for it.
    bool awaited = true;
    // Seconds after its start by which the child must have written its first line, and by which it
    // must have ended (0: no limit); past either it is ended, asked with SIGTERM, then after two
    // seconds killed. Its onExit then says it did not succeed.
    double firstLineLimit = 0.0;
    double runLimit = 0.0;
    // When set, only a line for which it holds counts as that first line: a program that answers
    // with a complaint instead and then hangs is ended at the first line's limit all the same.
    std::function<bool(const std::string& line)> answers;
};

// Starts argv like Start, with /dev/null as its standard input and its standard output and error
// read line by line on a thread of its own (at most 4 KiB a line; a longer one comes in pieces).
// Empty on success, else why it could not start (and no callback is called).
std::string StartReading(const std::vector<std::string>& argv, Reading reading);

// Whether this platform starts programs at all (a web page starts none).
bool StartsPrograms();

// Waits, at most `seconds`, for every awaited child started so far to end; false if some still run.
bool WaitForAll(double seconds);

} // namespace engine::ChildProcess
