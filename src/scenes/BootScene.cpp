/*
 * Puts the boot scene together in code: a start-up object with its components, the purchase
 * manager, and a canvas holding the splash. RegisterBootScene only leaves a callback with the
 * engine, and the objects come into being when that callback runs BuildBootScene. The helpers
 * build the logos and the loader switched off and hand them to the SplashLoader on the splash,
 * which has them from then on, while the dots' images go to LoadingDots. Order matters here, both
 * for which component is added first and for what is painted over what.
 */
#include "scenes/BootScene.h"

#include "core/InitManager.h"
#include "core/SplashLoader.h"
#include "localisation/BrindleInternalCommunication.h"
#include "scenes/LoadingDots.h"
#include "scenes/MainScenePreparation.h"
#include "scenes/MainScene.h"
#include "scenes/UiBuild.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace velkar {
namespace {

using engine::GameObject;

constexpr glm::vec4 Backdrop{0.03f, 0.04f, 0.10f, 1.0f};
constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Gem{0.35f, 0.95f, 1.0f, 1.0f};

// The text pointers are to string literals, which last as long as the program, so the table can be
// constexpr and rows can be passed by reference freely.
struct LogoLook {
    const char* name;
    const char* wordmark;
    const char* tagline;
    engine::FontFamily font;
};

// The general logo, then the Japanese, Korean and Vietnamese ones, in the order the splash expects.
constexpr LogoLook Logos[] = {
    {"Logo", "VELKAR", "Roll on. Stay on the road.", engine::FontFamily::Regular},
    {"LogoJapanese", "ヴェルカー", "転がれ、道から落ちるな", engine::FontFamily::Extended},
    {"LogoKorean", "벨카르", "굴려라, 길에서 떨어지지 마", engine::FontFamily::Extended},
    {"LogoVietnamese", "VELKAR", "Lăn đi, đừng rơi khỏi đường", engine::FontFamily::Regular},
};

// The splash picture: a night sky over a road running up into the distance.
void PaintSplashPicture(engine::Image& image) {
    image.shape = engine::Image::Shape::Mesh;
    // Corners are fractions of the image's rectangle with y growing downwards. The road is 0.53 -
    // 0.47 = 0.06 of the width at its far end and 0.86 - 0.14 = 0.72 at the bottom edge, which
    // gives the look of distance.
    image.unitVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1},                   // sky, lighter at the horizon
                          {0.47f, 0.52f}, {0.53f, 0.52f}, {0.86f, 1}, {0.14f, 1}}; // the road
    // Three indices to a triangle: two for the sky (corners 0 to 3), then two for the road (4 to
    // 7), which comes last so that it lies over the sky.
    image.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const glm::vec4 top{0.05f, 0.07f, 0.18f, 1.0f}, bottom{0.16f, 0.10f, 0.32f, 1.0f};
    const glm::vec4 far{0.55f, 0.35f, 0.85f, 1.0f}, near{0.93f, 0.42f, 0.62f, 1.0f};
    // One colour for each corner, in the order of unitVertices; a corner added there needs its
    // colour here.
    image.vertexColors = {top, top, bottom, bottom, far, far, near, near};
    image.raycastTarget = false;
}

// The group is centred 260 units above the middle of the parent, and the ball and both labels are
// placed down from its top edge, so moving the group moves them together.
GameObject* MakeLogo(GameObject& parent, const LogoLook& look) {
    GameObject* logo = UiObject(parent, look.name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -260}, {1000, 700});
    GameObject* ball = UiObject(*logo, "Ball", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0, 130}, {220, 220});
    auto* disc = ball->AddComponent<engine::Image>();
    disc->shape = engine::Image::Shape::Circle;
    disc->color = Gem;
    disc->raycastTarget = false;
    // The highlight stays inside the ball: its centre is about 54 units from the ball's (38 up and
    // 38 left) and its radius is 35, so it reaches 89 of the ball's 110.
    GameObject* shine = UiObject(*ball, "Shine", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-38, -38}, {70, 70});
    auto* spot = shine->AddComponent<engine::Image>();
    spot->shape = engine::Image::Shape::Circle;
    spot->color = {1.0f, 1.0f, 1.0f, 0.7f};
    spot->raycastTarget = false;
    engine::Text* wordmark = Label(*logo, "Wordmark", {0.5f, 0.0f}, {0, 360}, {1000, 200}, 170, White);
    wordmark->text = look.wordmark;
    wordmark->font = look.font;
    engine::Text* tagline = Label(*logo, "Tagline", {0.5f, 0.0f}, {0, 500}, {1000, 80}, 54, {1, 1, 1, 0.8f}, false);
    tagline->text = look.tagline;
    tagline->font = look.font;
    // The logos all take the same place, so each starts switched off; otherwise they would be
    // painted over one another.
    logo->SetActive(false);
    return logo;
}

// The LoadingDots component sits on the splash and not on the loader made here, so the caller
// passes it in to be given the images, from left to right.
GameObject* MakeLoader(GameObject& parent, LoadingDots& dots) {
    GameObject* loader = UiObject(parent, "Loader", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -360}, {600, 200});
    // Dots and no words: the boot scene comes before the player's language is known.
    for (int i = 0; i < 3; ++i) {
        // i - 1 centres the row: the dots stand at -70, 0 and 70, and being 36 wide they leave
        // gaps of 34.
        GameObject* dot = UiObject(*loader, "Dot" + std::to_string(i), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f},
                                   {static_cast<float>(i - 1) * 70.0f, 100}, {36, 36});
        auto* image = dot->AddComponent<engine::Image>();
        image->shape = engine::Image::Shape::Circle;
        image->color = Gem;
        image->raycastTarget = false;
        dots.dots.emplace_back(image);
    }
    loader->SetActive(false);
    return loader;
}

} // namespace

void BuildBootScene(engine::Engine& engine, const std::string& language) {
    // Works on state kept by the class, not by an object, which would carry over from an earlier
    // boot; it must come before the new InitManager is added, or it could wipe what that one has
    // set.
    InitManager::ResetClassState();
    // Made first, so that the start-up's creation steps run before anything else of the scene wakes.
    GameObject* startup = engine.CreateObject("InitManager");
    startup->AddComponent<InitManager>();
    startup->AddComponent<BrindleInternalCommunication>()->locales = language;
    startup->AddComponent<MainScenePreparation>();
    // Here already, so that a purchase the store still owes is taken (and held) before the game is up.
    PlacePurchaseManager(engine);

    GameObject* canvasObject = engine.CreateObject("SplashCanvas");
    // The sizes and offsets of the splash are in these units. For a primary size of 540 x 960,
    // UiTree::RootPlacement gives a scale of 0.5, so the ball's 220 units become 110.
    canvasObject->AddComponent<engine::Canvas>()->referenceSize = {1080.0f, 1920.0f};
    {
        // Made before the splash, so it is the earlier sibling and lies behind it.
        auto* backdrop = Stretch(*canvasObject, "Backdrop")->AddComponent<engine::Image>();
        backdrop->color = Backdrop;
        backdrop->raycastTarget = false;
    }
    GameObject* splash = Stretch(*canvasObject, "Splash");
    PaintSplashPicture(*splash->AddComponent<engine::Image>());
    auto* loader = splash->AddComponent<SplashLoader>();
    // Each logo keeps the index of its row in Logos, so the Korean one is at 2; reordering the
    // table changes which logo an index means.
    for (const LogoLook& look : Logos) loader->logos.emplace_back(MakeLogo(*splash, look));
    auto* dots = splash->AddComponent<LoadingDots>();
    loader->loader = MakeLoader(*splash, *dots);
}

// The lambda holds its own copy of the language, since the scene may be built long after the
// caller's string is gone.
void RegisterBootScene(engine::Engine& engine, const std::string& language) {
    engine.RegisterScene(BootSceneIndex, "Boot", [language](engine::Engine& e) { BuildBootScene(e, language); });
}

} // namespace velkar
