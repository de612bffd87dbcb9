#pragma once
#include "platform/sdk/LocalGamesService.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::sdk {

// The games service's leaderboard screen over the game: a panel listing the best scores of each
// leaderboard (rank, player, score; "No scores yet" when there are none) with a Close button and
// a close cross. The button, the cross, the Back key (Escape) and the scripted answer "close" all
// take it off the screen; `onClosed` then runs once. Main thread.
class LeaderboardOverlay final : public Overlay {
public:
    // Rows shown per leaderboard.
    static constexpr std::size_t ShownRows = 10;

    struct Board {
        std::vector<LeaderboardEntry> entries; // best first
    };

    LeaderboardOverlay(std::string signedInAs, std::vector<Board> boards, std::function<void()> onClosed);

    void Draw(DrawList& list, double realTime) override;
    void Pointer(glm::vec2 canvasPoint, bool down) override;
    void Key(Action action, bool down) override;
    bool Answer(std::string_view answer) override;
    std::string_view Name() const override { return "leaderboard"; }

    bool Closed() const { return closed_; }

private:
    using Box = RectTransform::Rect;
    enum class Control { None, Button, Cross };

    Control ControlAt(glm::vec2 canvasPoint) const;
    void Close();

    std::string signedInAs_;
    std::vector<Board> boards_;
    std::function<void()> onClosed_;
    // Where the controls were last drawn; input uses the same canvas units.
    Box button_;
    Box cross_;
    Control pressed_ = Control::None;
    bool closed_ = false;
};

} // namespace engine::sdk
