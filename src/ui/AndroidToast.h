#pragma once
#include "platform/render/FontFamily.h"

#include <string>

namespace velkar {

// Short toast messages over the game.
class AndroidToast {
public:
    AndroidToast() = delete;

    // Once, by the start-up manager. Off Android the bridge handle stays empty and the game's
    // own toast overlay takes the messages instead.
    static void Initialize();
    // Length 0 asks for the short duration, anything else for the long one. Before Initialize
    // the message is logged and not shown. `font` draws the message's script.
    static void ShowToast(std::string message, int Length, engine::FontFamily font = engine::FontFamily::Regular);

    // The handle of the toast class on Android; empty everywhere else.
    static const std::string& AndroidObject();
    static bool Initialized();
};

} // namespace velkar
