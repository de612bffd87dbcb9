#pragma once
#include <string>
#include <string_view>

namespace engine::UrlOpener {

// Hands an https link to the desktop's URL handler (xdg-open), the link as its only argument and
// no shell in between. Anything that is not an https link is refused with a log line. When no
// handler can be started, or the handler reports failure, a short toast tells the player. The
// link itself never goes to the log (links are settings). Main thread; returns at once; the handler
// is a child process (ChildProcess::WaitForAll waits for it).
// True when a handler was started.
bool Open(std::string_view url);

// Whether the text is an https link: "https://", a host, and no whitespace or control characters.
bool IsHttpsUrl(std::string_view url);

// The program started for a link ("xdg-open" unless replaced; tests use a stand-in).
void SetProgram(std::string program);
std::string Program();

} // namespace engine::UrlOpener
