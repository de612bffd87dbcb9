/*
 * Draws the shop's balls from flat coloured shapes and turns each drawing into a baked picture for
 * the shop and a prefab for play. The art functions stack shapes in a SpriteArt, later ones over
 * earlier ones, so the order of the Add calls decides what hides what: ears and flames go in
 * before Body, faces after it and Highlight last. MakeBallCatalogue pairs each drawing with a name
 * and a price, bakes it, then hands it to MakeBall, whose prefab adds the collider, shield and
 * Player.
 */
#include "scenes/BallTemplates.h"

#include "scenes/SpriteArt.h"
#include "track/Player.h"

#include "platform/physics/Collider2D.h"
#include "platform/render/Shapes.h"
#include "platform/runtime/Engine.h"

#include <cmath>

namespace velkar {
namespace {

using engine::Shapes::Circle;
using engine::Shapes::Polygon;
using engine::Shapes::Rect;
using engine::Shapes::Ring;

// Sizes Body, Highlight, the shield and the collider together. The ears, faces and markings are
// mostly plain numbers laid out for 0.3, so a new BallRadius means redrawing those as well.
constexpr float R = BallRadius;

glm::vec4 Rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

engine::Mesh Ellipse(float rx, float ry, int segments = 24) {
    engine::Mesh m = Circle(1.0f, segments);
    for (glm::vec2& v : m.vertices) v = {v.x * rx, v.y * ry};
    return m;
}

// The corners may run either way round: CatArt's left ear goes anticlockwise and its mirror image
// on the right goes clockwise.
engine::Mesh Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return Polygon({a, b, c}); }

// Places the corners anticlockwise from startDegrees at equal steps; the default of 90 puts one at
// the top.
engine::Mesh RegularPolygon(int sides, float radius, float startDegrees = 90.0f) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < sides; ++i) {
        const float a = glm::radians(startDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(sides));
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return Polygon(points);
}

// A lit sphere look shared by all balls: base colour, a darker crescent and a highlight.
void Body(SpriteArt& art, glm::vec4 base) {
    const glm::vec4 shade{base.r * 0.72f, base.g * 0.72f, base.b * 0.72f, 1.0f};
    art.Add(Circle(R, 40), shade);
    // Smaller and shifted up and left, so the darker disc shows as a crescent at the lower right.
    // Its far edge reaches 0.264 + 0.035 = 0.299, just inside the rim of 0.3; a larger shift would
    // push it over the edge.
    art.Add(Circle(R * 0.88f, 40), base, {-0.025f, 0.025f});
}

void Highlight(SpriteArt& art) { art.Add(Ellipse(R * 0.22f, R * 0.14f), Rgb(1, 1, 1, 0.55f), {-0.1f, 0.12f}, 35.0f); }

SpriteArt DefaultArt() {
    SpriteArt art;
    Body(art, Rgb(0.96f, 0.96f, 0.98f));
    Highlight(art);
    return art;
}

SpriteArt CatArt() {
    SpriteArt art;
    const glm::vec4 fur = Rgb(1.0f, 0.62f, 0.22f);
    // The ears go in before Body, which hides their roots. The left one's lower corners lie about
    // 0.29 and 0.27 from the centre, inside the body's 0.3, while its tip at 0.45 stands clear.
    art.Add(Triangle({-0.27f, 0.1f}, {-0.08f, 0.26f}, {-0.25f, 0.38f}), fur);
    art.Add(Triangle({0.27f, 0.1f}, {0.08f, 0.26f}, {0.25f, 0.38f}), fur);
    art.Add(Triangle({-0.23f, 0.18f}, {-0.13f, 0.26f}, {-0.22f, 0.32f}), Rgb(1.0f, 0.78f, 0.8f));
    art.Add(Triangle({0.23f, 0.18f}, {0.13f, 0.26f}, {0.22f, 0.32f}), Rgb(1.0f, 0.78f, 0.8f));
    Body(art, fur);
    art.Add(Rect(0.05f, 0.16f), Rgb(0.85f, 0.45f, 0.12f), {0.0f, -0.18f});
    art.Add(Ellipse(0.035f, 0.05f), Rgb(0.15f, 0.2f, 0.1f), {-0.09f, 0.08f});
    art.Add(Ellipse(0.035f, 0.05f), Rgb(0.15f, 0.2f, 0.1f), {0.09f, 0.08f});
    art.Add(Triangle({-0.03f, 0.0f}, {0.03f, 0.0f}, {0.0f, -0.035f}), Rgb(0.9f, 0.4f, 0.5f));
    Highlight(art);
    return art;
}

SpriteArt RocketArt() {
    SpriteArt art;
    art.Add(Triangle({-0.14f, -0.26f}, {0.14f, -0.26f}, {0.0f, -0.46f}), Rgb(1.0f, 0.75f, 0.2f));
    art.Add(Triangle({-0.32f, -0.26f}, {-0.16f, -0.1f}, {-0.2f, -0.32f}), Rgb(0.85f, 0.15f, 0.2f));
    art.Add(Triangle({0.32f, -0.26f}, {0.16f, -0.1f}, {0.2f, -0.32f}), Rgb(0.85f, 0.15f, 0.2f));
    Body(art, Rgb(0.92f, 0.25f, 0.28f));
    art.Add(Triangle({-0.16f, 0.18f}, {0.16f, 0.18f}, {0.0f, 0.34f}), Rgb(0.95f, 0.95f, 0.98f));
    art.Add(Circle(0.085f, 24), Rgb(0.35f, 0.75f, 1.0f), {0.0f, 0.0f});
    art.Add(Ring(0.085f, 0.11f, 24), Rgb(0.95f, 0.95f, 0.98f));
    Highlight(art);
    return art;
}

SpriteArt FootballArt() {
    SpriteArt art;
    Body(art, Rgb(0.97f, 0.97f, 0.97f));
    const glm::vec4 black = Rgb(0.1f, 0.1f, 0.12f);
    art.Add(RegularPolygon(5, 0.09f), black);
    for (int i = 0; i < 5; ++i) {
        const float a = glm::radians(90.0f + 72.0f * static_cast<float>(i));
        // Starting at 270 + 72i turns a corner of each outer patch towards the centre. For i = 0
        // the patch sits at (0, 0.215) with its lowest corner at 0.15, facing the middle patch's
        // corner at 0.09.
        art.Add(RegularPolygon(5, 0.065f, 270.0f + 72.0f * static_cast<float>(i)), black,
                {0.215f * std::cos(a), 0.215f * std::sin(a)});
    }
    Highlight(art);
    return art;
}

SpriteArt FormulaArt() {
    SpriteArt art;
    art.Add(Circle(R, 40), Rgb(0.12f, 0.12f, 0.14f));
    art.Add(Ring(R * 0.62f, R * 0.7f, 40), Rgb(0.5f, 0.5f, 0.55f));
    art.Add(Circle(R * 0.6f, 32), Rgb(1.0f, 0.85f, 0.1f));
    // Six bars across the centre make twelve spokes, so the 30 degree steps stop at 150: at 180 a
    // bar would lie on the first one again.
    for (int i = 0; i < 6; ++i) art.Add(Rect(0.03f, 0.3f), Rgb(0.85f, 0.7f, 0.05f), {}, 30.0f * static_cast<float>(i));
    art.Add(Circle(0.05f, 16), Rgb(0.2f, 0.2f, 0.22f));
    Highlight(art);
    return art;
}

SpriteArt RabbitArt() {
    SpriteArt art;
    const glm::vec4 fur = Rgb(0.98f, 0.9f, 0.95f);
    art.Add(Ellipse(0.07f, 0.2f), fur, {-0.1f, 0.33f}, 12.0f);
    art.Add(Ellipse(0.07f, 0.2f), fur, {0.1f, 0.33f}, -12.0f);
    art.Add(Ellipse(0.035f, 0.14f), Rgb(1.0f, 0.6f, 0.72f), {-0.1f, 0.33f}, 12.0f);
    art.Add(Ellipse(0.035f, 0.14f), Rgb(1.0f, 0.6f, 0.72f), {0.1f, 0.33f}, -12.0f);
    Body(art, fur);
    art.Add(Circle(0.035f, 16), Rgb(0.2f, 0.15f, 0.2f), {-0.09f, 0.06f});
    art.Add(Circle(0.035f, 16), Rgb(0.2f, 0.15f, 0.2f), {0.09f, 0.06f});
    art.Add(Ellipse(0.04f, 0.028f), Rgb(1.0f, 0.5f, 0.65f), {0.0f, -0.03f});
    Highlight(art);
    return art;
}

SpriteArt TurtleArt() {
    SpriteArt art;
    const glm::vec4 skin = Rgb(0.55f, 0.8f, 0.35f);
    art.Add(Ellipse(0.09f, 0.11f), skin, {0.0f, 0.3f});
    art.Add(Ellipse(0.08f, 0.05f), skin, {-0.25f, 0.17f}, 30.0f);
    art.Add(Ellipse(0.08f, 0.05f), skin, {0.25f, 0.17f}, -30.0f);
    art.Add(Ellipse(0.08f, 0.05f), skin, {-0.25f, -0.17f}, -30.0f);
    art.Add(Ellipse(0.08f, 0.05f), skin, {0.25f, -0.17f}, 30.0f);
    Body(art, Rgb(0.2f, 0.55f, 0.3f));
    const glm::vec4 plate = Rgb(0.32f, 0.7f, 0.38f);
    art.Add(RegularPolygon(6, 0.085f, 0.0f), plate);
    for (int i = 0; i < 6; ++i) {
        const float a = glm::radians(30.0f + 60.0f * static_cast<float>(i));
        // The plates need no turn of their own, since a hexagon looks the same after 60 degrees.
        // They sit at 30 + 60i, opposite the flat sides of the middle one, with a gap of about
        // 0.03.
        art.Add(RegularPolygon(6, 0.07f, 0.0f), plate, {0.165f * std::cos(a), 0.165f * std::sin(a)});
    }
    Highlight(art);
    return art;
}

SpriteArt MagicBallArt() {
    SpriteArt art;
    Body(art, Rgb(0.1f, 0.1f, 0.14f));
    art.Add(Circle(0.13f, 32), Rgb(0.95f, 0.95f, 1.0f));
    art.Add(Circle(0.1f, 32), Rgb(0.15f, 0.2f, 0.6f));
    art.Add(Triangle({-0.06f, 0.04f}, {0.06f, 0.04f}, {0.0f, -0.06f}), Rgb(0.45f, 0.75f, 1.0f));
    Highlight(art);
    return art;
}

SpriteArt LionArt() {
    SpriteArt art;
    art.Add(engine::Shapes::Star(14, 0.3f, 0.4f), Rgb(0.78f, 0.38f, 0.1f));
    Body(art, Rgb(1.0f, 0.78f, 0.3f));
    art.Add(Ellipse(0.03f, 0.045f), Rgb(0.2f, 0.12f, 0.05f), {-0.09f, 0.07f});
    art.Add(Ellipse(0.03f, 0.045f), Rgb(0.2f, 0.12f, 0.05f), {0.09f, 0.07f});
    art.Add(Ellipse(0.07f, 0.05f), Rgb(1.0f, 0.9f, 0.65f), {0.0f, -0.06f});
    art.Add(Triangle({-0.035f, -0.02f}, {0.035f, -0.02f}, {0.0f, -0.06f}), Rgb(0.35f, 0.18f, 0.1f));
    Highlight(art);
    return art;
}

engine::PrefabRef MakeBall(const std::string& name, SpriteArt art, const EffectTemplates& effects) {
    // The builder keeps its own copies of the drawing and the effect templates, because it runs
    // later, when a ball is made, and can run more than once.
    return engine::MakePrefab(name, [art = std::move(art), effects](engine::GameObject& root) {
        root.tag = "Player";
        root.transform().localPosition = {0.0f, BallStartY, 0.0f};
        auto* collider = root.AddComponent<engine::CircleCollider2D>();
        collider->radius = R;
        root.AddComponent<engine::Rigidbody2D>();
        art.Build(root, 20, -0.01f);
        engine::GameObject* shield = root.engine().CreateObject("Shield");
        shield->transform().SetParent(&root.transform(), false);
        SpriteArt glow;
        // The glow reaches 0.465 against the ball's 0.3, but it is only drawn: the shield gets no
        // collider here, so the ball's touching size stays R.
        glow.Add(Circle(R * 1.55f, 40), Rgb(0.4f, 0.9f, 1.0f, 0.22f));
        glow.Add(Ring(R * 1.4f, R * 1.55f, 40), Rgb(0.55f, 0.95f, 1.0f, 0.9f));
        glow.Build(*shield, 30, -0.02f);
        shield->SetActive(false);
        // Added once the shield exists, so that it can be handed over with the effects.
        auto* player = root.AddComponent<Player>();
        player->ExplosionParticles = effects.explosion;
        player->Confetti = effects.confetti;
        player->GemParticles = effects.gemParticles;
        player->Shield = shield;
    });
}

} // namespace

std::vector<BallAsset> MakeBallCatalogue(const EffectTemplates& effects) {
    struct Entry {
        BallName name;
        int prize;
        SpriteArt art;
    };
    std::vector<Entry> entries;
    entries.push_back({BallName::Default, 0, DefaultArt()});
    entries.push_back({BallName::Cat, 100, CatArt()});
    entries.push_back({BallName::Rocket, 150, RocketArt()});
    entries.push_back({BallName::Football, 200, FootballArt()});
    entries.push_back({BallName::Formula, 250, FormulaArt()});
    entries.push_back({BallName::Rabbit, 300, RabbitArt()});
    entries.push_back({BallName::Turtle, 400, TurtleArt()});
    entries.push_back({BallName::MagicBall, 500, MagicBallArt()});
    entries.push_back({BallName::Lion, 750, LionArt()});
    std::vector<BallAsset> catalogue;
    for (Entry& e : entries) {
        BallAsset asset;
        asset.Name = e.name;
        asset.Prize = e.prize;
        // Bake has to come before MakeBall, whose argument moves the drawing out of the entry and
        // leaves nothing reliable to bake.
        asset.ShopSprite = e.art.Bake(1.0f);
        asset.Prefab = MakeBall(std::string(ToString(e.name)), std::move(e.art), effects);
        catalogue.push_back(std::move(asset));
    }
    return catalogue;
}

} // namespace velkar
