// Saves the preferences store in a tight loop so that a test can kill it at any moment. Every
// saved state is internally consistent: all counters hold the same n and the label names it.
//   prefs_writer FILE [SAVES]     (without SAVES it runs until killed)
// It prints "ready" once the store is open, so the test can aim its kills at the saving loop.
#include "platform/prefs/PlayerPrefs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace PlayerPrefs = engine::PlayerPrefs;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: prefs_writer FILE [SAVES]\n");
        return 2;
    }
    const long saves = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
    PlayerPrefs::Open(argv[1]);
    int32_t n = PlayerPrefs::GetInt("counter");
    std::printf("ready\n");
    std::fflush(stdout);
    for (long i = 0; saves < 0 || i < saves; ++i) {
        ++n;
        PlayerPrefs::SetInt("counter", n);
        PlayerPrefs::SetInt("copy", n);
        PlayerPrefs::SetInt("negated", -n);
        PlayerPrefs::SetString("label", "state " + std::to_string(n) + " \xF0\x9F\x8E\x88\xE2\x9C\xA8");
        if (!PlayerPrefs::Save()) return 1;
    }
    return 0;
}
