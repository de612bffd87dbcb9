#include "scenes/MainScene.h"

#include "core/MainManager.h"
#include "localisation/LocalisedTextsController.h"
#include "localisation/LocalizeMe.h"
#include "scenes/AutopilotDriver.h"
#include "scenes/BallTemplates.h"
#include "scenes/CameraDepth.h"
#include "scenes/InterfaceTexts.h"
#include "scenes/LanguageOnStart.h"
#include "scenes/MenuPilot.h"
#include "scenes/MenuScreens.h"
#include "scenes/SoundEffects.h"
#include "scenes/SpriteArt.h"
#include "scenes/SteeringInput.h"
#include "scenes/ThemeShade.h"
#include "scenes/Themes.h"
#include "scenes/TrackModuleData.h"
#include "scenes/TrackTemplates.h"
#include "scenes/UiBuild.h"
#include "services/AdmobManager.h"
#include "services/FlurryManager.h"
#include "services/NativeAdsManager.h"
#include "services/NativeFullsreenlAdController.h"
#include "services/SoomlaManager.h"
#include "services/TenjinManager.h"
#include "shop/MyIAPManager.h"
#include "shop/Shop.h"
#include "shop/ShopAssets.h"
#include "track/Background.h"
#include "track/CameraFollow.h"
#include "track/Levels.h"
#include "track/TrackDestoyer.h"
#include "track/TrackGenerator.h"
#include "ui/AudioManager.h"
#include "ui/UiController.h"

#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PauseCard.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <random>
#include <vector>

namespace velkar {
namespace {

using engine::GameObject;

constexpr glm::vec4 HudBacking{0.02f, 0.03f, 0.08f, 0.55f};
constexpr glm::vec4 LoaderColor{0.03f, 0.04f, 0.10f, 1.0f};

engine::MaterialRef MakeMaterial(std::string name, glm::vec4 color) {
    auto m = std::make_shared<engine::Material>();
    m->name = std::move(name);
    m->color = color;
    return m;
}

// The position of `at` within a square of side `extent` from the origin along a Z-shaped curve
// through a 1024 x 1024 grid: points near each other mostly get numbers near each other.
uint32_t MortonOrder(glm::vec2 at, float extent) {
    auto cell = [extent](float v) { return static_cast<uint32_t>(std::clamp(v / extent * 1024.0f, 0.0f, 1023.0f)); };
    const uint32_t x = cell(at.x), y = cell(at.y);
    uint32_t code = 0;
    for (uint32_t bit = 0; bit < 10; ++bit) code |= ((x >> bit) & 1u) << (2 * bit) | ((y >> bit) & 1u) << (2 * bit + 1);
    return code;
}

// The tiles of one background layer: a square of cells, each with scattered stars.
GameObject* BackgroundLayer(engine::Engine& engine, int slot, int cells, const engine::MaterialRef& stars) {
    GameObject* layer = engine.CreateObject("BackgroundLayer" + std::to_string(slot));
    layer->transform().localPosition = {0.0f, 0.0f, Background::GridSpaceBeetwen * static_cast<float>(slot)};
    std::mt19937 random(1234u + static_cast<uint32_t>(slot));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float tile = Background::BackgroundImageSize;
    // Farther layers are seen smaller, so their stars are drawn larger and fewer per area.
    const float starSize = 0.09f * (1.0f + static_cast<float>(slot));
    const int perTile = 70 - 12 * slot;
    struct Spot {
        glm::vec2 at;
        float size;
        bool sparkle;
        uint32_t order;
    };
    std::vector<Spot> spots;
    for (int cx = 0; cx < cells; ++cx) {
        for (int cy = 0; cy < cells; ++cy) {
            const glm::vec2 origin{(static_cast<float>(cx) - (cells - 1) / 2.0f) * tile,
                                   (static_cast<float>(cy) - (cells - 1) / 2.0f) * tile};
            for (int i = 0; i < perTile; ++i) {
                const float s = starSize * (0.5f + unit(random));
                // One draw a statement: compilers evaluate a call's arguments in different orders.
                const float y = unit(random) - 0.5f;
                const float x = unit(random) - 0.5f;
                const glm::vec2 at = origin + glm::vec2(x * tile, y * tile);
                spots.push_back({at, s, i % 5 == 0, 0u});
            }
        }
    }
    // Neighbours on the sky become neighbours in the mesh, so the painter can leave out whole runs
    // of off-screen triangles by their bounds.
    const float half = tile * static_cast<float>(cells) * 0.5f;
    for (Spot& spot : spots) spot.order = MortonOrder(spot.at + half, 2.0f * half);
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.order < b.order; });
    // Each star is a copy of one of two small shapes, so the painter can lay them as stamps.
    const engine::PieceShapeRef sparkle = engine::Shapes::Piece(engine::Shapes::Star(4, 0.35f, 1.4f), 4);
    const engine::PieceShapeRef disc = engine::Shapes::Piece(engine::Shapes::Circle(0.5f, 6), 6);
    engine::Mesh sky;
    for (const Spot& spot : spots) engine::Shapes::AppendPiece(sky, spot.sparkle ? sparkle : disc, spot.at, spot.size);
    auto* r = layer->AddComponent<engine::SpriteRenderer>();
    r->mesh = engine::Shapes::Share(std::move(sky));
    r->material = stars;
    r->color = {1.0f, 1.0f, 1.0f, 0.9f - 0.2f * static_cast<float>(slot - 1)};
    return layer;
}

GameObject* SteeringButton(GameObject& canvas, const std::string& name, bool left) {
    GameObject* button = UiObject(canvas, name, {left ? 0.0f : 0.5f, 0.0f}, {left ? 0.5f : 1.0f, 1.0f}, {0.5f, 0.5f},
                                  {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* area = button->AddComponent<engine::Image>();
    area->color = {1.0f, 1.0f, 1.0f, 0.0f};
    button->AddComponent<engine::EventTrigger>();
    // A faint arrow near the bottom corner tells which half steers which way.
    GameObject* arrow = UiObject(*button, "Arrow", {left ? 0.0f : 1.0f, 1.0f}, {left ? 0.0f : 1.0f, 1.0f},
                                 {0.5f, 0.5f}, {left ? 150.0f : -150.0f, -170.0f}, {110.0f, 110.0f});
    auto* image = arrow->AddComponent<engine::Image>();
    image->shape = engine::Image::Shape::Mesh;
    image->unitVertices = left ? std::vector<glm::vec2>{{0.1f, 0.5f}, {0.85f, 0.1f}, {0.85f, 0.9f}}
                               : std::vector<glm::vec2>{{0.9f, 0.5f}, {0.15f, 0.1f}, {0.15f, 0.9f}};
    image->indices = {0, 1, 2};
    image->color = {1.0f, 1.0f, 1.0f, 0.22f};
    image->raycastTarget = false;
    return button;
}

} // namespace

void BuildMainScene(engine::Engine& engine, const MainSceneOptions& options) {
    MainManager::ResetClassState();
    ResetInterfaceCatalogue();
    const std::shared_ptr<ScriptableTextContainer>& texts = InterfaceCatalogue();
    // Set before any label is made, so that each one registers with its text when it is enabled.
    LocalizeMe::localizationEnabled = !options.language.empty();
    UiController::ResetClassState();
    const Themes themes = MakeThemes();
    TrackMaterials materials;
    materials.track = MakeMaterial("Track", themes.track[0]);
    materials.edge = MakeMaterial("Edge", {1.0f, 1.0f, 1.0f, 0.9f});
    materials.gem = MakeMaterial("Gem", {0.35f, 0.95f, 1.0f, 1.0f});
    materials.shield = MakeMaterial("Shield", {1.0f, 0.82f, 0.25f, 1.0f});
    materials.gate = MakeMaterial("Gate", {1.0f, 1.0f, 1.0f, 1.0f});
    materials.gateHint = MakeMaterial("GateHint", {1.0f, 1.0f, 1.0f, 0.5f});
    materials.marker = MakeMaterial("Marker", {1.0f, 1.0f, 1.0f, 0.95f});
    const engine::MaterialRef starsMaterial = MakeMaterial("Stars", themes.stars[0]);

    // Camera: the holder follows the ball; the camera sits ahead of it so the road ahead shows.
    GameObject* holder = engine.CreateObject("CameraHolder");
    auto* follow = holder->AddComponent<CameraFollow>();
    follow->Speed = 5.0f;
    follow->RotationSpeed = 3.0f;
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform().SetParent(&holder->transform(), false);
    cameraObject->transform().localPosition = {0.0f, 2.4f, 0.0f};
    cameraObject->AddComponent<CameraDepth>()->depth = -10.0f;
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->verticalFovDegrees = 58.0f;

    std::array<GameObject*, 3> layers{BackgroundLayer(engine, 1, Background::GridSizes[0], starsMaterial),
                                      BackgroundLayer(engine, 2, Background::GridSizes[1], starsMaterial),
                                      BackgroundLayer(engine, 3, Background::GridSizes[2], starsMaterial)};

    // The screen: level bar and score at the top, the two steering halves, the loader on top.
    GameObject* canvasObject = engine.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->referenceSize = {1080.0f, 1920.0f};
    GameObject* gradient = UiObject(*canvasObject, "Gradient", {0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 0}, {0, 520});
    {
        auto* image = gradient->AddComponent<engine::Image>();
        image->shape = engine::Image::Shape::Mesh;
        image->unitVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        image->indices = {0, 1, 2, 0, 2, 3};
        image->vertexColors = {{0, 0, 0, 0.55f}, {0, 0, 0, 0.55f}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        image->raycastTarget = false;
    }
    // The steering halves take presses only while a run or the tutorial shows them.
    GameObject* gamePanel = Stretch(*canvasObject, "GamePanel");
    GameObject* leftButton = SteeringButton(*gamePanel, "LeftButton", true);
    GameObject* rightButton = SteeringButton(*gamePanel, "RightButton", false);

    const glm::vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
    GameObject* progress = Stretch(*canvasObject, "ProgressBarBackground");
    {
        // Tall enough to hold the percentage under the bar.
        GameObject* backing = UiObject(*progress, "Backing", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0, 135},
                                       {820, 150});
        auto* image = backing->AddComponent<engine::Image>();
        image->color = HudBacking;
        image->cornerRadius = 65.0f;
        image->raycastTarget = false;
    }
    GameObject* bar = UiObject(*progress, "LevelProgress", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0, 115},
                               {560, 30});
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillColor = white;
    slider->backColor = {1.0f, 1.0f, 1.0f, 0.25f};
    auto circle = [&](const std::string& name, float x) {
        GameObject* c = UiObject(*progress, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {x, 115}, {96, 96});
        auto* image = c->AddComponent<engine::Image>();
        image->shape = engine::Image::Shape::Circle;
        image->color = {1.0f, 1.0f, 1.0f, 0.95f};
        image->raycastTarget = false;
        return c;
    };
    GameObject* currentCircle = circle("CurrentLevel", -330);
    GameObject* nextCircle = circle("NextLevel", 330);
    const glm::vec4 ink{0.1f, 0.1f, 0.16f, 1.0f};
    engine::Text* currentLevelText = Label(*currentCircle, "CurrentLevelText", {0.5f, 0.5f}, {0, 0}, {96, 96}, 46, ink);
    engine::Text* nextLevelText = Label(*nextCircle, "NextLevelText", {0.5f, 0.5f}, {0, 0}, {96, 96}, 46, ink);
    engine::Text* percentage = Label(*progress, "LevelProgressPercentage", {0.5f, 0.0f}, {0, 180}, {300, 44}, 34,
                                     {1.0f, 1.0f, 1.0f, 0.85f});

    GameObject* shopAssets = engine.CreateObject("ShopAssets");
    auto* catalogue = shopAssets->AddComponent<ShopAssets>();
    catalogue->BallAssets = MakeBallCatalogue(MakeEffectTemplates());

    GameObject* central = engine.CreateObject("GameManager");
    auto* ui = central->AddComponent<UiController>();
    auto* shop = central->AddComponent<Shop>();
    BuildMenuScreens(*canvasObject, *ui, *shop, catalogue->BallAssets);

    GameObject* loader = Stretch(*canvasObject, "Loader");
    {
        auto* image = loader->AddComponent<engine::Image>();
        // Opaque: for its fifth of a second it hides the new track while it is laid and fades in.
        image->color = LoaderColor;
        loader->SetActive(false);
    }

    GameObject* audio = engine.CreateObject("AudioManager");
    audio->AddComponent<engine::AudioSource>();
    {
        SoundEffects::Make().AssignTo(*audio->AddComponent<AudioManager>());
    }

    BindPlatformTexts(*engine.CreateObject("PlatformTexts"));
    GameObject* localised = engine.CreateObject("LocalisedTextsController");
    engine::PauseCard::SetWords([] {
        const LocalisedTextsController* controller = LocalisedTextsController::instance.get();
        return engine::PauseCard::Words{CatalogueText(InterfaceText::Paused)->textData,
                                        CatalogueText(InterfaceText::TapToGoOn)->textData,
                                        controller ? controller->GetCurrentFont() : engine::FontFamily::Regular};
    });
    {
        auto* controller = localised->AddComponent<LocalisedTextsController>();
        controller->allLanguages = texts->languagesSos;
        controller->currentLanguage = controller->allLanguages.front();
        controller->sTextContainer = texts;
        if (!options.language.empty()) {
            const auto& offered = controller->allLanguages;
            const auto chosen = std::find_if(offered.begin(), offered.end(), [&](const std::shared_ptr<LanguagesSO>& l) {
                return l->languageID == options.language;
            });
            if (chosen != offered.end()) {
                localised->AddComponent<LanguageOnStart>()->language = *chosen;
            } else {
                engine::Log::Error("No language " + options.language + " is offered; the texts stay in English");
            }
        }
    }

    auto* manager = central->AddComponent<MainManager>();
    manager->CameraHolder = &holder->transform();
    manager->LeftButton = leftButton;
    manager->RightButton = rightButton;
    manager->loaderForLevel = loader;
    auto* levels = central->AddComponent<Levels>();
    levels->CurrentLevelText = currentLevelText;
    levels->NextLevelText = nextLevelText;
    levels->LevelProgressSlider = slider;
    levels->LevelProgressPercentage = percentage;
    levels->TrackMaterial = materials.track;
    levels->MainCamera = camera;
    levels->StarsMaterial = starsMaterial;
    levels->TrackColors = themes.track;
    levels->BackgroundColors = themes.background;
    levels->StarsColors = themes.stars;
    levels->tutorialColor = themes.tutorial;
    levels->gradientCanvas = gradient;
    auto* background = central->AddComponent<Background>();
    for (std::size_t k = 0; k < layers.size(); ++k) background->Grids[k] = &layers[k]->transform();
    auto* generator = central->AddComponent<TrackGenerator>();
    generator->ClosingGatePrefab = MakeGatePrefab(materials);
    generator->GemPrefab = MakeGemPrefab(materials);
    generator->ShieldPrefab = MakeShieldPrefab(materials);
    generator->modules = MakeModulePrefabs(LoadTrackModules(), materials);
    // A module is laid about one module ahead of the ball, inside the view: a fifth of a second
    // lets it appear without popping and without a half-seen road lingering at the top, and a new
    // track is whole by the time the loader lifts.
    generator->speedOfFade = 5.0f;
    central->AddComponent<TrackDestoyer>()->speedOfFade = 1.6f;
    auto* shade = central->AddComponent<ThemeShade>();
    shade->source = materials.track;
    shade->shades = {{materials.gate, 0.42f, 1.0f}, {materials.gateHint, 0.42f, 0.5f}};

    GameObject* play = engine.CreateObject("Play");
    // Both are there so that a script can hand the steering over; one steers at a time.
    auto* pilot = play->AddComponent<AutopilotDriver>();
    pilot->LeftButton = leftButton;
    pilot->RightButton = rightButton;
    pilot->SetEnabled(options.autopilot);
    auto* steering = play->AddComponent<SteeringInput>();
    steering->LeftButton = leftButton;
    steering->RightButton = rightButton;
    steering->SetEnabled(!options.autopilot);
    auto* menus = play->AddComponent<MenuPilot>();
    menus->LeftButton = leftButton;
    menus->RightButton = rightButton;
    menus->Steering = pilot;

    GameObject* services = engine.CreateObject("Services");
    services->AddComponent<FlurryManager>();
    services->AddComponent<TenjinManager>();
    services->AddComponent<SoomlaManager>();
    services->AddComponent<AdmobManager>();
    services->AddComponent<NativeAdsManager>();
    services->AddComponent<NativeFullsreenlAdController>();
    // The boot scene places it; a main scene built on its own, as tests build it, needs its own.
    PlacePurchaseManager(engine);
}

void PlacePurchaseManager(engine::Engine& engine) {
    if (MyIAPManager::instance) return;
    GameObject* purchases = engine.CreateObject("IAPManager");
    purchases->AddComponent<MyIAPManager>()->purchaseIds = engine::Settings::GetStringList("purchases.productIds");
}

void RegisterMainScene(engine::Engine& engine, const MainSceneOptions& options) {
    engine.RegisterScene(MainSceneIndex, "Main", [options](engine::Engine& e) { BuildMainScene(e, options); });
}

} // namespace velkar
