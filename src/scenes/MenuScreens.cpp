/*
 * Builds the main scene's interface as a tree of objects under one canvas, from small helpers that
 * add an image, a text or a button to a new object. BuildMenuScreens runs once through the
 * builders, and their order sets what lies over what, since later siblings cover earlier ones.
 * Clicks travel from a button through a listener made by On to the UiController, and the builders
 * store in the controller some of the texts and panels it works with. Other objects are known only
 * by name, and MenuPilot also finds its controls that way, so a name is part of the contract.
 */
#include "scenes/MenuScreens.h"

#include "scenes/CountdownRing.h"
#include "scenes/InterfaceTexts.h"
#include "scenes/ShopScreens.h"
#include "scenes/SoundButtonLook.h"
#include "scenes/UiBuild.h"
#include "scenes/UiBurst.h"
#include "services/AdmobManager.h"
#include "services/OwnNativeAdPanel.h"
#include "ui/SecondChanceFill.h"
#include "ui/UiController.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <string>
#include <vector>

namespace velkar {
namespace {

using engine::GameObject;

// Anchors are fractions of the parent with y running down, so a positive offset from Top goes down
// the screen and an offset from Bottom must be negative to stay on it. On the 1920-high canvas the
// bottom row's -215 puts its centre at 1705.
constexpr glm::vec2 Top{0.5f, 0.0f};
constexpr glm::vec2 Bottom{0.5f, 1.0f};
constexpr glm::vec2 Centre{0.5f, 0.5f};

constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Dim{1.0f, 1.0f, 1.0f, 0.72f};
constexpr glm::vec4 Ink{0.07f, 0.08f, 0.14f, 1.0f};
constexpr glm::vec4 Gold{1.0f, 0.80f, 0.26f, 1.0f};
constexpr glm::vec4 Go{0.36f, 0.92f, 0.56f, 1.0f};
constexpr glm::vec4 Stop{1.0f, 0.45f, 0.42f, 1.0f};
constexpr glm::vec4 Plain{0.95f, 0.96f, 1.0f, 1.0f};
constexpr glm::vec4 GemBlue{0.35f, 0.95f, 1.0f, 1.0f};
// Opaque: nothing of the road or of the screen beneath may show through a card.
constexpr glm::vec4 CardColor{0.05f, 0.06f, 0.15f, 1.0f};
constexpr glm::vec4 Shade{0.0f, 0.0f, 0.03f, 0.62f};
constexpr glm::vec4 Backing{0.02f, 0.03f, 0.08f, 0.55f};

// Pointers are ignored unless asked for, so a decorative image laid over a control or over the
// steering halves does not swallow the press. Pass true only for something that is clicked or that
// must block what lies under it.
engine::Image* Fill(GameObject& o, glm::vec4 color, float corner = 0.0f, bool takesPointers = false) {
    auto* image = o.AddComponent<engine::Image>();
    image->color = color;
    image->cornerRadius = corner;
    image->raycastTarget = takesPointers;
    return image;
}

// A full-screen element; with `shade` it darkens and blocks what lies under it, as a modal does.
GameObject* Screen(GameObject& parent, const std::string& name, bool shade) {
    GameObject* o = Stretch(parent, name);
    if (shade) Fill(*o, Shade, 0.0f, true);
    return o;
}

// `y` is the card's centre measured from the parent's top, so a card at 760 that is 620 high runs
// from 450 to 1070. The card's image takes no pointers: a press beside its controls goes on to
// whatever is behind, which in a modal is the shade that stops it.
GameObject* Card(GameObject& parent, const std::string& name, float y, glm::vec2 size) {
    GameObject* o = UiObject(parent, name, Top, Top, Centre, {0.0f, y}, size);
    Fill(*o, CardColor, 48.0f);
    return o;
}

// For text that is the same in every language or is written at run time, such as a glyph or a
// score. The box is one and a half font sizes high, so the width is the only limit a caller has to
// choose.
engine::Text* Caption(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, float width,
                      float fontSize, glm::vec4 color, const std::string& text, bool bold = true) {
    engine::Text* t = Label(parent, name, anchor, at, {width, fontSize * 1.5f}, fontSize, color, bold);
    t->text = text;
    return t;
}

// For words from the catalogue: the text is bound and not copied in, so it can follow the
// language. Use this overload for anything a player reads as words.
engine::Text* Caption(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, float width,
                      float fontSize, glm::vec4 color, InterfaceText text, bool bold = true) {
    engine::Text* t = Label(parent, name, anchor, at, {width, fontSize * 1.5f}, fontSize, color, bold);
    BindText(*t, text);
    return t;
}

// A shape drawn in the unit square (y down), for small pictures.
engine::Image* Picture(GameObject& o, std::vector<glm::vec2> vertices, std::vector<uint32_t> indices, glm::vec4 color) {
    auto* image = Fill(o, color);
    image->shape = engine::Image::Shape::Mesh;
    image->unitVertices = std::move(vertices);
    image->indices = std::move(indices);
    image->preserveAspect = true;
    return image;
}

// Corners go top, right, bottom, left. Triangle 0-1-2 is the right half of the diamond and 0-2-3
// the left half, sharing the edge from top to bottom.
void GemPicture(GameObject& o, glm::vec4 color) {
    Picture(o, {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}}, {0, 1, 2, 0, 2, 3}, color);
}

// The shop's picture of `ball`, as a reward shows the ball it hands out.
GameObject* BallPicture(GameObject& parent, const std::string& name, float y, float side,
                        const std::vector<BallAsset>& catalogue, BallName ball) {
    GameObject* o = UiObject(parent, name, Centre, Centre, Centre, {0.0f, y}, {side, side});
    auto* image = Fill(*o, White);
    image->shape = engine::Image::Shape::Mesh;
    image->preserveAspect = true;
    for (const BallAsset& asset : catalogue) {
        // An asset without a shop sprite is passed over, so a ball missing from the catalogue, or
        // one with no sprite, leaves the image without vertices instead of failing. The loop does
        // not stop at a match: if two entries carried the same name, the later one's picture would
        // stay.
        if (asset.Name != ball || !asset.ShopSprite) continue;
        image->unitVertices = asset.ShopSprite->unitVertices;
        image->indices = asset.ShopSprite->indices;
        image->vertexColors = asset.ShopSprite->vertexColors;
    }
    return o;
}

// A clickable rounded box (or circle) with a centred caption; `onClick`, when given, runs on every click.
GameObject* Control(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, glm::vec2 size,
                    const std::string& text, float fontSize, glm::vec4 fill, glm::vec4 ink, std::function<void()> onClick,
                    bool round = false) {
    GameObject* o = UiObject(parent, name, anchor, anchor, Centre, at, size);
    // A corner of half the height gives the box fully rounded ends. This image is also what makes
    // the control clickable, hence the pointer flag; a button whose image ignored pointers would
    // get no presses.
    auto* image = Fill(*o, fill, round ? 0.0f : size.y * 0.5f, true);
    if (round) image->shape = engine::Image::Shape::Circle;
    auto* button = o->AddComponent<engine::Button>();
    // An empty function adds no listener, which lets a caller build a control now and leave the
    // binding to other code, as the native-ad panel does.
    if (onClick) button->AddListener(std::move(onClick));
    // The label of a box keeps clear of the rounded ends by a padding that depends on the height.
    // A round control gives its label the full width, as its captions are a single glyph or a
    // short word.
    const float labelWidth = round ? size.x : size.x - 2.0f * ButtonPadding(size.y);
    Caption(*o, "Label", Centre, {0.0f, 0.0f}, labelWidth, fontSize, ink, text);
    return o;
}

// The same with words for its caption, which follow the player's language.
GameObject* Control(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, glm::vec2 size,
                    InterfaceText text, float fontSize, glm::vec4 fill, glm::vec4 ink, std::function<void()> onClick,
                    bool round = false) {
    // The control is first built with an empty caption, then its label is bound to the catalogue.
    // The label is the only text under the new control at this point, so the search by type finds
    // the right one.
    GameObject* o = Control(parent, name, anchor, at, size, "", fontSize, fill, ink, std::move(onClick), round);
    BindText(*o->GetComponentInChildren<engine::Text>(true), text);
    return o;
}

// A control whose caption is a play mark before words: the mark keeps its place at the left end
// whatever the language makes of the words, which take the rest of the control.
GameObject* PlayControl(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, glm::vec2 size,
                        InterfaceText text, float fontSize, glm::vec4 fill, glm::vec4 ink,
                        std::function<void()> onClick) {
    GameObject* o = Control(parent, name, anchor, at, size, text, fontSize, fill, ink, std::move(onClick));
    const float mark = fontSize * 0.9f;
    // The row is worked out from the control's size, so the label that Control laid over the whole
    // width is narrowed and moved here to leave room for the mark. At font size 50 the mark gets a
    // box 45 wide and is drawn at size 40.
    const IconAndLabel row = LayIconAndLabel(size, mark, fontSize);
    // Looked up before the mark is added: the mark is a text too, and while the label is the only
    // one there is no question which of them is resized.
    auto* words = o->GetComponentInChildren<engine::Text>(true);
    auto* rect = words->gameObject().GetComponent<engine::RectTransform>();
    rect->sizeDelta.x = row.labelWidth;
    rect->anchoredPosition.x = row.labelX;
    Caption(*o, "Mark", Centre, {row.iconX, 0.0f}, mark, fontSize * 0.8f, ink, "\u25B6");
    return o;
}

// Marks the control the keyboard starts on where it is shown.
GameObject* FocusFirst(GameObject* control) {
    // The object must carry a Button, as everything made by Control does; the pointer is not
    // checked. Returning the control lets the call wrap a Control call in place.
    control->GetComponent<engine::Button>()->defaultFocus = true;
    return control;
}

// The handler `op` of the controller, as a click listener that outlives nothing it refers to.
std::function<void()> On(UiController& ui, void (UiController::*op)()) {
    // The listener holds a Ref and not a plain pointer, and looks it up at each click. If the
    // controller has been destroyed while the button still exists, the click does nothing.
    return [ref = engine::Ref<UiController>(&ui), op] {
        if (UiController* u = ref.get()) (u->*op)();
    };
}

// For handlers that need an argument, such as Restart(true) or Restart(false), which a bare member
// pointer cannot carry. A plain handler passed as a member pointer matches the overload above
// exactly, so the two do not clash.
std::function<void()> On(UiController& ui, std::function<void(UiController&)> call) {
    return [ref = engine::Ref<UiController>(&ui), call = std::move(call)] {
        if (UiController* u = ref.get()) call(*u);
    };
}

// The offer of a rewarded video of that type.
std::function<void()> OfferVideo(UiController& ui, AdmobManager::RewardAdType type) {
    return On(ui, [type](UiController& u) { u.ShowRewardedVideo(static_cast<int>(type)); });
}

engine::PrefabRef Burst(std::string name, int count, float size, std::vector<glm::vec4> colors) {
    // The settings are captured by value because the builder belongs to the prefab and can run
    // long after this call has returned and its parameters are gone.
    return engine::MakePrefab(name, [count, size, colors](GameObject& o) {
        o.AddComponent<engine::RectTransform>()->sizeDelta = {0.0f, 0.0f};
        auto* burst = o.AddComponent<UiBurst>();
        burst->count = count;
        burst->size = size;
        burst->colors = colors;
    });
}

// Score, best score and gem balance along the top, under the level bar.
void BuildHud(GameObject& canvas) {
    // The backing is the label's own, drawn under its text, so that the two show and hide together.
    GameObject* score = UiObject(canvas, "ScoreText", Top, Top, Centre, {0.0f, 300.0f}, {400.0f, 150.0f});
    Fill(*score, Backing, 75.0f);
    auto* scoreValue = score->AddComponent<engine::Text>();
    scoreValue->fontSize = 110.0f;
    scoreValue->bold = true;
    scoreValue->color = White;
    scoreValue->text = "0";

    // The number is the element's own label, so that it is the one the controller writes.
    GameObject* best = UiObject(canvas, "IngameHighscoreText", Top, Top, {0.0f, 0.5f}, {10.0f, 415.0f}, {300.0f, 60.0f});
    auto* bestValue = best->AddComponent<engine::Text>();
    bestValue->fontSize = 44.0f;
    bestValue->bold = true;
    bestValue->color = White;
    bestValue->alignment = engine::TextAlign::Left;
    bestValue->text = "0";
    // A child of the number, so it moves, shows and hides with it.
    GameObject* bestCaption = UiObject(*best, "IngameHighscoreCaption", {0.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {-12.0f, 0.0f},
                                       {200.0f, 60.0f});
    auto* caption = bestCaption->AddComponent<engine::Text>();
    caption->fontSize = 40.0f;
    caption->color = Dim;
    caption->alignment = engine::TextAlign::Right;
    BindText(*caption, InterfaceText::Best);

    // Wide enough for a six-digit balance, and clear of the score beside it.
    constexpr glm::vec2 gemsSize{310.0f, 96.0f};
    constexpr float gemsFont = 44.0f;
    GameObject* gems = UiObject(canvas, "GemsCountText", {1.0f, 0.0f}, {1.0f, 0.0f}, Centre, {-175.0f, 300.0f}, gemsSize);
    Fill(*gems, Backing, 48.0f);
    // The same split as a play control uses: the icon gets a 56-unit slot and the value the rest
    // of the box. The value is left-aligned so that it stays next to the gem however many digits
    // it has.
    const IconAndLabel row = LayIconAndLabel(gemsSize, 56.0f, gemsFont);
    GameObject* icon = UiObject(*gems, "GemIcon", Centre, Centre, Centre, {row.iconX, 0.0f}, {56.0f, 70.0f});
    GemPicture(*icon, GemBlue);
    engine::Text* value =
        Label(*gems, "GemsCountValue", Centre, {row.labelX, 0.0f}, {row.labelWidth, 70.0f}, gemsFont, White);
    value->alignment = engine::TextAlign::Left;
    value->text = "0";
}

void BuildStart(GameObject& canvas, UiController& ui) {
    GameObject* panel = Screen(canvas, "StartingPanel", false);
    Caption(*panel, "Title", Top, {0.0f, 660.0f}, 1000.0f, 150.0f, White, "VELKAR");
    GameObject* hint = UiObject(*panel, "Hint", Top, Top, Centre, {0.0f, 800.0f}, {700.0f, 84.0f});
    Fill(*hint, Backing, 42.0f);
    BindText(*Label(*hint, "HintText", Centre, {0.0f, 0.0f}, {660.0f, 80.0f}, 44.0f, {1.0f, 1.0f, 1.0f, 0.9f}, false),
             InterfaceText::HoldToSteer);
    Control(*panel, "ExitButton", {0.0f, 0.0f}, {110.0f, 300.0f}, {110.0f, 110.0f}, "\u2715", 56.0f, Backing, White,
            On(ui, &UiController::ShowExitDialog), true);

    // This button and the bottom row are children of the canvas, not of StartingPanel, so
    // switching that panel off does not hide them. Each has to be shown and hidden by itself.
    FocusFirst(Control(canvas, "StartButton", Top, {0.0f, 1130.0f}, {340.0f, 340.0f}, InterfaceText::Play, 84.0f, Go, Ink,
                       On(ui, &UiController::StartGame), true));

    // On its own backing, so that the captions read over a bright road.
    GameObject* row = UiObject(canvas, "BottomButtons", Bottom, Bottom, Centre, {0.0f, -215.0f}, {1040.0f, 290.0f});
    Fill(*row, Backing, 60.0f);
    struct Item {
        const char* name;
        const char* glyph;
        InterfaceText caption;
        void (UiController::*op)();
    };
    const Item items[] = {{"SoundButton", "\u266A", InterfaceText::SoundOn, &UiController::ToggleSound},
                          {"LeaderboardButton", "\u2605", InterfaceText::Leaderboard, &UiController::ShowLeaderboard},
                          {"ShopButton", "\u25C6", InterfaceText::Shop, &UiController::ShowShop},
                          {"MoreGamesButton", "\u25B6", InterfaceText::MoreGames, &UiController::MoreGames}};
    // Four items 240 apart and centred on the row stand at -360, -120, 120 and 360. Captions are
    // 236 wide, so neighbours keep 4 units between them; a fifth item or a wider caption needs new
    // spacing.
    float x = -360.0f;
    for (const Item& item : items) {
        GameObject* button = Control(*row, item.name, Centre, {x, -25.0f}, {170.0f, 170.0f}, item.glyph, 84.0f, Plain,
                                     Ink, On(ui, item.op), true);
        engine::Text* caption = Caption(*row, std::string(item.name) + "Caption", Centre, {x, 100.0f}, 236.0f, 30.0f,
                                        White, item.caption);
        // Compared as a string_view because `==` on two C strings would compare addresses. This
        // one button changes its look with the sound setting, so the component gets the caption,
        // both wordings and the glyph.
        if (std::string_view(item.name) == "SoundButton") {
            auto* look = button->AddComponent<SoundButtonLook>();
            look->caption = caption;
            look->onText = CatalogueText(InterfaceText::SoundOn);
            look->offText = CatalogueText(InterfaceText::SoundOff);
            // The search starts at the button, so it finds the glyph's label; the caption is a
            // child of the row and is handed over separately above.
            look->glyph = button->GetComponentInChildren<engine::Text>(true);
        }
        x += 240.0f;
    }
}

void BuildTutorial(GameObject& canvas, UiController& ui) {
    GameObject* panel = Screen(canvas, "TutorialPanel", false);
    // The backing sits on the text's own object, so that it goes when the text is hidden.
    GameObject* text = UiObject(*panel, "TutorialDescriptionText", Top, Top, Centre, {0.0f, 640.0f}, {900.0f, 200.0f});
    Fill(*text, Backing, 48.0f);
    auto* description = text->AddComponent<engine::Text>();
    description->fontSize = 60.0f;
    description->bold = true;
    description->color = White;
    BindText(*description, InterfaceText::TutorialTapToTurn);
    ui.TutorialDescriptionText = description;
    ui.TutorialTurnText = CatalogueText(InterfaceText::TutorialTapToTurn);
    ui.TutorialGoodText = CatalogueText(InterfaceText::TutorialGood);
    // The two halves of the screen, marked; the steering halves under them take the presses.
    GameObject* buttons = Stretch(*panel, "TutorialButtons");
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -270.0f : 270.0f;
        GameObject* ring = UiObject(*buttons, side == 0 ? "LeftHint" : "RightHint", Top, Top, Centre, {x, 1320.0f},
                                    {260.0f, 260.0f});
        // Neither the ring nor the panel around it takes pointers. If one did, the tap the hint
        // asks for would stop there and never reach the steering half beneath. The rings stand 270
        // either side of the middle, the centre of each half of a 1080-wide screen.
        auto* image = Fill(*ring, {1.0f, 1.0f, 1.0f, 0.16f});
        image->shape = engine::Image::Shape::Circle;
        Caption(*ring, "Arrow", Centre, {0.0f, -20.0f}, 260.0f, 110.0f, White, side == 0 ? "\u25C0" : "\u25B6");
        Caption(*ring, "Tap", Centre, {0.0f, 80.0f}, 260.0f, 40.0f, White, InterfaceText::Tap);
    }
    ui.TutorialButtons = buttons;
    // The end of the tutorial offers its interstitial, then prepares the first real run.
    GameObject* end = FocusFirst(Control(*panel, "TutorialRestartButton", Top, {0.0f, 1130.0f}, {560.0f, 160.0f},
                                         InterfaceText::Play, 72.0f, Go, Ink, On(ui, &UiController::TutorialEndAds)));
    // A second listener on the same button, beside the TutorialEndAds one given to Control, so one
    // click does both. Replacing the first listener instead of adding to it would lose one of the
    // two steps.
    end->GetComponent<engine::Button>()->AddListener(On(ui, [](UiController& u) { u.Restart(true); }));
    ui.TutorialRestartButton = end;
}

void BuildGameOver(GameObject& canvas, UiController& ui) {
    // Two alternative result panels with cards of the same size and place: this one shows the
    // score and the best score, the next a new best. The controller gets the number texts of both.
    GameObject* plain = Screen(canvas, "GameOverPanel", false);
    GameObject* card = Card(*plain, "Card", 760.0f, {860.0f, 620.0f});
    Caption(*card, "Title", Centre, {0.0f, -220.0f}, 820.0f, 92.0f, White, InterfaceText::GameOver);
    Caption(*card, "ScoreCaption", Centre, {0.0f, -105.0f}, 820.0f, 40.0f, Dim, InterfaceText::Score);
    ui.GameOverScoreText = Caption(*card, "GameOverScoreText", Centre, {0.0f, -15.0f}, 820.0f, 120.0f, White, "0");
    Caption(*card, "BestCaption", Centre, {0.0f, 115.0f}, 820.0f, 40.0f, Dim, InterfaceText::Best);
    ui.HighscoreText = Caption(*card, "HighscoreText", Centre, {0.0f, 195.0f}, 820.0f, 72.0f, Gold, "0");

    GameObject* best = Screen(canvas, "GameOverPanelHighscore", false);
    GameObject* bestCard = Card(*best, "Card", 760.0f, {860.0f, 620.0f});
    Caption(*bestCard, "Title", Centre, {0.0f, -200.0f}, 820.0f, 96.0f, Gold, InterfaceText::NewHighScore);
    ui.NewHighscoreText = Caption(*bestCard, "NewHighscoreText", Centre, {0.0f, 10.0f}, 820.0f, 160.0f, White, "0");
    Caption(*bestCard, "Praise", Centre, {0.0f, 200.0f}, 820.0f, 44.0f, Dim, InterfaceText::BestRunSoFar, false);

    // Parented to the canvas and not to either result panel, so one button serves both. The cards
    // end at 1070 and the button begins at 1195.
    FocusFirst(Control(canvas, "RestartButton", Top, {0.0f, 1270.0f}, {560.0f, 150.0f}, InterfaceText::Restart, 64.0f, Go,
                       Ink, On(ui, [](UiController& u) { u.Restart(false); })));

    // The offer covers 1100 to 1500, which includes the whole restart button at 1195 to 1345.
    // Being created later, it lies on top where both are active.
    GameObject* offer = UiObject(canvas, "StartFromLastPointPopup", Top, Top, Centre, {0.0f, 1300.0f}, {820.0f, 400.0f});
    Fill(*offer, CardColor, 48.0f);
    Caption(*offer, "Title", Centre, {0.0f, -140.0f}, 800.0f, 52.0f, White, InterfaceText::ContinueQuestion);
    GameObject* track = UiObject(*offer, "CountdownTrack", Centre, Centre, Centre, {-220.0f, 50.0f}, {210.0f, 210.0f});
    auto* trackRing = Fill(*track, {1.0f, 1.0f, 1.0f, 0.14f});
    trackRing->shape = engine::Image::Shape::Circle;
    trackRing->hollow = 0.76f;
    GameObject* ringObject = UiObject(*offer, "Countdown", Centre, Centre, Centre, {-220.0f, 50.0f}, {210.0f, 210.0f});
    auto* ring = Fill(*ringObject, Gold);
    // Size, place and hollow match the track's, so the gold ring lies exactly over the faint one.
    // Only this ring is filled radially; the track stays whole and shows through where the gold
    // has gone.
    ring->shape = engine::Image::Shape::Circle;
    ring->hollow = 0.76f;
    ring->radialFill = true;
    engine::Text* seconds = Caption(*ringObject, "Seconds", Centre, {0.0f, 0.0f}, 200.0f, 84.0f, White, "");
    // SecondChanceFill and CountdownRing sit on the offer itself, so they are active only while it
    // is. They share the same ring image, and CountdownRing also gets the fill component, so the
    // fill must be made first.
    auto* fill = offer->AddComponent<SecondChanceFill>();
    fill->fillImage = ring;
    fill->roundEdge = ringObject->GetComponent<engine::RectTransform>();
    fill->secondsText = seconds;
    auto* countdown = offer->AddComponent<CountdownRing>();
    countdown->fill = fill;
    countdown->ring = ring;
    FocusFirst(PlayControl(*offer, "ContinueButton", Centre, {150.0f, 50.0f}, {460.0f, 140.0f}, InterfaceText::Continue,
                           50.0f, Go, Ink, OfferVideo(ui, AdmobManager::RewardAdType::ContinueGame)));
}

void BuildLevelPassed(GameObject& canvas, UiController& ui, const std::vector<BallAsset>& catalogue) {
    GameObject* panel = Screen(canvas, "LevelPassedPanel", false);
    GameObject* card = Card(*panel, "Card", 760.0f, {860.0f, 600.0f});
    Caption(*card, "LevelCaption", Centre, {0.0f, -220.0f}, 820.0f, 48.0f, Dim, InterfaceText::Level);
    ui.FinishedLevelText = Caption(*card, "FinishedLevelText", Centre, {0.0f, -115.0f}, 820.0f, 140.0f, Gold, "1");
    Caption(*card, "Completed", Centre, {0.0f, 15.0f}, 820.0f, 64.0f, White, InterfaceText::Completed);
    GameObject* icon = UiObject(*card, "GemIcon", Centre, Centre, Centre, {-250.0f, 160.0f}, {50.0f, 64.0f});
    GemPicture(*icon, GemBlue);
    // The gem spans -275 to -225 and this box -220 to 280, so the two stand side by side without
    // touching. The wording is stored apart in LevelGemsWords, because the line is put together at
    // run time.
    engine::Text* gems = Label(*card, "LevelGemsText", Centre, {30.0f, 160.0f}, {500.0f, 80.0f}, 52.0f, White);
    ui.LevelGemsText = gems;
    ui.LevelGemsWords = CatalogueText(InterfaceText::GemsCollected);
    ui.ProgressNotSavedText = CatalogueText(InterfaceText::ProgressNotSaved);
    ui.DoubleLevelGemsButton = PlayControl(*panel, "DoubleLevelGemsButton", Top, {0.0f, 1150.0f}, {560.0f, 130.0f},
                                       InterfaceText::DoubleGems, 50.0f, Gold, Ink,
                                       OfferVideo(ui, AdmobManager::RewardAdType::DoubleLevelGems));
    FocusFirst(Control(*panel, "NextLevelButton", Top, {0.0f, 1320.0f}, {560.0f, 150.0f}, InterfaceText::NextLevel, 64.0f,
                       Go, Ink, On(ui, [](UiController& u) { u.Restart(false); })));

    // Over the level panel; only its OK control closes it. Its card covers the level's card and
    // both of its buttons, so that none of them seems to be offered beside the new ball.
    GameObject* reward = Screen(*panel, "LevelsPassedRewardPanel", true);
    // The card runs from 390 to 1430. The level's card lies at 460 to 1060 and its buttons at 1085
    // to 1215 and 1245 to 1395, so changing any of them means checking these numbers again.
    GameObject* rewardCard = Card(*reward, "Card", 910.0f, {880.0f, 1040.0f});
    Caption(*rewardCard, "Title", Centre, {0.0f, -380.0f}, 820.0f, 90.0f, Gold, InterfaceText::NewBall);
    BallPicture(*rewardCard, "Ball", -70.0f, 400.0f, catalogue, BallName::Cat);
    Caption(*rewardCard, "Text", Centre, {0.0f, 205.0f}, 820.0f, 44.0f, White, InterfaceText::CatBallIsYours, false);
    FocusFirst(Control(*rewardCard, "RewardOkButton", Centre, {0.0f, 360.0f}, {400.0f, 130.0f}, InterfaceText::Ok, 64.0f,
                       Go, Ink, On(ui, &UiController::RewardForLevelsOkButton)));
    // Starts hidden, as it belongs to some passed levels and not to every one. It is also a child
    // of the level panel, so it can be seen only while that panel is active.
    reward->SetActive(false);
    ui.LevelsPassedRewardPanel = reward;
}

void BuildPrompts(GameObject& canvas, UiController& ui, const std::vector<BallAsset>& catalogue) {
    GameObject* exit = Screen(canvas, "ExitPanel", true);
    GameObject* exitCard = Card(*exit, "Card", 900.0f, {840.0f, 480.0f});
    Caption(*exitCard, "Title", Centre, {0.0f, -100.0f}, 800.0f, 64.0f, White, InterfaceText::QuitQuestion);
    // Staying is the answer a stray Enter gives.
    FocusFirst(Control(*exitCard, "CancelQuitButton", Centre, {-200.0f, 100.0f}, {380.0f, 130.0f}, InterfaceText::Cancel,
                       50.0f, Plain, Ink, On(ui, &UiController::CancelQuit)));
    Control(*exitCard, "QuitButton", Centre, {200.0f, 100.0f}, {380.0f, 130.0f}, InterfaceText::Quit, 50.0f, Stop, Ink,
            On(ui, &UiController::Quit));

    GameObject* rate = Screen(canvas, "RateUsPanel", true);
    // Over the start screen: the card covers its title and its play button.
    GameObject* rateCard = Card(*rate, "Card", 925.0f, {860.0f, 790.0f});
    Caption(*rateCard, "Title", Centre, {0.0f, -260.0f}, 820.0f, 64.0f, White, InterfaceText::RateQuestion);
    Caption(*rateCard, "Stars", Centre, {0.0f, -110.0f}, 820.0f, 90.0f, Gold, "\u2605\u2605\u2605\u2605\u2605");
    Control(*rateCard, "RateYesButton", Centre, {-195.0f, 60.0f}, {340.0f, 130.0f}, InterfaceText::Yes, 56.0f, Go, Ink,
            On(ui, &UiController::RateUsYes));
    Control(*rateCard, "RateNoButton", Centre, {195.0f, 60.0f}, {340.0f, 130.0f}, InterfaceText::No, 56.0f, Plain, Ink,
            On(ui, &UiController::RateUsNo));
    // The keyboard starts on the answer that settles nothing, so a stray Enter neither rates nor
    // refuses.
    FocusFirst(Control(*rateCard, "RateLaterButton", Centre, {0.0f, 250.0f}, {420.0f, 110.0f}, InterfaceText::RateLater,
                       48.0f, {1.0f, 1.0f, 1.0f, 0.16f}, White, On(ui, &UiController::RateUsLater)));

    GameObject* notice = Screen(canvas, "NotificationReward", true);
    GameObject* noticeCard = Card(*notice, "Card", 900.0f, {800.0f, 760.0f});
    Caption(*noticeCard, "Title", Centre, {0.0f, -270.0f}, 760.0f, 84.0f, Gold, InterfaceText::YourReward);
    // The gem and its amount are grouped under one object, so that the controller can switch them
    // together when the ball is shown in their place.
    GameObject* gemsPicture = UiObject(*noticeCard, "NotificationRewardGemsImage", Centre, Centre, Centre,
                                       {0.0f, -30.0f}, {600.0f, 260.0f});
    GameObject* gem = UiObject(*gemsPicture, "Gem", Centre, Centre, Centre, {-170.0f, 0.0f}, {160.0f, 200.0f});
    GemPicture(*gem, GemBlue);
    Caption(*gemsPicture, "Amount", Centre, {80.0f, 0.0f}, 300.0f, 120.0f, White, "+50");
    ui.NotificationRewardGemsImage = gemsPicture;
    // Shown in the gems' place when a reminder hands out a ball.
    GameObject* ball = BallPicture(*noticeCard, "NotificationRewardBugImage", -30.0f, 300.0f, catalogue, BallName::Cat);
    ball->SetActive(false);
    ui.NotificationRewardBugImage = ball;
    FocusFirst(Control(*noticeCard, "NotificationOkButton", Centre, {0.0f, 250.0f}, {400.0f, 130.0f}, InterfaceText::Ok,
                       64.0f, Go, Ink, On(ui, &UiController::BackToStart)));
}

// The native-ad panel's parts; the controller binds its continue control to close it.
void BuildNativeAd(GameObject& canvas) {
    // The panel component goes on the screen object and receives the title, the description and
    // the button as they are made. The two texts start empty, and the button has no listener from
    // here.
    GameObject* ad = Screen(canvas, "NativeAd", true);
    auto* panel = ad->AddComponent<OwnNativeAdPanel>();
    GameObject* card = Card(*ad, "Card", 900.0f, {860.0f, 900.0f});
    Caption(*card, "AdChoices", Centre, {0.0f, -360.0f}, 820.0f, 40.0f, Dim, InterfaceText::Sponsored);
    panel->titleText = Caption(*card, "Title", Centre, {0.0f, -250.0f}, 820.0f, 60.0f, White, "");
    panel->descriptionText = Caption(*card, "Description", Centre, {0.0f, -150.0f}, 820.0f, 40.0f, Dim, "", false);
    panel->continueButton =
        FocusFirst(Control(*card, "continueButton", Centre, {0.0f, 330.0f}, {440.0f, 130.0f}, InterfaceText::Continue, 56.0f,
                           Plain, Ink, {}))
            ->GetComponent<engine::Button>();
    ad->SetActive(false);
}

} // namespace

void BuildMenuScreens(GameObject& canvas, UiController& ui, Shop& shop, const std::vector<BallAsset>& catalogue) {
    // Both fields point to the same transform, as this scene has a single canvas.
    ui.MainCanvas = &canvas.transform();
    ui.NoInternetText = CatalogueText(InterfaceText::NoInternet);
    ui.CanvasTransform = &canvas.transform();
    ui.Confetti = Burst("Confetti", 36, 22.0f, {Gold, Go, GemBlue, Stop, White});
    ui.HighscoreParticles = Burst("HighscoreParticles", 28, 18.0f, {Gold, White});
    // The shop lies under the gem label that it shows; its own dialogs show no label.
    BuildShopScreens(canvas, ui, shop, catalogue);
    // From here on each call adds over the previous ones: the start screen must come before the
    // prompts, whose shades have to cover it, and the native ad comes last so that it lies over
    // everything built here.
    BuildHud(canvas);
    BuildTutorial(canvas, ui);
    BuildStart(canvas, ui);
    BuildGameOver(canvas, ui);
    BuildLevelPassed(canvas, ui, catalogue);
    BuildPrompts(canvas, ui, catalogue);
    BuildNativeAd(canvas);
}

} // namespace velkar
