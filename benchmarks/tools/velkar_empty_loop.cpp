// The floor a windowed game frame is held against: an SDL window of the game's kind whose surface is
// cleared and shown at 60 frames per second, paced as the game paces a fixed-step windowed frame,
// with nothing else going on. tools/window-cpu sets its CPU time beside the game's.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

struct Options {
    int width = 540;
    int height = 960;
    int frames = 600;
};

bool ParseInt(std::string_view text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

bool ParseSize(std::string_view text, Options& o) {
    const auto x = text.find('x');
    return x != std::string_view::npos && ParseInt(text.substr(0, x), 16, 16384, o.width) &&
           ParseInt(text.substr(x + 1), 16, 16384, o.height);
}

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--frames N | --seconds S] [--window WxH]\n"
                 "Clears and shows a window's surface N times at 60 frames per second (default 600).\n",
                 self);
    return 2;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int seconds = 0;
        if (arg == "--frames" && hasValue && ParseInt(argv[i + 1], 1, 100000000, o.frames)) {
            ++i;
        } else if (arg == "--seconds" && hasValue && ParseInt(argv[i + 1], 1, 1000000, seconds)) {
            o.frames = seconds * 60;
            ++i;
        } else if (arg == "--window" && hasValue && ParseSize(argv[i + 1], o)) {
            ++i;
        } else {
            return Usage(argv[0]);
        }
    }

    // The game's software path: SDL's plain shared-memory surface, no OpenGL behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "velkar_empty_loop: SDL video did not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Velkar empty loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          o.width, o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "velkar_empty_loop: no window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const double step = 1.0 / 60.0;
    double last = Now();
    bool quit = false;
    for (int frame = 0; frame < o.frames && !quit; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) quit = true;
        }
        // Fetched each frame, as SDL makes it anew after a resize.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) {
            std::fprintf(stderr, "velkar_empty_loop: the window has no surface: %s\n", SDL_GetError());
            break;
        }
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 24, 28, 40));
        SDL_UpdateWindowSurface(window);
        const double wait = last + step - Now();
        if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        last = std::max(last + step, Now() - step);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
