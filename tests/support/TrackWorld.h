/*
 * Sets up a small world for track tests: one central object carrying the level counter, the track
 * generator and the clean-up, with physics and a fresh preferences store around it. Both public
 * constructors pass a template factory to the private one, which stores the level, creates the
 * materials and wires up the prefabs. Tests then step frames and inspect the modules, which are
 * found by their "track" tag.
 */
#pragma once
#include "support/GameFixture.h"

#include "scenes/TrackTemplates.h"
#include "track/ClosingGateScript.h"
#include "track/Levels.h"
#include "track/TrackDestoyer.h"
#include "track/TrackGenerator.h"
#include "track/TrackModule.h"

#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"

#include <string>
#include <vector>

namespace velkar::testing {

// A road module template: a plain sprite on the root, the TrackModule record and nothing else.
inline engine::PrefabRef TestModule(const std::string& name, TrackModule::ModuleDirection direction, float endX,
                                    float endY, std::vector<glm::vec2> gems = {{0.0f, 5.0f}}, float alpha = 0.0f) {
    // Captures by value, because the prefab keeps this builder after the function's arguments are
    // gone.
    return engine::MakePrefab(name, [=](engine::GameObject& root) {
        root.tag = "track";
        auto* m = root.AddComponent<TrackModule>();
        m->Direction = direction;
        m->EndX = endX;
        m->EndY = endY;
        m->GemPositions = gems;
        auto* r = root.AddComponent<engine::SpriteRenderer>();
        // The sprite is as long as the module's endY; endX changes only the recorded end point.
        r->mesh = engine::Shapes::Share(engine::Shapes::Rect(2.0f, endY));
        r->color = {1.0f, 1.0f, 1.0f, alpha};
    });
}

// The central object with the level counter, the generator and the clean-up, without the rest
// of the main scene. Templates m0, m1, m2, ... are straights of length 10 unless given.
class TrackWorld {
public:
    explicit TrackWorld(int templateCount = 20, int level = 1) : TrackWorld(level, [templateCount](const TrackMaterials&) {
        std::vector<engine::PrefabRef> templates;
        for (int i = 0; i < templateCount; ++i) {
            // Only m0 is opaque, the others have alpha 0. The gem at 5 sits halfway along the
            // length of 10.
            templates.push_back(TestModule("m" + std::to_string(i), TrackModule::ModuleDirection::Straight, 0.0f,
                                           10.0f, {{0, 5}}, i == 0 ? 1.0f : 0.0f));
        }
        return templates;
    }) {}
    // With the scene's own module templates made from `modules` (edges, road and markers included).
    TrackWorld(const std::vector<TrackModuleData>& modules, int level = 1)
        : TrackWorld(level, [&modules](const TrackMaterials& m) { return MakeModulePrefabs(modules, m); }) {}

    engine::Engine& Engine() { return engine_; }
    Levels& LevelsComponent() { return *levels_; }
    TrackGenerator& Generator() { return *generator_; }
    TrackDestoyer& Destroyer() { return *destroyer_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step(1.0f / 60.0f);
    }
    std::vector<engine::GameObject*> Modules() { return engine_.FindGameObjectsWithTag("track"); }

private:
    template <class MakeTemplates>
    TrackWorld(int level, MakeTemplates makeTemplates) : physics_(engine_) {
        // Written after install_ has opened the new store and before Levels is created, so the
        // component can find its level there.
        engine::PlayerPrefs::SetInt("CurrentLevel", level);
        TrackMaterials materials;
        // Each field gets a material object of its own, so changing one does not affect another.
        for (auto* m : {&materials.track, &materials.edge, &materials.gem, &materials.shield, &materials.gate,
                        &materials.gateHint, &materials.marker}) {
            *m = std::make_shared<engine::Material>();
        }
        engine_.BeginBuild();
        central_ = engine_.CreateObject("GameManager");
        levels_ = central_->AddComponent<Levels>();
        generator_ = central_->AddComponent<TrackGenerator>();
        destroyer_ = central_->AddComponent<TrackDestoyer>();
        generator_->ClosingGatePrefab = MakeGatePrefab(materials);
        generator_->GemPrefab = MakeGemPrefab(materials);
        generator_->ShieldPrefab = MakeShieldPrefab(materials);
        // Set before EndBuild, like the three prefabs above, so the generator is complete when the
        // build closes.
        generator_->modules = makeTemplates(materials);
        engine_.EndBuild();
    }

    // Declaration order counts: the store opens first and closes last, and the physics world needs
    // an existing engine.
    FreshInstall install_;
    engine::Engine engine_;
    engine::PhysicsWorld physics_;
    engine::GameObject* central_ = nullptr;
    Levels* levels_ = nullptr;
    TrackGenerator* generator_ = nullptr;
    TrackDestoyer* destroyer_ = nullptr;
};

// Reads the number after the first letter: "m12" gives 12. Parsing stops at the first character
// that is not a digit, and a name with no number there throws.
inline int TemplateIndex(const engine::GameObject* module) { return std::stoi(module->name.substr(1)); }

} // namespace velkar::testing
