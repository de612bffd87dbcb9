/*
 * Builds the playable scene in code: camera rig, starry background, canvas, menus, sound, texts,
 * game logic, steering and services. RegisterMainScene stores a builder under the scene's index,
 * and each run of it calls BuildMainScene, which resets class-wide state and the text catalogue,
 * takes the prepared assets and then creates objects and wires them together through pointers and
 * shared materials. Order matters: the text switch is set before the first label, assets are moved
 * out only at their last use, and objects exist before the components that are handed them.
 */
#include "scenes/MainScene.h"

#include "core/MainManager.h"
#include "localisation/LocalisedTextsController.h"
#include "localisation/LocalizeMe.h"
#include "scenes/AutopilotDriver.h"
#include "scenes/BallTemplates.h"
#include "scenes/CameraDepth.h"
#include "scenes/InterfaceTexts.h"
#include "scenes/LanguageOnStart.h"
#include "scenes/MainSceneAssets.h"
#include "scenes/MainScenePreparation.h"
#include "scenes/MenuPilot.h"
#include "scenes/MenuScreens.h"
#include "scenes/SoundEffects.h"
#include "scenes/SpriteArt.h"
#include "scenes/SteeringInput.h"
#include "scenes/ThemeShade.h"
#include "scenes/Themes.h"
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
#include <utility>
#include <vector>

namespace velkar {
namespace {

using engine::GameObject;

// The alpha of 0.55 leaves the scene visible through the backing of the level bar.
constexpr glm::vec4 HudBacking{0.02f, 0.03f, 0.08f, 0.55f};
constexpr glm::vec4 LoaderColor{0.03f, 0.04f, 0.10f, 1.0f};

// One background layer, carrying its stars.
GameObject* BackgroundLayer(engine::Engine& engine, int slot, const engine::MeshRef& sky, const engine::MaterialRef& stars) {
    // Slots count from 1 and set both depth and opacity: slot 1 lies one grid spacing along z at
    // alpha 0.9, slot 2 two spacings at 0.7, slot 3 three at 0.5. All layers are handed the same
    // star material, so recolouring that material reaches the three of them, while the alpha here
    // stays with each layer.
    GameObject* layer = engine.CreateObject("BackgroundLayer" + std::to_string(slot));
    layer->transform().localPosition = {0.0f, 0.0f, Background::GridSpaceBeetwen * static_cast<float>(slot)};
    auto* r = layer->AddComponent<engine::SpriteRenderer>();
    r->mesh = sky;
    r->material = stars;
    r->color = {1.0f, 1.0f, 1.0f, 0.9f - 0.2f * static_cast<float>(slot - 1)};
    return layer;
}

// Makes one half of the screen into a button: the left one spans 0 to 0.5 of the parent's width,
// the right one 0.5 to 1, both at full height. The returned object is the one carrying the
// EventTrigger, which the manager and the steering components are given.
GameObject* SteeringButton(GameObject& canvas, const std::string& name, bool left) {
    GameObject* button = UiObject(canvas, name, {left ? 0.0f : 0.5f, 0.0f}, {left ? 0.5f : 1.0f, 1.0f}, {0.5f, 0.5f},
                                  {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* area = button->AddComponent<engine::Image>();
    // Fully transparent, so the half shows nothing itself; the image is there as the area that
    // presses land on.
    area->color = {1.0f, 1.0f, 1.0f, 0.0f};
    button->AddComponent<engine::EventTrigger>();
    // A faint arrow near the bottom corner tells which half steers which way.
    GameObject* arrow = UiObject(*button, "Arrow", {left ? 0.0f : 1.0f, 1.0f}, {left ? 0.0f : 1.0f, 1.0f},
                                 {0.5f, 0.5f}, {left ? 150.0f : -150.0f, -170.0f}, {110.0f, 110.0f});
    auto* image = arrow->AddComponent<engine::Image>();
    image->shape = engine::Image::Shape::Mesh;
    // The right arrow is the left one mirrored in x: the tip at 0.1 becomes 0.9 and the base at
    // 0.85 becomes 0.15.
    image->unitVertices = left ? std::vector<glm::vec2>{{0.1f, 0.5f}, {0.85f, 0.1f}, {0.85f, 0.9f}}
                               : std::vector<glm::vec2>{{0.9f, 0.5f}, {0.15f, 0.1f}, {0.15f, 0.9f}};
    image->indices = {0, 1, 2};
    image->color = {1.0f, 1.0f, 1.0f, 0.22f};
    // Presses on the arrow must reach the half beneath it, so the arrow is no target of its own.
    image->raycastTarget = false;
    return button;
}

} // namespace

void BuildMainScene(engine::Engine& engine, const MainSceneOptions& options) {
    // This state belongs to the class and survives a scene change, so it is cleared before any
    // component of the new scene is added.
    MainManager::ResetClassState();
    ResetInterfaceCatalogue();
    const std::shared_ptr<ScriptableTextContainer>& texts = InterfaceCatalogue();
    // Set before any label is made, so that each one registers with its text when it is enabled.
    LocalizeMe::localizationEnabled = !options.language.empty();
    UiController::ResetClassState();
    // Takes what the splash has prepared, making whatever is still left, or makes everything here
    // when no preparation component exists. The references below point into this local, so they
    // hold only during this function; objects that need a material keep their own shared
    // reference.
    MainSceneAssets assets = MainScenePreparation::Take(engine);
    const Themes& themes = assets.themes;
    const TrackMaterials& materials = assets.materials;
    const engine::MaterialRef& starsMaterial = assets.starsMaterial;

    // Camera: the holder follows the ball; the camera sits ahead of it so the road ahead shows.
    GameObject* holder = engine.CreateObject("CameraHolder");
    auto* follow = holder->AddComponent<CameraFollow>();
    follow->Speed = 5.0f;
    follow->RotationSpeed = 3.0f;
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform().SetParent(&holder->transform(), false);
    // The offset is local to the holder, so it turns with it: the camera stays 2.4 units along the
    // holder's own y axis whichever way the road bends.
    cameraObject->transform().localPosition = {0.0f, 2.4f, 0.0f};
    cameraObject->AddComponent<CameraDepth>()->depth = -10.0f;
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->verticalFovDegrees = 58.0f;

    std::array<GameObject*, 3> layers{BackgroundLayer(engine, 1, assets.skies[0], starsMaterial),
                                      BackgroundLayer(engine, 2, assets.skies[1], starsMaterial),
                                      BackgroundLayer(engine, 3, assets.skies[2], starsMaterial)};

    // The screen: level bar and score at the top, the two steering halves, the loader on top.
    GameObject* canvasObject = engine.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    // Positions and sizes on the canvas below are in units of this size: the level bar's 560, for
    // example, is a little over half the width of 1080.
    canvas->referenceSize = {1080.0f, 1920.0f};
    GameObject* gradient = UiObject(*canvasObject, "Gradient", {0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 0}, {0, 520});
    {
        auto* image = gradient->AddComponent<engine::Image>();
        image->shape = engine::Image::Shape::Mesh;
        image->unitVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        image->indices = {0, 1, 2, 0, 2, 3};
        // One colour per corner, in the order of unitVertices: the two at y = 0 have alpha 0.55
        // and the two at y = 1 have 0, so the shade is darkest at the screen's top edge and gone
        // 520 units below it.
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
    // Makes a disc on the bar's centre line, `x` units from the middle of the screen.
    auto circle = [&](const std::string& name, float x) {
        GameObject* c = UiObject(*progress, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {x, 115}, {96, 96});
        auto* image = c->AddComponent<engine::Image>();
        image->shape = engine::Image::Shape::Circle;
        image->color = {1.0f, 1.0f, 1.0f, 0.95f};
        image->raycastTarget = false;
        return c;
    };
    // The bar is 560 wide and ends at 280 on either side; a disc of 96 centred at 330 starts at
    // 282, so the discs sit just outside the bar's ends. Changing the bar's width means moving
    // both.
    GameObject* currentCircle = circle("CurrentLevel", -330);
    GameObject* nextCircle = circle("NextLevel", 330);
    const glm::vec4 ink{0.1f, 0.1f, 0.16f, 1.0f};
    engine::Text* currentLevelText = Label(*currentCircle, "CurrentLevelText", {0.5f, 0.5f}, {0, 0}, {96, 96}, 46, ink);
    engine::Text* nextLevelText = Label(*nextCircle, "NextLevelText", {0.5f, 0.5f}, {0, 0}, {96, 96}, 46, ink);
    engine::Text* percentage = Label(*progress, "LevelProgressPercentage", {0.5f, 0.0f}, {0, 180}, {300, 44}, 34,
                                     {1.0f, 1.0f, 1.0f, 0.85f});

    GameObject* shopAssets = engine.CreateObject("ShopAssets");
    auto* catalogue = shopAssets->AddComponent<ShopAssets>();
    // From here on the balls live in the component; assets.balls must not be read again, which is
    // why the menus below are built from the catalogue.
    catalogue->BallAssets = std::move(assets.balls);

    GameObject* central = engine.CreateObject("GameManager");
    auto* ui = central->AddComponent<UiController>();
    auto* shop = central->AddComponent<Shop>();
    BuildMenuScreens(*canvasObject, *ui, *shop, catalogue->BallAssets);

    // Added to the canvas after the steering halves, the level bar and the menu screens, which
    // puts it above them.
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
    // The function looks up the controller and the texts each time it runs and captures nothing,
    // so it holds no pointer into this scene. With no controller in place it still gives the
    // catalogue's words, in the regular font.
    engine::PauseCard::SetWords([] {
        const LocalisedTextsController* controller = LocalisedTextsController::instance.get();
        return engine::PauseCard::Words{CatalogueText(InterfaceText::Paused)->textData,
                                        CatalogueText(InterfaceText::TapToGoOn)->textData,
                                        controller ? controller->GetCurrentFont() : engine::FontFamily::Regular};
    });
    {
        auto* controller = localised->AddComponent<LocalisedTextsController>();
        controller->allLanguages = texts->languagesSos;
        // The first language is English, the one the catalogue was just reset to. front() needs a
        // list that isn't empty.
        controller->currentLanguage = controller->allLanguages.front();
        controller->sTextContainer = texts;
        if (!options.language.empty()) {
            const auto& offered = controller->allLanguages;
            // The identifier must match exactly. An unknown one leaves currentLanguage at the
            // first language and logs an error, though labels still follow their texts, since that
            // switch depends only on the option being filled in.
            const auto chosen = std::find_if(offered.begin(), offered.end(), [&](const std::shared_ptr<LanguagesSO>& l) {
                return l->languageID == options.language;
            });
            if (chosen != offered.end()) {
                // The choice is handed to a component that acts at scene start, rather than
                // written to currentLanguage here.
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
    // This is the same material object that ThemeShade gets as its source below, not a copy, so a
    // colour set on it is seen by both.
    levels->TrackMaterial = materials.track;
    levels->MainCamera = camera;
    levels->StarsMaterial = starsMaterial;
    levels->TrackColors = themes.track;
    levels->BackgroundColors = themes.background;
    levels->StarsColors = themes.stars;
    levels->tutorialColor = themes.tutorial;
    levels->gradientCanvas = gradient;
    auto* background = central->AddComponent<Background>();
    // Grids counts from 0 and slots from 1: Grids[0] is the layer of slot 1. The star meshes were
    // sized from Background::GridSizes in this same order, so the two must stay in step.
    for (std::size_t k = 0; k < layers.size(); ++k) background->Grids[k] = &layers[k]->transform();
    auto* generator = central->AddComponent<TrackGenerator>();
    generator->ClosingGatePrefab = assets.gate;
    generator->GemPrefab = assets.gem;
    generator->ShieldPrefab = assets.shield;
    // The last use of the module list, which is left empty-handed by the move; the materials and
    // themes in `assets` are untouched by it.
    generator->modules = std::move(assets.modules);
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
    // Exactly one of the two starts enabled: with the autopilot option set, the pilot steers and
    // the player's input is off, and the other way round without it.
    pilot->SetEnabled(options.autopilot);
    auto* steering = play->AddComponent<SteeringInput>();
    steering->LeftButton = leftButton;
    steering->RightButton = rightButton;
    steering->SetEnabled(!options.autopilot);
    auto* menus = play->AddComponent<MenuPilot>();
    menus->LeftButton = leftButton;
    menus->RightButton = rightButton;
    // The menu pilot gets the autopilot even when that starts disabled.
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
    // Makes the call repeatable: when the boot scene has already placed a manager, the call at the
    // end of BuildMainScene changes nothing.
    if (MyIAPManager::instance) return;
    GameObject* purchases = engine.CreateObject("IAPManager");
    // The identifiers are assigned once AddComponent has returned, so code that runs while the
    // component is being added can't rely on them yet.
    purchases->AddComponent<MyIAPManager>()->purchaseIds = engine::Settings::GetStringList("purchases.productIds");
}

void RegisterMainScene(engine::Engine& engine, const MainSceneOptions& options) {
    // The options are captured by value because the builder runs later, when the caller's object
    // may be gone; each rebuild of the scene gets the same ones.
    engine.RegisterScene(MainSceneIndex, "Main", [options](engine::Engine& e) { BuildMainScene(e, options); });
}

} // namespace velkar
