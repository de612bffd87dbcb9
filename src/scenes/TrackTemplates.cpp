#include "scenes/TrackTemplates.h"

#include "scenes/ParticleBurst.h"
#include "scenes/SpriteArt.h"
#include "track/ClosingGateScript.h"
#include "track/SimpleRotation.h"
#include "track/TrackModule.h"

#include "platform/physics/Collider2D.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

namespace velkar {
namespace {

// Pieces of the road start invisible and fade in; their hue comes from their material.
constexpr glm::vec4 FadedWhite{1.0f, 1.0f, 1.0f, 0.0f};

engine::SpriteRenderer* AddMaterialSprite(engine::GameObject& parent, const std::string& name, engine::Mesh mesh,
                                          const engine::MaterialRef& material, int order, glm::vec3 local = {}) {
    engine::SpriteRenderer* r = AddSpriteChild(parent, name, std::move(mesh), FadedWhite, order, local);
    r->material = material;
    return r;
}

} // namespace

engine::PrefabRef MakeModulePrefab(const TrackModuleData& data, const TrackMaterials& materials) {
    // The start module is laid without a fade, so it is drawn opaque from the first frame.
    bool isStart = false;
    for (const auto& marker : data.markers) isStart = isStart || marker.tag == "Start";
    const glm::vec4 startColor = isStart ? glm::vec4(1.0f) : FadedWhite;
    return engine::MakePrefab(data.name, [data, materials, startColor](engine::GameObject& root) {
        root.tag = "track";
        auto* module = root.AddComponent<TrackModule>();
        module->Direction = static_cast<TrackModule::ModuleDirection>(data.direction);
        module->EndX = data.endX;
        module->EndY = data.endY;
        module->GemPositions = data.gemPositions;
        module->CenterLine = data.centerLine;
        auto* road = root.AddComponent<engine::SpriteRenderer>();
        engine::Mesh surface;
        surface.vertices = data.roadVertices;
        surface.indices = data.roadIndices;
        road->mesh = engine::Shapes::Share(std::move(surface));
        road->material = materials.track;
        road->color = startColor;
        for (const auto& edge : data.edges) {
            auto* chain = root.AddComponent<engine::ChainCollider2D>();
            chain->points = edge;
            AddMaterialSprite(root, "Edge", engine::Shapes::Strip(edge, 0.12f), materials.edge, 2, {0, 0, -0.001f})
                ->color = startColor;
        }
        for (const auto& marker : data.markers) {
            engine::GameObject* m = root.engine().CreateObject(marker.tag);
            m->tag = marker.tag;
            m->transform().SetParent(&root.transform(), false);
            m->transform().localPosition = {marker.center.x, marker.center.y, 0.0f};
            auto* box = m->AddComponent<engine::BoxCollider2D>();
            box->size = marker.size;
            box->isTrigger = true;
            if (marker.tag == "Finish") {
                // A chequered band across the road.
                const int squares = 10;
                const float w = marker.size.x / static_cast<float>(squares);
                for (int i = 0; i < squares; ++i) {
                    for (int row = 0; row < 2; ++row) {
                        if ((i + row) % 2) continue;
                        const float x = -marker.size.x / 2 + w * (static_cast<float>(i) + 0.5f);
                        const float y = (static_cast<float>(row) - 0.5f) * w;
                        AddMaterialSprite(*m, "Check", engine::Shapes::Rect(w, w), materials.marker, 3,
                                          {x, y, -0.002f})
                            ->color = startColor;
                    }
                }
            } else {
                AddMaterialSprite(*m, "Line", engine::Shapes::Rect(marker.size.x, 0.12f), materials.marker, 3,
                                  {0, 0, -0.002f})
                    ->color = startColor;
            }
        }
    });
}

std::vector<engine::PrefabRef> MakeModulePrefabs(const std::vector<TrackModuleData>& data,
                                                 const TrackMaterials& materials) {
    std::vector<engine::PrefabRef> prefabs;
    prefabs.reserve(data.size());
    for (const TrackModuleData& d : data) prefabs.push_back(MakeModulePrefab(d, materials));
    return prefabs;
}

engine::PrefabRef MakeGatePrefab(const TrackMaterials& materials) {
    return engine::MakePrefab("ClosingGate", [materials](engine::GameObject& root) {
        engine::Engine& e = root.engine();
        auto* across = root.AddComponent<engine::BoxCollider2D>();
        across->size = {RoadWidth, 0.2f};
        across->offset = {0.0f, 0.1f};
        across->isTrigger = true;
        auto* gate = root.AddComponent<ClosingGateScript>();
        // Each half is anchored at its road edge and grows towards the middle; at its closed
        // scale it spans half the road. The halves do not kill: they close behind the ball.
        const float baseWidth = RoadWidth * 0.5f / ClosingGateScript::ClosedScale;
        auto makeHalf = [&](const std::string& name, float side) {
            engine::GameObject* half = e.CreateObject(name);
            half->transform().SetParent(&root.transform(), false);
            half->transform().localPosition = {side * RoadWidth * 0.5f, 0.0f, -0.003f};
            half->transform().localScale = {0.01f, 1.0f, 1.0f};
            engine::Mesh bar = engine::Shapes::Rect(baseWidth, 0.16f);
            for (glm::vec2& v : bar.vertices) v.x += -side * baseWidth * 0.5f;
            auto* r = half->AddComponent<engine::SpriteRenderer>();
            r->mesh = engine::Shapes::Share(std::move(bar));
            r->material = materials.gate;
            r->sortingOrder = 4;
            return half;
        };
        gate->left = makeHalf("left", -1.0f);
        gate->right = makeHalf("right", 1.0f);
        auto makeSide = [&](const std::string& name, float side) {
            engine::GameObject* s = e.CreateObject(name);
            s->transform().SetParent(&root.transform(), false);
            s->transform().localPosition = {side * (RoadWidth * 0.5f - 0.45f), 0.1f, 0.0f};
            auto* box = s->AddComponent<engine::BoxCollider2D>();
            box->size = {0.9f, 0.3f};
            box->isTrigger = true;
            return s;
        };
        makeSide("LeftSide", -1.0f)->AddComponent<LeftGateColliderScript>()->mainGate = &root;
        makeSide("RightSide", 1.0f)->AddComponent<RightGateColliderScript>()->mainGate = &root;
    });
}

engine::PrefabRef MakeGemPrefab(const TrackMaterials& materials) {
    return engine::MakePrefab("Gem", [materials](engine::GameObject& root) {
        root.tag = "Gem";
        auto* c = root.AddComponent<engine::CircleCollider2D>();
        c->radius = 0.32f;
        c->isTrigger = true;
        engine::GameObject* spin = root.engine().CreateObject("Spin");
        spin->transform().SetParent(&root.transform(), false);
        spin->AddComponent<SimpleRotation>()->rotateSpeed = 90.0f;
        AddMaterialSprite(*spin, "Gem", engine::Shapes::Polygon({{0, 0.26f}, {0.2f, 0}, {0, -0.26f}, {-0.2f, 0}}),
                          materials.gem, 10, {0, 0, -0.004f});
        AddMaterialSprite(*spin, "Shine", engine::Shapes::Polygon({{0, 0.26f}, {0.2f, 0}, {0, 0.05f}, {-0.2f, 0}}),
                          materials.marker, 11, {0, 0, -0.005f});
    });
}

engine::PrefabRef MakeShieldPrefab(const TrackMaterials& materials) {
    return engine::MakePrefab("Shield", [materials](engine::GameObject& root) {
        root.tag = "Shield";
        auto* c = root.AddComponent<engine::CircleCollider2D>();
        c->radius = 0.34f;
        c->isTrigger = true;
        const std::vector<glm::vec2> outline{{-0.22f, 0.24f}, {0.22f, 0.24f}, {0.22f, 0.02f}, {0.0f, -0.28f},
                                             {-0.22f, 0.02f}};
        AddMaterialSprite(root, "Shield", engine::Shapes::Polygon(outline), materials.shield, 10, {0, 0, -0.004f});
        std::vector<glm::vec2> inner;
        for (const glm::vec2& p : outline) inner.push_back(p * 0.6f + glm::vec2(0.0f, 0.01f));
        AddMaterialSprite(root, "Core", engine::Shapes::Polygon(inner), materials.marker, 11, {0, 0, -0.005f});
    });
}

EffectTemplates MakeEffectTemplates() {
    auto burst = [](std::string name, int count, float minSpeed, float maxSpeed, float lifetime, float size,
                    std::vector<glm::vec4> colors) {
        return engine::MakePrefab(std::move(name), [=](engine::GameObject& root) {
            auto* b = root.AddComponent<ParticleBurst>();
            b->count = count;
            b->minSpeed = minSpeed;
            b->maxSpeed = maxSpeed;
            b->lifetime = lifetime;
            b->size = size;
            b->colors = colors;
        });
    };
    EffectTemplates effects;
    effects.explosion = burst("ExplosionParticles", 28, 1.5f, 5.0f, 1.0f, 0.16f,
                              {{1.0f, 0.45f, 0.2f, 1}, {1.0f, 0.8f, 0.3f, 1}, {0.9f, 0.2f, 0.2f, 1}, {1, 1, 1, 1}});
    effects.confetti = burst("Confetti", 40, 2.0f, 5.5f, 1.6f, 0.12f,
                             {{1.0f, 0.3f, 0.5f, 1}, {0.3f, 0.8f, 1.0f, 1}, {1.0f, 0.9f, 0.2f, 1},
                              {0.5f, 1.0f, 0.5f, 1}, {0.8f, 0.5f, 1.0f, 1}});
    effects.gemParticles = burst("GemParticles", 12, 1.0f, 2.5f, 0.5f, 0.08f,
                                 {{0.5f, 1.0f, 1.0f, 1}, {1, 1, 1, 1}});
    return effects;
}

} // namespace velkar
