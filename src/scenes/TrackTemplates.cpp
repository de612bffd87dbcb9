/*
 * Builds the prefabs for road modules, gates, gems, shields and particle bursts. The makers
 * compute their meshes once and share them, then hand MakePrefab a function that assembles an
 * object from components and child sprites. Those functions capture meshes, materials and data by
 * value, because they are used after the maker has returned. Colliders are set up apart from the
 * sprites, so a change to a drawn shape does not change what the ball touches, and the sorting
 * orders decide which sprite covers which.
 */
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

#include <array>

namespace velkar {
namespace {

// Pieces of the road start invisible and fade in; their hue comes from their material.
constexpr glm::vec4 FadedWhite{1.0f, 1.0f, 1.0f, 0.0f};

// A module's parts all lie in the road's plane and are layered by sorting order alone: a depth
// offset would turn to the far side of the road on a mirrored module and hide the part under it.
constexpr int EdgeOrder = 2;
constexpr int MarkerOrder = 3;
constexpr int GateHintOrder = 4;
constexpr int GateOrder = 5;
// Items take this order and one step to either side, 9 to 11, which keeps them above the topmost
// gate part at GateOrder + 2 = 7.
constexpr int ItemOrder = 10;
constexpr float EdgeWidth = 0.12f;
constexpr float GateBarHeight = 0.16f;
constexpr float GatePostRadius = 0.17f;

// The sprite starts with an alpha of 0. A caller whose piece must show at once sets the colour on
// the returned renderer, as the start module does for its edges and markers.
engine::SpriteRenderer* AddMaterialSprite(engine::GameObject& parent, const std::string& name, engine::MeshRef mesh,
                                          const engine::MaterialRef& material, int order, glm::vec3 local = {}) {
    engine::SpriteRenderer* r = AddSpriteChild(parent, name, std::move(mesh), FadedWhite, order, local);
    r->material = material;
    return r;
}

} // namespace

engine::PrefabRef MakeModulePrefab(const TrackModuleData& data, const TrackMaterials& materials) {
    // The start module is laid without a fade, so it is drawn opaque from the first frame.
    bool isStart = false;
    // One marker with this tag is enough, wherever it stands in the list.
    for (const auto& marker : data.markers) isStart = isStart || marker.tag == "Start";
    const glm::vec4 startColor = isStart ? glm::vec4(1.0f) : FadedWhite;
    // Every module laid from this template draws the same meshes: they are made once, here.
    engine::Mesh surface;
    surface.vertices = data.roadVertices;
    surface.indices = data.roadIndices;
    const engine::MeshRef roadMesh = engine::Shapes::Share(std::move(surface));
    std::vector<engine::MeshRef> edgeMeshes;
    for (const auto& edge : data.edges) {
        // Round caps at both ends close the joint with the next module's edge whatever its angle.
        engine::Mesh line = engine::Shapes::Strip(edge, EdgeWidth);
        // A strip without triangles has no line to close, so it gets no caps and the ends of its
        // edge are not read.
        if (!line.indices.empty()) {
            // Half the line's width as radius makes the cap exactly as wide as the line, 0.12, so
            // it does not bulge at the joint.
            const engine::Mesh cap = engine::Shapes::Circle(EdgeWidth * 0.5f, 12);
            engine::Shapes::Append(line, engine::Shapes::Transform(cap, edge.front()));
            engine::Shapes::Append(line, engine::Shapes::Transform(cap, edge.back()));
        }
        // An empty mesh is added too, so that edgeMeshes[k] goes on belonging to data.edges[k]
        // when the prefab function pairs them by index.
        edgeMeshes.push_back(engine::Shapes::Share(std::move(line)));
    }
    // A marker's mesh: one square of the chequered band across the finish, else its line.
    std::vector<engine::MeshRef> markerMeshes;
    for (const auto& marker : data.markers) {
        // The divisor is the number of squares across the band and must equal `squares` in the
        // prefab function, or the squares would overlap or leave gaps. A marker 2.6 wide gets
        // squares of 0.26.
        const float square = marker.size.x / 10.0f;
        engine::Mesh mesh = marker.tag == "Finish" ? engine::Shapes::Rect(square, square)
                                                   : engine::Shapes::Rect(marker.size.x, 0.12f);
        markerMeshes.push_back(engine::Shapes::Share(std::move(mesh)));
    }
    // The ground between the first two edges, the same for every module laid from this template.
    const RoadOutline outline =
        data.edges.size() >= 2 ? RoadOutline::Between(data.edges[0], data.edges[1]) : RoadOutline{};
    return engine::MakePrefab(data.name, [data, materials, startColor, roadMesh, edgeMeshes, markerMeshes,
                                          outline](engine::GameObject& root) {
        root.tag = "track";
        auto* module = root.AddComponent<TrackModule>();
        // The cast does no range check; it relies on the template holding 0, 1 or 2, which both
        // the parser and the built-in straight ensure.
        module->Direction = static_cast<TrackModule::ModuleDirection>(data.direction);
        module->EndX = data.endX;
        module->EndY = data.endY;
        module->GemPositions = data.gemPositions;
        module->CenterLine = data.centerLine;
        module->Outline = outline;
        auto* road = root.AddComponent<engine::SpriteRenderer>();
        road->mesh = roadMesh;
        road->material = materials.track;
        road->color = startColor;
        for (std::size_t k = 0; k < data.edges.size(); ++k) {
            // Each edge gets its own chain, since the edges are separate lines and one chain
            // through all of them would put a wall across the road. The chain takes the bare
            // points; the strip's width exists only in the drawing.
            auto* chain = root.AddComponent<engine::ChainCollider2D>();
            chain->points = data.edges[k];
            AddMaterialSprite(root, "Edge", edgeMeshes[k], materials.edge, EdgeOrder)->color = startColor;
        }
        for (std::size_t k = 0; k < data.markers.size(); ++k) {
            const auto& marker = data.markers[k];
            // Markers are child objects because each needs its own tag and trigger, while the root
            // already carries the tag "track".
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
                        // Keeps the squares where i + row is even: 0, 2, 4, 6, 8 in the first row
                        // and 1, 3, 5, 7, 9 in the second, ten sprites drawing one shared mesh.
                        if ((i + row) % 2) continue;
                        // Centres the squares on the marker: for a width of 2.6, w is 0.26 and x
                        // runs from -1.17 to 1.17, with the two rows at y -0.13 and 0.13.
                        const float x = -marker.size.x / 2 + w * (static_cast<float>(i) + 0.5f);
                        const float y = (static_cast<float>(row) - 0.5f) * w;
                        AddMaterialSprite(*m, "Check", markerMeshes[k], materials.marker, MarkerOrder, {x, y, 0.0f})
                            ->color = startColor;
                    }
                }
            } else {
                // The line has a fixed height of 0.12, whatever the height of the trigger box
                // taken from the marker's size.
                AddMaterialSprite(*m, "Line", markerMeshes[k], materials.marker, MarkerOrder)->color = startColor;
            }
        }
    });
}

// Keeps the order of the templates, so the start, finish and plain straight stay at places 0, 1
// and 2.
std::vector<engine::PrefabRef> MakeModulePrefabs(const std::vector<TrackModuleData>& data,
                                                 const TrackMaterials& materials) {
    std::vector<engine::PrefabRef> prefabs;
    prefabs.reserve(data.size());
    for (const TrackModuleData& d : data) prefabs.push_back(MakeModulePrefab(d, materials));
    return prefabs;
}

// The gate's origin is the middle of the road, with x running across it. The prefab needs a road
// of RoadWidth at the place where it is put, as its posts, bars and triggers are all measured from
// that constant.
engine::PrefabRef MakeGatePrefab(const TrackMaterials& materials) {
    const float halfRoad = RoadWidth * 0.5f;
    // Lifts the drawn parts by half a bar, 0.08, so that the closed bar reaches from y 0 to 0.16
    // instead of straddling the origin.
    const float barY = GateBarHeight * 0.5f;
    // The meshes are the same for every gate: made once, here.
    // An open gate still reads as one: a post on each edge and a dashed line where it will close.
    engine::Mesh dashes;
    const int dashCount = 9;
    // The dashes share the room between the inner sides of the posts: (2.6 - 0.34) / 9 is about
    // 0.251 each, of which 55% is drawn and the rest is gap.
    const float pitch = (RoadWidth - 2.0f * GatePostRadius) / static_cast<float>(dashCount);
    for (int i = 0; i < dashCount; ++i) {
        // The half step centres each dash in its share, so the row is symmetric: the first lies at
        // about -1.0 and the fifth, i = 4, at 0.
        const float x = -halfRoad + GatePostRadius + pitch * (static_cast<float>(i) + 0.5f);
        engine::Shapes::Append(dashes,
                               engine::Shapes::Transform(engine::Shapes::Rect(pitch * 0.55f, 0.06f), {x, barY}));
    }
    const engine::MeshRef dashMesh = engine::Shapes::Share(std::move(dashes));
    std::array<engine::MeshRef, 2> posts;
    std::array<engine::MeshRef, 2> postLights;
    for (int k = 0; k < 2; ++k) {
        // The place at the road's edge, x = -1.3 or 1.3, is baked into the mesh, so the post and
        // light sprites themselves stay at the root's origin.
        const glm::vec2 at{(k == 0 ? -1.0f : 1.0f) * halfRoad, barY};
        posts[k] = engine::Shapes::Share(engine::Shapes::Transform(engine::Shapes::Circle(GatePostRadius, 20), at));
        postLights[k] =
            engine::Shapes::Share(engine::Shapes::Transform(engine::Shapes::Circle(GatePostRadius * 0.4f, 12), at));
    }
    // Each half is anchored at its road edge and grows towards the middle; at its closed
    // scale it spans half the road. The halves do not kill: they close behind the ball.
    const float baseWidth = halfRoad / ClosingGateScript::ClosedScale;
    std::array<engine::MeshRef, 2> bars;
    for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? -1.0f : 1.0f;
        engine::Mesh bar = engine::Shapes::Rect(baseWidth, GateBarHeight);
        // Moves the rectangle so that its outer side lies at local x = 0: the left half then spans
        // 0 to baseWidth and the right one -baseWidth to 0. Scaling x leaves that side in place,
        // which is what makes the bar grow inwards.
        for (glm::vec2& v : bar.vertices) v += glm::vec2(-side * baseWidth * 0.5f, barY);
        bars[k] = engine::Shapes::Share(std::move(bar));
    }
    return engine::MakePrefab("ClosingGate", [materials, dashMesh, posts, postLights, bars](engine::GameObject& root) {
        engine::Engine& e = root.engine();
        // A trigger over the full width, from y 0 to 0.2. It reports the ball without stopping it.
        auto* across = root.AddComponent<engine::BoxCollider2D>();
        across->size = {RoadWidth, 0.2f};
        across->offset = {0.0f, 0.1f};
        across->isTrigger = true;
        auto* gate = root.AddComponent<ClosingGateScript>();
        AddSpriteChild(root, "Dashes", dashMesh, glm::vec4(1.0f), GateHintOrder)->material = materials.gateHint;
        for (int k = 0; k < 2; ++k) {
            AddSpriteChild(root, "Post", posts[k], glm::vec4(1.0f), GateOrder + 1)->material = materials.gate;
            AddSpriteChild(root, "PostLight", postLights[k], glm::vec4(1.0f), GateOrder + 2)->material =
                materials.marker;
        }
        auto makeHalf = [&](const std::string& name, float side) {
            engine::GameObject* half = e.CreateObject(name);
            half->transform().SetParent(&root.transform(), false);
            half->transform().localPosition = {side * RoadWidth * 0.5f, 0.0f, 0.0f};
            // An open half is a sliver of 1% of its base width, lying under the post, which has
            // the higher sorting order. Only x is scaled, so the bar keeps its height while it
            // closes.
            half->transform().localScale = {0.01f, 1.0f, 1.0f};
            auto* r = half->AddComponent<engine::SpriteRenderer>();
            // Must follow the order in which the bars were built, left first; the other mesh would
            // grow outwards, off the road.
            r->mesh = bars[side < 0.0f ? 0 : 1];
            r->material = materials.gate;
            r->sortingOrder = GateOrder;
            return half;
        };
        // The script holds the two halves by pointer, so they are created first and then handed
        // over. Both are children of the same root as the script.
        gate->left = makeHalf("left", -1.0f);
        gate->right = makeHalf("right", 1.0f);
        auto makeSide = [&](const std::string& name, float side) {
            engine::GameObject* s = e.CreateObject(name);
            s->transform().SetParent(&root.transform(), false);
            // The boxes are 0.9 wide around x = -0.85 and 0.85, so they cover 0.4 to 1.3 on each
            // side and leave the middle 0.8 of the road free. They begin at y -0.05, slightly
            // ahead of the main trigger at 0.
            s->transform().localPosition = {side * (RoadWidth * 0.5f - 0.45f), 0.1f, 0.0f};
            auto* box = s->AddComponent<engine::BoxCollider2D>();
            box->size = {0.9f, 0.3f};
            box->isTrigger = true;
            return s;
        };
        // The side scripts sit on child objects of their own, so each gets a pointer back to the
        // root, where the gate's script is.
        makeSide("LeftSide", -1.0f)->AddComponent<LeftGateColliderScript>()->mainGate = &root;
        makeSide("RightSide", 1.0f)->AddComponent<RightGateColliderScript>()->mainGate = &root;
    });
}

engine::PrefabRef MakeGemPrefab(const TrackMaterials& materials) {
    // A rim in the gates' dark shade keeps the gem apart from a road of a colour close to its own.
    using engine::Shapes::Polygon;
    using engine::Shapes::Share;
    // The rim reaches 0.07 further than the gem up and down and 0.06 further sideways; being drawn
    // one order below, it shows only as a border.
    const engine::MeshRef rim = Share(Polygon({{0, 0.33f}, {0.26f, 0}, {0, -0.33f}, {-0.26f, 0}}));
    const engine::MeshRef gem = Share(Polygon({{0, 0.26f}, {0.2f, 0}, {0, -0.26f}, {-0.2f, 0}}));
    // The shine shares the gem's upper three corners and is notched at (0, 0.05), so it covers the
    // top part alone.
    const engine::MeshRef shine = Share(Polygon({{0, 0.26f}, {0.2f, 0}, {0, 0.05f}, {-0.2f, 0}}));
    return engine::MakePrefab("Gem", [materials, rim, gem, shine](engine::GameObject& root) {
        root.tag = "Gem";
        auto* c = root.AddComponent<engine::CircleCollider2D>();
        c->radius = 0.32f;
        c->isTrigger = true;
        // The rotation sits on a child that holds the sprites, so they turn together while the
        // root and its collider stay still.
        engine::GameObject* spin = root.engine().CreateObject("Spin");
        spin->transform().SetParent(&root.transform(), false);
        spin->AddComponent<SimpleRotation>()->rotateSpeed = 90.0f;
        AddMaterialSprite(*spin, "Rim", rim, materials.gate, ItemOrder - 1);
        AddMaterialSprite(*spin, "Gem", gem, materials.gem, ItemOrder);
        AddMaterialSprite(*spin, "Shine", shine, materials.marker, ItemOrder + 1);
    });
}

engine::PrefabRef MakeShieldPrefab(const TrackMaterials& materials) {
    // The meshes are the same for every shield: made once, here.
    const std::vector<glm::vec2> outline{{-0.22f, 0.24f}, {0.22f, 0.24f}, {0.22f, 0.02f}, {0.0f, -0.28f},
                                         {-0.22f, 0.02f}};
    std::vector<glm::vec2> rimOutline;
    // The small shift evens out the border: the top moves from 0.24 to 0.305 and the tip from
    // -0.28 to -0.345, both 0.065 further out.
    for (const glm::vec2& p : outline) rimOutline.push_back(p * 1.25f + glm::vec2(0.0f, 0.005f));
    std::vector<glm::vec2> innerOutline;
    // The bright core is the same outline at 60%, reaching from y -0.158 to 0.154, well inside the
    // shield on all sides.
    for (const glm::vec2& p : outline) innerOutline.push_back(p * 0.6f + glm::vec2(0.0f, 0.01f));
    const engine::MeshRef rim = engine::Shapes::Share(engine::Shapes::Polygon(rimOutline));
    const engine::MeshRef shield = engine::Shapes::Share(engine::Shapes::Polygon(outline));
    const engine::MeshRef core = engine::Shapes::Share(engine::Shapes::Polygon(innerOutline));
    return engine::MakePrefab("Shield", [materials, rim, shield, core](engine::GameObject& root) {
        root.tag = "Shield";
        auto* c = root.AddComponent<engine::CircleCollider2D>();
        // A circle stands in for the outline; its 0.34 reaches almost to the rim's lower tip at
        // -0.345.
        c->radius = 0.34f;
        c->isTrigger = true;
        AddMaterialSprite(root, "Rim", rim, materials.gate, ItemOrder - 1);
        AddMaterialSprite(root, "Shield", shield, materials.shield, ItemOrder);
        AddMaterialSprite(root, "Core", core, materials.marker, ItemOrder + 1);
    });
}

EffectTemplates MakeEffectTemplates() {
    // The bursts below fill this by position, so a field moved or inserted here silently changes
    // the meaning of their numbers. The flash comes last because only the explosion gives one; for
    // the others it stays 0.
    struct Burst {
        int count;
        float minSpeed, maxSpeed, lifetime, size, endScale;
        std::vector<glm::vec4> colors;
        engine::MeshRef mesh;
        float flashRadius = 0.0f;
    };
    // The burst is captured by value, since the prefab function is still used when this function's
    // locals are gone.
    auto make = [](std::string name, Burst b) {
        return engine::MakePrefab(std::move(name), [b](engine::GameObject& root) {
            auto* p = root.AddComponent<ParticleBurst>();
            p->count = b.count;
            p->minSpeed = b.minSpeed;
            p->maxSpeed = b.maxSpeed;
            p->lifetime = b.lifetime;
            p->size = b.size;
            p->endScale = b.endScale;
            p->colors = b.colors;
            p->mesh = b.mesh;
            p->flashRadius = b.flashRadius;
            // Flash time and colour are the same for all bursts; only the radius varies.
            p->flashTime = 0.3f;
            p->flashColor = {1.0f, 0.95f, 0.75f, 1.0f};
        });
    };
    // Both meshes are one unit across, a circle of radius 0.5 and a square of side 1, so a burst's
    // size means the same for either shape.
    const engine::MeshRef spark = engine::Shapes::Share(engine::Shapes::Circle(0.5f, 8));
    const engine::MeshRef square = engine::Shapes::Share(engine::Shapes::Rect(1.0f, 1.0f));
    EffectTemplates effects;
    // Hot colours at full brightness, many pieces and a flash: the death must read at a glance.
    effects.explosion = make("ExplosionParticles",
                             {64, 1.5f, 7.0f, 0.9f, 0.22f, 0.3f,
                              {{1.0f, 1.0f, 0.85f, 1}, {1.0f, 0.85f, 0.3f, 1}, {1.0f, 0.55f, 0.15f, 1},
                               {1.0f, 0.3f, 0.2f, 1}, {1.0f, 0.95f, 0.5f, 1}},
                              spark, 1.4f});
    // Confetti lives longest, 1.6, and its end scale of 1 equals full size, where the explosion
    // ends at 0.3.
    effects.confetti = make("Confetti", {40, 2.0f, 5.5f, 1.6f, 0.12f, 1.0f,
                                         {{1.0f, 0.3f, 0.5f, 1}, {0.3f, 0.8f, 1.0f, 1}, {1.0f, 0.9f, 0.2f, 1},
                                          {0.5f, 1.0f, 0.5f, 1}, {0.8f, 0.5f, 1.0f, 1}},
                                         square});
    // A small burst for something that happens often: 12 slow pieces, gone after 0.5.
    effects.gemParticles = make("GemParticles", {12, 1.0f, 2.5f, 0.5f, 0.08f, 0.5f,
                                                 {{0.5f, 1.0f, 1.0f, 1}, {1, 1, 1, 1}}, square});
    return effects;
}

} // namespace velkar
