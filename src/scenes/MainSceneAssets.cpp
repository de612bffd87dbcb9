#include "scenes/MainSceneAssets.h"

#include "scenes/BallTemplates.h"
#include "scenes/SoundEffects.h"
#include "track/Background.h"

#include "platform/render/Shapes.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

namespace velkar {
namespace {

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

enum Step : int { Colours, Sky1, Sky2, Sky3, Sounds, ModuleFiles, ModuleTemplates, PieceTemplates, Balls, StepCount };

} // namespace

engine::MeshRef SkyStars(int slot, int cells) {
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
    return engine::Shapes::Share(std::move(sky));
}

bool MainSceneAssetsMaker::MakeNext() {
    MainSceneAssets& a = assets_;
    for (; step_ < StepCount; ++step_) {
        switch (step_) {
        case Colours: {
            a.themes = MakeThemes();
            TrackMaterials& m = a.materials;
            m.track = MakeMaterial("Track", a.themes.track[0]);
            m.edge = MakeMaterial("Edge", {1.0f, 1.0f, 1.0f, 0.9f});
            m.gem = MakeMaterial("Gem", {0.35f, 0.95f, 1.0f, 1.0f});
            m.shield = MakeMaterial("Shield", {1.0f, 0.82f, 0.25f, 1.0f});
            m.gate = MakeMaterial("Gate", {1.0f, 1.0f, 1.0f, 1.0f});
            m.gateHint = MakeMaterial("GateHint", {1.0f, 1.0f, 1.0f, 0.5f});
            m.marker = MakeMaterial("Marker", {1.0f, 1.0f, 1.0f, 0.95f});
            a.starsMaterial = MakeMaterial("Stars", a.themes.stars[0]);
            break;
        }
        case Sky1:
        case Sky2:
        case Sky3: {
            const int slot = step_ - Sky1 + 1;
            a.skies[static_cast<std::size_t>(slot - 1)] = SkyStars(slot, Background::GridSizes[static_cast<std::size_t>(slot - 1)]);
            break;
        }
        case Sounds:
            if (SoundEffects::SynthesiseNext()) return true;
            continue;
        case ModuleFiles:
            if (reader_.ReadNext()) return true;
            modules_ = reader_.Finish();
            break;
        case ModuleTemplates:
            a.modules = MakeModulePrefabs(modules_, a.materials);
            modules_.clear();
            break;
        case PieceTemplates:
            a.gate = MakeGatePrefab(a.materials);
            a.gem = MakeGemPrefab(a.materials);
            a.shield = MakeShieldPrefab(a.materials);
            break;
        case Balls: a.balls = MakeBallCatalogue(MakeEffectTemplates()); break;
        default: break;
        }
        ++step_;
        return true;
    }
    return false;
}

MainSceneAssets MainSceneAssetsMaker::Take() {
    while (MakeNext()) {
    }
    MainSceneAssets made = std::move(assets_);
    *this = MainSceneAssetsMaker();
    return made;
}

} // namespace velkar
