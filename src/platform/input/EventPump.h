#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Engine;
class Window;

// Takes the platform's events once per frame and applies them: keys and gamepads to Input, mouse
// and touch to the EventSystem, focus loss and minimising to the engine's pause notice and the
// pause card (the game resumes when the player answers the card), the close
// request to Engine::Quit, Alt+Enter and F11 to fullscreen (those keys never reach the game).
// Pointer events are delivered inside the next frame, where destruction is deferred as usual.
class EventPump {
public:
    // What the pump needs of a window; tests give their own.
    struct WindowHooks {
        std::function<void()> toggleFullscreen;
        // Window coordinates to canvas units; identity when empty.
        std::function<glm::vec2(glm::vec2 windowPoint, glm::vec2 canvasSize)> windowToCanvas;
        // Size in window coordinates, for touch positions (which come as fractions of the window).
        std::function<glm::vec2()> windowSize;
        // Window events of other windows are ignored; 0 takes all.
        uint32_t windowId = 0;
    };

    // With no window, pointers map one to one and fullscreen toggles do nothing.
    EventPump(Engine& engine, Window* window);
    EventPump(Engine& engine, WindowHooks hooks);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Call once per frame before Engine::Step.
    void Pump();
    // Sleeps until an event is waiting or `milliseconds` pass, leaving the event for Pump; the
    // loop of a suspended application waits here instead of spinning.
    void WaitForEvents(int milliseconds) noexcept;
    // Told whenever the window's focus or minimising pauses the game, and when the pause card's
    // answer resumes it (a recording).
    void OnFocusPause(std::function<void(bool paused)> listener) { focusListener_ = std::move(listener); }

private:
    struct Handler;
    // Holds or lets go of the game's pause for the window, telling the focus listener.
    void HoldPause(bool held);
    Engine& engine_;
    WindowHooks hooks_;
    std::function<void(bool)> focusListener_;
    bool windowPaused_ = false;
    bool focusPaused_ = false;
    bool started_ = false;
};

} // namespace engine
