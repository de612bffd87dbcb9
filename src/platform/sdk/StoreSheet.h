#pragma once
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <string>

namespace engine::sdk {

// The local store's purchase dialog, risen from the bottom over a dimmed game as a phone's store
// sheet is: the store, the product and its price, Buy and Cancel. A tap outside the sheet, Escape
// or the back key cancel; Left and Right move the keyboard focus between the two buttons (it
// starts on Cancel, so a stray Enter never buys) and Enter or Space press the focused one.
// It answers exactly once, then closes itself.
class StoreSheet final : public Overlay {
public:
    struct Offer {
        std::string storeName;
        std::string title;
        std::string price;
    };
    using Decision = std::function<void(bool confirmed)>;

    StoreSheet(Offer offer, Decision decision);

    void Draw(DrawList& list, double realTime) override;
    void Tick(double realTime) override;
    void Pointer(glm::vec2 canvasPoint, bool down) override;
    void Key(Action action, bool down) override;
    // "buy" (or "confirm") and "cancel".
    bool Answer(std::string_view answer) override;
    std::string_view Name() const override { return "store sheet"; }

    // Where the parts sit on a canvas of that size, once the sheet has risen.
    struct Layout {
        RectTransform::Rect sheet;
        RectTransform::Rect buy;
        RectTransform::Rect cancel;
    };
    static Layout LayOut(glm::vec2 canvasSize);
    static constexpr double RiseSeconds = 0.2;

private:
    enum class Part { None, Buy, Cancel, Outside };
    Part PartAt(glm::vec2 point) const;
    void Finish(bool confirmed);

    Offer offer_;
    Decision decision_;
    glm::vec2 canvasSize_{1080.0f, 1920.0f}; // the last one drawn on
    double shownAt_ = -1.0;
    Part pressed_ = Part::None;
    Part focused_ = Part::Cancel;
    bool finished_ = false;
};

} // namespace engine::sdk
