#pragma once
#include "platform/ui/Overlay.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace engine::sdk {

// The full-screen ad of the local ads SDK: "Advertisement", a countdown in real time, a close
// control and a control that leaves the application. A rewarded video earns its reward when its
// countdown runs out; closing it before then earns nothing. Escape (Back) closes it. Scripted
// answers: "watch" (runs the countdown out, then closes), "close", "leave".
class AdOverlay final : public Overlay, public std::enable_shared_from_this<AdOverlay> {
public:
    enum class Kind { Interstitial, RewardedVideo };
    struct Notices {
        std::function<void()> rewarded;
        std::function<void()> leaving;
        std::function<void()> closed; // after the overlay is off the screen
    };

    AdOverlay(Kind kind, double countdownSeconds, Notices notices);

    void Draw(DrawList& list, double realTime) override;
    void Tick(double realTime) override;
    void Pointer(glm::vec2 canvasPoint, bool down) override;
    void Key(Action action, bool down) override;
    bool Answer(std::string_view answer) override;
    std::string_view Name() const override;

    Kind AdKind() const { return kind_; }
    bool CountdownDone() const { return countdownDone_; }
    bool Closed() const { return closed_; }

    // Where the controls sit on a canvas of that size, in canvas units.
    struct Box {
        glm::vec2 position{0.0f};
        glm::vec2 size{0.0f};
        bool Contains(glm::vec2 point) const;
    };
    static Box CloseControl(glm::vec2 canvasSize);
    static Box LeaveControl(glm::vec2 canvasSize);

private:
    void RunCountdownOut();
    void Leave();
    // `answer` is how a script would have given the same decision.
    void CloseAd(std::string_view answer);

    Kind kind_;
    double seconds_;
    Notices notices_;
    std::optional<double> startedAt_; // the real time of its first frame on screen
    glm::vec2 canvas_{1080.0f, 1920.0f};
    bool countdownDone_ = false;
    bool left_ = false;
    bool closed_ = false;
};

} // namespace engine::sdk
