/*
 * Reads this process's memory, thread count and age from the text Linux keeps under /proc/self.
 * The status figures share one lookup by field name; the age sets the start tick from the stat
 * file against the boot clock. Nothing is cached, so each call reads its file afresh.
 */
#include "platform/device/ProcessStats.h"

#include "platform/files/CappedFile.h"

#include <ctime>
#include <sstream>
#include <string>
#include <unistd.h>

namespace engine::ProcessStats {

namespace {

// The kernel's own small texts, through the reader every file goes through.
std::istringstream ProcText(const char* path) { return std::istringstream(Files::ReadCapped(path, 64 * 1024).bytes); }

int64_t StatusField(const char* field) {
    std::istringstream in = ProcText("/proc/self/status");
    std::string line;
    // With the colon, a longer field name that merely begins the same does not match.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) {
            std::istringstream value(line.substr(prefix.size()));
            int64_t kib = 0;
            value >> kib;
            // Any unit after the number stays unread, so the plain thread count parses too.
            return value ? kib : 0;
        }
    }
    return 0;
}

} // namespace

int64_t ResidentKiB() { return StatusField("VmRSS"); }

int64_t PeakResidentKiB() { return StatusField("VmHWM"); }

int64_t ThreadCount() { return StatusField("Threads"); }

int64_t VirtualKiB() { return StatusField("VmSize"); }

double SecondsSinceProcessStart() {
    std::istringstream in = ProcText("/proc/self/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name may hold spaces and brackets: the fields start after the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the name come state (field 3) ... starttime (field 22).
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    // The loop took 19 fields, 3 to 21, so the next is the start time.
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1.0;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    // Start ticks include time spent suspended, as CLOCK_BOOTTIME does; CLOCK_MONOTONIC would fall
    // short after a suspend.
    if (ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
    const double sinceBoot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    // At 100 ticks a second, start tick 12345 is 123.45 s; at 125.00 s since boot the age is 1.55
    // s.
    return sinceBoot - static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
}

} // namespace engine::ProcessStats
