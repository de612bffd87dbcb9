#include "platform/device/UrlOpener.h"

#include "platform/device/ChildProcess.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif
#include "platform/device/Toast.h"
#include "platform/log/Log.h"
#include "platform/ui/PlatformTexts.h"

#include <mutex>

namespace engine::UrlOpener {
namespace {

std::mutex mutex;
std::string program = "xdg-open";

} // namespace

bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
    const std::string_view rest = url.substr(scheme.size());
    if (rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

void SetProgram(std::string value) {
    std::lock_guard lock(mutex);
    program = std::move(value);
}

std::string Program() {
    std::lock_guard lock(mutex);
    return program;
}

bool Open(std::string_view url) {
    if (!IsHttpsUrl(url)) {
        Log::Error("Refused to open a link that is not an https address");
        return false;
    }
#if defined(__EMSCRIPTEN__)
    // The page opens it in a new tab of its own; a browser has no other handler to ask.
    return web::OpenLink(std::string(url));
#endif
    const std::string handler = Program();
    // The handler tells by its status whether it found a way to open the link. A desktop without
    // one is the player's setup, not a fault of the game: a warning, not an error.
    const std::string why = ChildProcess::Start({handler, std::string(url)}, [](bool succeeded) {
        if (succeeded) return;
        Log::Warning("The link handler could not open the link (no application for https links?)");
        Toast::Show(PlatformTexts::Get(PlatformText::LinkCannotOpen), 0);
    });
    if (!why.empty()) {
        Log::Warning("No link handler could be started (" + why + "); links open with xdg-open, package xdg-utils");
        Toast::Show(PlatformTexts::Get(PlatformText::LinkCannotOpen), 0);
        return false;
    }
    return true;
}

} // namespace engine::UrlOpener
