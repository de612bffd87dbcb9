#include "platform/device/ChildProcess.h"

// A web page starts no programs: what the desktop hands to one (a link, a reminder) the browser
// build does through the page or in the game instead, so a start here is refused and there is
// nothing to wait for.
namespace engine::ChildProcess {

std::string Start(const std::vector<std::string>&, std::function<void(bool)>) {
    return "a web page starts no programs";
}

std::string StartReading(const std::vector<std::string>&, Reading) { return "a web page starts no programs"; }

bool StartsPrograms() { return false; }

bool WaitForAll(double) { return true; }

} // namespace engine::ChildProcess
