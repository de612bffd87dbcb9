#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velkar_test {

// Sets the process's local time zone for the life of the object (a POSIX rule, so no zone
// database is needed), and restores the previous one.
class LocalZone {
public:
    explicit LocalZone(const char* rule) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

    // Central European time: one hour ahead of universal time in winter, two in summer.
    static constexpr const char* Central = "CET-1CEST,M3.5.0,M10.5.0/3";

private:
    std::optional<std::string> previous_;
};

} // namespace velkar_test
