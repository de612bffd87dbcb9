#pragma once
#include <cstdint>

namespace engine::ProcessStats {

// Resident memory of this process now and at its peak, in KiB (0 where the system does not say).
int64_t ResidentKiB();
int64_t PeakResidentKiB();
// Threads of this process now, and its address space in KiB (0 where the system does not say).
int64_t ThreadCount();
int64_t VirtualKiB();
// Seconds since the process was started by the system (before the loader ran), to the
// resolution of the kernel's clock ticks (usually 10 ms); negative where unknown.
double SecondsSinceProcessStart();

} // namespace engine::ProcessStats
