#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace velkar_test {

// Unsets the desktop's locale variables for the life of the object, so a test reads the locale it
// sets itself and not the one of the machine it runs on, and restores them afterwards.
class LocaleVariables {
public:
    LocaleVariables() {
        for (std::size_t i = 0; i < 4; ++i) {
            if (const char* v = std::getenv(Names[i])) saved_[i] = v;
            ::unsetenv(Names[i]);
        }
    }
    ~LocaleVariables() {
        for (std::size_t i = 0; i < 4; ++i) {
            if (saved_[i]) {
                ::setenv(Names[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(Names[i]);
            }
        }
    }
    LocaleVariables(const LocaleVariables&) = delete;
    LocaleVariables& operator=(const LocaleVariables&) = delete;

    static constexpr const char* Names[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::optional<std::string> saved_[4];
};

} // namespace velkar_test
