#include "scenes/ParticleBurst.h"

#include "platform/render/ParticleSprites.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

using namespace velkar;

// A burst given no colours throws white pieces instead of dividing by an empty list, moves them
// on by its age, fades them out and then takes its object away.
TEST(ParticleBurstTest, WithoutColoursThePiecesAreWhiteAndTheBurstEndsOnTime) {
    engine::Engine engine;
    engine::Ref<engine::GameObject> object(engine.CreateObject("Burst"));
    auto* burst = object->AddComponent<ParticleBurst>();
    burst->count = 5;
    burst->colors.clear();
    burst->lifetime = 0.5f;
    burst->endScale = 0.5f;
    engine.Step(0.1f);

    const auto* pieces = object->GetComponent<engine::ParticleSprites>();
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(pieces->pieces.size(), 5u);
    for (const auto& piece : pieces->pieces) EXPECT_EQ(piece.color, glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(pieces->age, 0.1f);
    EXPECT_NEAR(pieces->alpha, 1.0f - 0.2f * 0.2f * 0.2f, 1e-6f);
    EXPECT_NEAR(pieces->scale, 0.9f, 1e-6f);

    for (int i = 0; i < 5 && object; ++i) engine.Step(0.1f);
    EXPECT_FALSE(object) << "gone once its lifetime is over";
}
