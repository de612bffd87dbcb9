/*
 * Builds the shop's panel and its two dialogs in code, from small helpers that each make one
 * picture, panel or button under a given parent. BuildShopScreens draws the gem, cross and play
 * pictures once and passes them down to the three panel builders. Positions count from the anchor
 * with y growing downwards, while the picture outlines are drawn with y growing upwards. Whatever
 * has to change after the build is handed to Shop, to UiController or to a component on the
 * section concerned. Taps go back through engine references that are tested at the moment of the
 * tap.
 */
#include "scenes/ShopScreens.h"

#include "scenes/InterfaceTexts.h"
#include "scenes/SpriteArt.h"
#include "scenes/UiBuild.h"
#include "services/AdmobManager.h"
#include "shop/Shop.h"
#include "shop/ShopDiamondsSection.h"
#include "shop/ShopType.h"
#include "ui/RewardedVideoOffer.h"
#include "ui/UiController.h"

#include "platform/render/Shapes.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <string>

namespace velkar {
namespace {

using engine::GameObject;

constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Ink{0.07f, 0.08f, 0.16f, 1.0f};
constexpr glm::vec4 ShopBackdrop{0.05f, 0.06f, 0.14f, 1.0f};
// Partly see-through, so the shop stays dimly visible around a dialog's card.
constexpr glm::vec4 DialogBackdrop{0.0f, 0.0f, 0.03f, 0.78f};
constexpr glm::vec4 DialogCard{0.11f, 0.13f, 0.27f, 1.0f};
constexpr glm::vec4 CardColor{1.0f, 1.0f, 1.0f, 0.07f};
constexpr glm::vec4 TabIdle{1.0f, 1.0f, 1.0f, 0.08f};
constexpr glm::vec4 Accent{0.36f, 0.42f, 1.0f, 1.0f};
constexpr glm::vec4 BuyGreen{0.16f, 0.7f, 0.4f, 1.0f};
constexpr glm::vec4 SelectedCyan{0.35f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec4 VideoOrange{1.0f, 0.58f, 0.16f, 1.0f};
constexpr glm::vec4 GemColor{0.35f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec4 Muted{1.0f, 1.0f, 1.0f, 0.75f};
constexpr glm::vec4 VideoIdle{1.0f, 1.0f, 1.0f, 0.14f};

// Cast once here, so that the three gems-for-a-video buttons ask for the same reward type.
constexpr int GemsVideo = static_cast<int>(AdmobManager::RewardAdType::Gems);

// The grid: three balls a row, each on a card with its button below the picture.
constexpr int GridColumns = 3;
// Three cards and two gaps take 3 x 300 + 2 x 24 = 948 of the 1080 units across, which leaves 66
// at either side.
constexpr glm::vec2 CardSize{300.0f, 380.0f};
constexpr glm::vec2 CardSpacing{24.0f, 24.0f};
// Three rows reach from 540 to 540 + 3 x 380 + 2 x 24 = 1728. That fits between the tabs, which
// end at 485, and the video button, which starts at 1755.
constexpr float GridTop = 540.0f;
// Lowers the grid's entries against the cards behind them. With a 220 high picture at the top of
// its entry, the picture ends 254 below the card's top and its button covers 282 to 366, inside
// the card's 380.
constexpr float PictureInset = 34.0f;
constexpr glm::vec2 GridButtonSize{240.0f, 84.0f};

// The three arrays must come from the same sprite: the indices point into its vertices, and the
// colours go with those vertices one by one.
void ShowSprite(engine::Image& image, const BallSprite& sprite) {
    image.shape = engine::Image::Shape::Mesh;
    image.unitVertices = sprite.unitVertices;
    image.indices = sprite.indices;
    image.vertexColors = sprite.vertexColors;
}

// A cut gem: a crown above the girdle and a pavilion to the point, lit from the upper left.
BallSpriteRef GemPicture() {
    const glm::vec4 light{0.75f, 1.0f, 1.0f, 1.0f};
    const glm::vec4 deep{0.12f, 0.62f, 0.85f, 1.0f};
    // The first polygon is the gem's whole outline. The three facets added after it lie over its
    // left, right and upper left parts, and what they leave free stays GemColor. The facets reuse
    // the outline's corner points, so a change to one corner has to be made in each polygon that
    // has it.
    SpriteArt art;
    art.Add(engine::Shapes::Polygon({{-0.5f, 0.1f}, {-0.28f, 0.36f}, {0.28f, 0.36f}, {0.5f, 0.1f}, {0.0f, -0.5f}}), GemColor);
    art.Add(engine::Shapes::Polygon({{-0.5f, 0.1f}, {-0.16f, 0.1f}, {0.0f, -0.5f}}), light);
    art.Add(engine::Shapes::Polygon({{0.16f, 0.1f}, {0.5f, 0.1f}, {0.0f, -0.5f}}), deep);
    art.Add(engine::Shapes::Polygon({{-0.28f, 0.36f}, {-0.16f, 0.1f}, {-0.5f, 0.1f}}), light);
    return art.Bake(1.0f);
}

// The two strokes of a close mark.
BallSpriteRef CrossPicture() {
    SpriteArt art;
    // Turned by 45 degrees, a stroke of 0.9 by 0.16 spans (0.9 + 0.16) x 0.707 = 0.75 each way, so
    // the cross stays inside the extent of 1 with a margin around it.
    art.Add(engine::Shapes::Rect(0.16f, 0.9f), White, {}, 45.0f);
    art.Add(engine::Shapes::Rect(0.16f, 0.9f), White, {}, -45.0f);
    return art.Bake(1.0f);
}

// The play mark of a video offer.
BallSpriteRef PlayPicture() {
    SpriteArt art;
    // White, so that the tint given to Picture sets the shade: full white on a live offer, Muted
    // on the inactive one. The tip reaches 0.42 to the right and the back edge 0.3 to the left,
    // because a triangle's weight lies near its back edge.
    art.Add(engine::Shapes::Polygon({{-0.3f, 0.4f}, {0.42f, 0.0f}, {-0.3f, -0.4f}}), White);
    return art.Bake(1.0f);
}

// The pivot is the middle, so `position` is the picture's centre measured from `anchor`. The
// default white tint keeps the sprite's own colours.
engine::Image* Picture(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                       const BallSprite& sprite, glm::vec4 tint = White) {
    GameObject* o = UiObject(parent, name, anchor, anchor, {0.5f, 0.5f}, position, size);
    auto* image = o->AddComponent<engine::Image>();
    ShowSprite(*image, sprite);
    image->color = tint;
    image->preserveAspect = true;
    // Pictures lie on top of buttons and cards; a tap on one has to reach the control beneath it.
    image->raycastTarget = false;
    return image;
}

// Adds the image to `o` itself, not to a child, so a Button on the same object has this panel as
// its surface. Callers clear raycastTarget on panels that are mere decoration.
engine::Image* Panel(GameObject& o, glm::vec4 color, float cornerRadius = 0.0f) {
    auto* image = o.AddComponent<engine::Image>();
    image->color = color;
    image->cornerRadius = cornerRadius;
    return image;
}

// A rounded button with a label; the label is its first text.
engine::Button* LabelButton(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                            glm::vec2 size, glm::vec4 color, InterfaceText label, float fontSize,
                            glm::vec4 labelColor = White) {
    GameObject* o = UiObject(parent, name, anchor, anchor, {0.5f, 0.5f}, position, size);
    // A corner radius of half the height makes the ends fully round: 42 for a button 84 high.
    Panel(*o, color, size.y * 0.5f);
    // The label gives up the padding at both ends, so a long translation keeps clear of the round
    // corners.
    BindText(*Label(*o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {size.x - 2.0f * ButtonPadding(size.y), size.y},
                    fontSize, labelColor),
             label);
    // No listener is attached here; that is left to the caller.
    return o->AddComponent<engine::Button>();
}

// The play mark at the left end of a video offer of `size`, and its label in the rest.
void PlayMarkAndLabel(GameObject& offer, engine::Text& label, glm::vec2 size, const BallSprite& play, glm::vec4 tint) {
    const float mark = size.y * 0.45f;
    // The layout depends on the label's font size, so the label must have its size before this
    // call. The mark is 45% of the height: 54 on an offer 120 high.
    const IconAndLabel row = LayIconAndLabel(size, mark, label.fontSize);
    auto* rect = label.gameObject().GetComponent<engine::RectTransform>();
    // Only the horizontal place and width change; the label keeps the height and vertical position
    // it was made with.
    rect->anchoredPosition.x = row.labelX;
    rect->sizeDelta.x = row.labelWidth;
    Picture(offer, "Play", {0.5f, 0.5f}, {row.iconX, 0.0f}, glm::vec2(mark), play, tint);
}

// An offer of gems for a rewarded video: the play mark at the left, the label beside it.
engine::Button* GemsVideoButton(GameObject& parent, UiController& ui, const std::string& name, glm::vec2 position,
                                glm::vec2 size, InterfaceText label, float fontSize, const BallSprite& play) {
    // The label from LabelButton spans the full button at first; PlayMarkAndLabel then fetches it
    // as the button's first text and narrows it to make room for the mark.
    engine::Button* button = LabelButton(parent, name, {0.5f, 0.0f}, position, size, VideoOrange, label, fontSize);
    PlayMarkAndLabel(button->gameObject(), *button->gameObject().GetComponentInChildren<engine::Text>(true), size, play,
                     White);
    // The listener can outlive this call and perhaps the controller, so it holds an engine
    // reference and does nothing when that comes back null.
    button->AddListener([self = engine::Ref<UiController>(&ui)] {
        if (UiController* u = self.get()) u->ShowRewardedVideo(GemsVideo);
    });
    return button;
}

// Returns the button without a listener, since closing leads to different places: to the start
// from the shop, to the shop from a dialog. The cross takes 45% of the disc, 54 of the default
// 120.
engine::Button* CloseButton(GameObject& parent, glm::vec2 anchor, glm::vec2 position, const BallSprite& cross,
                            float size = 120.0f) {
    GameObject* o = UiObject(parent, "CloseButton", anchor, anchor, {0.5f, 0.5f}, position, {size, size});
    auto* disc = Panel(*o, {1.0f, 1.0f, 1.0f, 0.12f});
    disc->shape = engine::Image::Shape::Circle;
    Picture(*o, "Cross", {0.5f, 0.5f}, {0.0f, 0.0f}, glm::vec2(size * 0.45f), cross);
    return o->AddComponent<engine::Button>();
}

// Button templates of the grid: made under the ball picture, centred below it.
engine::GameObject& GridButtonRoot(GameObject& root, glm::vec4 color) {
    auto* rect = root.AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
    // The anchor is the middle of the parent's lower edge. Half the button's height plus 28 puts
    // its centre at 42 + 28 = 70 below that edge, leaving a gap of 28 under the picture.
    rect->anchoredPosition = {0.0f, GridButtonSize.y * 0.5f + 28.0f};
    rect->sizeDelta = GridButtonSize;
    Panel(root, color, GridButtonSize.y * 0.5f);
    root.AddComponent<engine::Button>();
    return root;
}

engine::PrefabRef PrizeButtonTemplate(BallSpriteRef gem) {
    // The builder captures `gem` by value, so the prefab keeps its own reference to the picture
    // after BuildShopScreens has returned.
    return engine::MakePrefab("PrizeButton", [gem](GameObject& root) {
        GridButtonRoot(root, BuyGreen);
        // The 44 and 42 are the gem's size and the price's font size. They are repeated in the
        // next two calls and must change together, or the row is laid out for other sizes than it
        // shows.
        const IconAndLabel row = LayIconAndLabel(GridButtonSize, 44.0f, 42.0f);
        Picture(root, "Gem", {0.5f, 0.5f}, {row.iconX, 0.0f}, {44.0f, 44.0f}, *gem);
        engine::Text* price = Label(root, "Price", {0.5f, 0.5f}, {row.labelX, 0.0f}, {row.labelWidth, 70.0f}, 42, White);
        price->alignment = engine::TextAlign::Center;
    });
}

engine::PrefabRef OwnedButtonTemplate() {
    return engine::MakePrefab("OwnedButton", [](GameObject& root) {
        GridButtonRoot(root, Accent);
        // With no icon to make room for, the label takes the whole button and centres by itself.
        BindText(*Label(root, "Select", {0.5f, 0.5f}, {0.0f, 0.0f}, GridButtonSize, 40, White), InterfaceText::Select);
    });
}

engine::PrefabRef SelectedButtonTemplate() {
    return engine::MakePrefab("SelectedButton", [](GameObject& root) {
        GridButtonRoot(root, SelectedCyan);
        // Its tap does nothing, so it does not light up under the pointer either.
        root.GetComponent<engine::Button>()->transition = engine::Button::Transition::None;
        // Dark ink, because white would hardly stand out on this pale cyan.
        BindText(*Label(root, "Selected", {0.5f, 0.5f}, {0.0f, 0.0f}, GridButtonSize, 36, Ink), InterfaceText::Selected);
    });
}

// A section of the shop: the whole panel, with the highlight of its own tab, so the tab that
// stands out is always the one whose section is open.
GameObject* Section(GameObject& panel, const std::string& name, float tabX) {
    GameObject* section = Stretch(panel, name);
    // Has the same place and size as the tab that BuildShopPanel makes at `tabX`. It belongs to
    // the section, so it appears and disappears with it, while the tabs stay on the panel
    // throughout.
    GameObject* highlight = UiObject(*section, "TabHighlight", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {tabX, 430.0f},
                                     {420.0f, 110.0f});
    Panel(*highlight, Accent, 55.0f)->raycastTarget = false;
    return section;
}

// The gem section: the five packs, one card each (more gems pictured for a bigger pack, the store's
// price on its button), and below them the gems-for-a-video button or its inactive stand-in.
void BuildGemSection(GameObject& section, UiController& ui, Shop& shop, const BallSpriteRef& gem, const BallSprite& play) {
    // These numbers are only shown. A purchase is started by the position in this list, so
    // reordering it would put a different gem count on the same pack.
    constexpr std::array<int, 5> packGems = {100, 250, 550, 900, 1620};
    constexpr glm::vec2 packSize{900.0f, 200.0f};
    constexpr float firstPackY = 620.0f;
    constexpr float packStep = 230.0f;
    auto* keeper = section.AddComponent<ShopDiamondsSection>();
    engine::Ref<Shop> shopRef(&shop);
    for (std::size_t i = 0; i < packGems.size(); ++i) {
        // Card centres run from 620 to 620 + 4 x 230 = 1540, so the last card ends at 1640, above
        // the store notice.
        const float y = firstPackY + packStep * static_cast<float>(i);
        GameObject* card = UiObject(section, "GemPack" + std::to_string(i), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f},
                                    {0.0f, y}, packSize);
        Panel(*card, CardColor, 40.0f);
        const int pictured = static_cast<int>(i) + 1;
        for (int g = 0; g < pictured; ++g) {
            // Moves the row left by half a step for each further gem, so its middle stays at 110 +
            // 40 = 150. One gem sits at 150; five sit at 82, 116, 150, 184 and 218. Every second
            // gem is raised a little, so the overlapping gems stay distinct.
            const float x = 110.0f + 34.0f * static_cast<float>(g) - 17.0f * static_cast<float>(pictured - 1);
            Picture(*card, "Gem", {0.0f, 0.5f}, {x + 40.0f, (g % 2 == 0 ? 8.0f : -14.0f)}, {96.0f, 96.0f}, *gem);
        }
        engine::Text* count = Label(*card, "Gems", {0.0f, 0.5f}, {420.0f, -18.0f}, {330.0f, 100.0f}, 84, White);
        count->text = std::to_string(packGems[i]);
        BindText(*Label(*card, "GemsUnit", {0.0f, 0.5f}, {420.0f, 54.0f}, {330.0f, 50.0f}, 36, Muted, false),
                 InterfaceText::Gems);
        GameObject* pill = UiObject(*card, "PriceButton", {1.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {-170.0f, 0.0f},
                                    {260.0f, 110.0f});
        Panel(*pill, BuyGreen, 55.0f)->raycastTarget = false;
        // Added in pack order, so entry i of priceTexts is the price of the pack that
        // StartPurchase(i) buys. The text itself is not set here.
        keeper->priceTexts.emplace_back(Label(*pill, "Price", {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 100.0f}, 44, White));
        // The whole card is the pack's button: a finger on the picture buys as well as one on the price.
        card->AddComponent<engine::Button>()->AddListener([shopRef, index = static_cast<int>(i)] {
            // `index` is copied into the listener, since the loop variable is gone by the time of
            // a tap.
            if (Shop* s = shopRef.get()) s->StartPurchase(index);
        });
    }
    // Its box runs from 1652 to 1742, in the gap between the last pack and the video button.
    engine::Text* notice = Label(section, "StoreNotice", {0.5f, 0.0f}, {0.0f, 1697.0f}, {900.0f, 90.0f}, 38, Muted, false);
    BindText(*notice, InterfaceText::StoreUnavailable);
    keeper->storeNotice = &notice->gameObject();
    // Starts hidden; the section component holds the reference needed to show it.
    notice->gameObject().SetActive(false);
    engine::Button* video = GemsVideoButton(section, ui, "GemsVideoButton", {0.0f, 1815.0f}, {680.0f, 120.0f},
                                            InterfaceText::FreeGemsForVideo, 46, play);
    // In its place while no video can be shown: the same offer, greyed, and it does nothing.
    GameObject* idle = UiObject(section, "GemsVideoButtonInactive", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f},
                                {0.0f, 1815.0f}, {680.0f, 120.0f});
    Panel(*idle, VideoIdle, 60.0f)->raycastTarget = false;
    engine::Text* idleLabel =
        Label(*idle, "GemsVideoButtonInactiveLabel", {0.5f, 0.5f}, {0.0f, 0.0f}, {680.0f, 120.0f}, 46, Muted);
    BindText(*idleLabel, InterfaceText::FreeGemsForVideo);
    // Same size, font size and text as the live button, so the mark and label do not shift when
    // one replaces the other.
    PlayMarkAndLabel(*idle, *idleLabel, {680.0f, 120.0f}, play, Muted);
    // Both objects are still active at this point and lie in the same place; the section component
    // is given the pair to choose between.
    keeper->videoActiveButton = &video->gameObject();
    keeper->videoInactiveButton = idle;
}

void BuildShopPanel(GameObject& canvas, UiController& ui, Shop& shop, const BallSpriteRef& gem,
                    const BallSprite& cross, const BallSprite& play) {
    GameObject* panel = Stretch(canvas, "ShopPanel");
    Panel(*panel, ShopBackdrop);
    BindText(*Label(*panel, "ShopTitle", {0.5f, 0.0f}, {0.0f, 150.0f}, {600.0f, 120.0f}, 92, White), InterfaceText::Shop);
    engine::Ref<UiController> self(&ui);
    CloseButton(*panel, {0.0f, 0.0f}, {110.0f, 150.0f}, cross)->AddListener([self] {
        if (UiController* u = self.get()) u->BackToStart();
    });

    // The sections are made before the tabs, so the open section's highlight lies behind the tab's
    // translucent panel and its label. The offsets of -225 and 225 must equal those passed to
    // `tab` below.
    GameObject* balls = Section(*panel, "CharactersSection", -225.0f);
    GameObject* gems = Section(*panel, "DiamondsSection", 225.0f);
    ui.charactersShopSection = balls;
    ui.diamondsShopSection = gems;
    BuildGemSection(*gems, ui, shop, gem, play);

    auto tab = [&](const std::string& name, InterfaceText label, float x, void (UiController::*open)()) {
        GameObject* o = UiObject(*panel, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {x, 430.0f}, {420.0f, 110.0f});
        Panel(*o, TabIdle, 55.0f);
        BindText(*Label(*o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 110.0f}, 50, White), label);
        auto* button = o->AddComponent<engine::Button>();
        // The controller reference and the method pointer are captured by value, as `open` is a
        // parameter of this lambda and ends with the call.
        button->AddListener([self, open] {
            if (UiController* u = self.get()) (u->*open)();
        });
        // The keyboard starts on the ball section's tab.
        button->defaultFocus = open == &UiController::ShowShopCharacters;
    };
    tab("BallsTab", InterfaceText::Balls, -225.0f, &UiController::ShowShopCharacters);
    tab("GemsTab", InterfaceText::Gems, 225.0f, &UiController::ShowShopDiamonds);

    auto grid = [&](const std::string& name, float top) {
        // The pivot is the top middle, so `top` is the grid's upper edge. The 3 in the width
        // repeats GridColumns and has to change with it.
        GameObject* o = UiObject(*balls, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, top},
                                 {3.0f * CardSize.x + 2.0f * CardSpacing.x, 3.0f * CardSize.y + 2.0f * CardSpacing.y});
        auto* layout = o->AddComponent<engine::GridLayoutGroup>();
        layout->columns = GridColumns;
        layout->cellSize = CardSize;
        layout->spacing = CardSpacing;
        return o;
    };
    // The cards stand behind the grid's entries, cell for cell, and are never rebuilt.
    GameObject* cards = grid("BallCards", GridTop);
    // One card for each ball name. Both grids share cell size, spacing and columns, so card i lies
    // behind entry i; a change to one grid's layout must reach the other too.
    for (int i = 0; i < BallNameCount; ++i) {
        GameObject* card = UiObject(*cards, "Card", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {}, CardSize);
        Panel(*card, CardColor, 36.0f)->raycastTarget = false;
    }
    GameObject* content = grid("BallSelectContent", GridTop + PictureInset);
    shop.BallSelectContent = &content->transform();
    shop.BallImageWidth = 220.0f;
    shop.BallImageHeight = 220.0f;
    shop.PrizeButtonPrefab = PrizeButtonTemplate(gem);
    shop.OwnedButtonPrefab = OwnedButtonTemplate();
    shop.SelectedButtonPrefab = SelectedButtonTemplate();

    engine::Button* video = GemsVideoButton(*balls, ui, "GemsButton", {0.0f, 1815.0f}, {680.0f, 120.0f},
                                            InterfaceText::FreeGemsForVideo, 46, play);
    // The component sits on the section, not on the button it controls, so switching the button
    // off leaves the component's own object active.
    balls->AddComponent<RewardedVideoOffer>()->offer = &video->gameObject();
}

// A dialog over the shop: a card on a dark backdrop with its title, and a close control that
// leads back to the shop.
GameObject* ShopDialog(GameObject& canvas, UiController& ui, const std::string& name, glm::vec2 size,
                       const std::string& titleName, InterfaceText title, const BallSprite& cross) {
    GameObject* panel = Stretch(canvas, name);
    // Unlike the decorative panels, the backdrop keeps its default raycastTarget, so taps beside
    // the card do not fall through to the shop.
    Panel(*panel, DialogBackdrop);
    GameObject* card = UiObject(*panel, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    Panel(*card, DialogCard, 56.0f);
    BindText(*Label(*card, titleName, {0.5f, 0.0f}, {0.0f, 160.0f}, {760.0f, 90.0f}, 62, White), title);
    engine::Ref<UiController> self(&ui);
    // Measured inwards from the card's upper right corner: a disc of 100 centred 66 from both
    // edges leaves 16 free.
    CloseButton(*card, {1.0f, 0.0f}, {-66.0f, 66.0f}, cross, 100.0f)->AddListener([self] {
        if (UiController* u = self.get()) u->ShowShop();
    });
    // Returns the card and not the full-screen panel, so callers place their content relative to
    // the card.
    return card;
}

void BuildBuyPanel(GameObject& canvas, UiController& ui, const std::vector<BallAsset>& catalogue,
                   const BallSpriteRef& gem, const BallSprite& cross) {
    GameObject* card =
        ShopDialog(canvas, ui, "BuyItemPanel", {860.0f, 1040.0f}, "BuyTitle", InterfaceText::UnlockThisBall, cross);

    GameObject* glow = UiObject(*card, "PictureGlow", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 450.0f},
                                {440.0f, 440.0f});
    Panel(*glow, {1.0f, 1.0f, 1.0f, 0.06f})->shape = engine::Image::Shape::Circle;
    GameObject* holder = UiObject(*card, "BuyPanelImageHolder", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f},
                                  {0.0f, 450.0f}, {380.0f, 380.0f});
    // Makes every ball's picture in advance, stacked in the same place and all hidden. The ball's
    // name is both the object's name and the ShopType's value, which tells the pictures apart.
    for (const BallAsset& ball : catalogue) {
        GameObject* picture = Stretch(*holder, std::string(ToString(ball.Name)));
        auto* image = picture->AddComponent<engine::Image>();
        // A ball without a shop sprite still gets its object, so the holder has one child per
        // catalogue entry.
        if (ball.ShopSprite) ShowSprite(*image, *ball.ShopSprite);
        image->preserveAspect = true;
        image->raycastTarget = false;
        picture->AddComponent<ShopType>()->Name = ball.Name;
        picture->SetActive(false);
    }
    ui.BuyPanelImageHolder = &holder->transform();

    Picture(*card, "PriceGem", {0.5f, 0.0f}, {-92.0f, 735.0f}, {70.0f, 70.0f}, *gem);
    // The gem ends at -92 + 35 = -57 and the text box starts at 97 - 130 = -33. Aligned left, a
    // price of any length begins 24 beside the gem.
    engine::Text* price = Label(*card, "BuyPanelPrizeText", {0.5f, 0.0f}, {97.0f, 735.0f}, {260.0f, 100.0f}, 76, White);
    price->alignment = engine::TextAlign::Left;
    ui.BuyPanelPrizeText = price;
    engine::Button* unlock = LabelButton(*card, "BuyPanelUnlockButton", {0.5f, 0.0f}, {0.0f, 900.0f}, {560.0f, 136.0f},
                                         BuyGreen, InterfaceText::Unlock, 54);
    unlock->defaultFocus = true;
    // The button is handed over without a listener, unlike the close control and the video offers.
    ui.BuyPanelUnlockButton = unlock;
}

void BuildNotEnoughGemsPanel(GameObject& canvas, UiController& ui, const BallSpriteRef& gem, const BallSprite& cross,
                             const BallSprite& play) {
    GameObject* card =
        ShopDialog(canvas, ui, "NotEnoughGems", {860.0f, 900.0f}, "NotEnoughTitle", InterfaceText::NotEnoughGems, cross);
    Picture(*card, "Gem", {0.5f, 0.0f}, {0.0f, 340.0f}, {230.0f, 230.0f}, *gem);
    engine::Text* offer = Label(*card, "Offer", {0.5f, 0.0f}, {0.0f, 560.0f}, {760.0f, 150.0f}, 48, Muted, false);
    BindText(*offer, InterfaceText::VideoForGems);
    engine::Button* video =
        GemsVideoButton(*card, ui, "WatchVideoButton", {0.0f, 760.0f}, {640.0f, 136.0f}, InterfaceText::WatchVideo, 52, play);
    video->defaultFocus = true;
    // Placed on the card for the same reason as in the ball section: the button can be switched
    // off without its component.
    card->AddComponent<RewardedVideoOffer>()->offer = &video->gameObject();
}

} // namespace

void BuildShopScreens(engine::GameObject& canvas, UiController& ui, Shop& shop, const std::vector<BallAsset>& catalogue) {
    // `gem` is passed on as a reference object because the price button's prefab keeps it; `cross`
    // and `play` are needed only while the panels are built.
    const BallSpriteRef gem = GemPicture();
    const BallSpriteRef cross = CrossPicture();
    const BallSpriteRef play = PlayPicture();
    // The dialogs come after the shop panel under the same canvas, so they are drawn over it.
    BuildShopPanel(canvas, ui, shop, gem, *cross, *play);
    BuildBuyPanel(canvas, ui, catalogue, gem, *cross);
    BuildNotEnoughGemsPanel(canvas, ui, gem, *cross, *play);
}

} // namespace velkar
