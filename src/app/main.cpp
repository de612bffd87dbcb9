#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Velkar: steer the ball down the endless road"};
    bool version = false;
    int frames = -1;
    app.add_flag("--version", version, "Print the version and exit");
    app.add_option("--frames", frames, "Run this many frames, then quit")->check(CLI::NonNegativeNumber);
    CLI11_PARSE(app, argc, argv);
    if (version) {
        std::printf("velkar %s\n", VELKAR_VERSION);
        return 0;
    }
    engine::Engine engine;
    engine::Log::Info("The game's scenes are not built yet: running an empty frame loop");
    for (int i = 0; frames < 0 || i < frames; ++i) engine.Step(1.0f / 60.0f);
    return 0;
}
