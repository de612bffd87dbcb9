#pragma once
#include <string>

namespace engine::InstanceLock {

enum class Outcome {
    Held,        // this process holds the folder until it exits
    Busy,        // another running game holds it
    Refused,     // the lock file is there but cannot serve as one (a symbolic link, unreadable, not a file)
    Unavailable, // no lock file could be made (a read-only folder, for example); nothing can be saved there anyway
};

struct Result {
    Outcome outcome = Outcome::Unavailable;
    std::string lockFile;
    std::string reason; // Refused and Unavailable only
};

// Takes the lock of the data folder `folder` (its file "velkar.lock"), so that two games never
// write the same player's files. Held by an open descriptor for the rest of the process, so it is
// released however the process ends. A lock file that exists but cannot be locked is Refused,
// never followed or replaced: a game that started anyway could share the folder with another.
Result Take(const std::string& folder);

} // namespace engine::InstanceLock
