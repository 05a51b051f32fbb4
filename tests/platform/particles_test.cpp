// Particle systems follow the game clock: delay, duration, particle lifetime, stop and clear.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/particles.h"

namespace grell {
namespace {

class ParticlesTest : public ::testing::Test {
protected:
    ParticleSystem* Make(const std::string& name, Transform* parent, float duration, float delay, float lifetime) {
        GameObject* object = engine.scene().CreateObject(name, parent);
        object->SetActive(false);
        auto* p = object->AddComponent<ParticleSystem>();
        p->loop = false;
        p->playOnAwake = false;
        p->duration = duration;
        p->startDelay = delay;
        p->startLifetime = lifetime;
        object->SetActive(true);
        return p;
    }
    void Seconds(float s) { engine.StepFrames(static_cast<int>(s / 0.02f + 0.5f), 0.02f); }
    Engine engine;
};

TEST_F(ParticlesTest, AliveWhileEmittingAndWhileParticlesLive) {
    ParticleSystem* blast = Make("Explosion", nullptr, 1.0f, 0.5f, 0.3f);
    EXPECT_FALSE(blast->IsAlive());
    blast->Play();
    Seconds(0.2f);
    EXPECT_TRUE(blast->isPlaying());  // waiting out its delay
    EXPECT_FALSE(blast->isEmitting());
    Seconds(0.5f);  // 0.7 s
    EXPECT_TRUE(blast->isEmitting());
    Seconds(0.9f);  // 1.6 s: emission ended at 1.5, the last particles live to 1.8
    EXPECT_FALSE(blast->isEmitting());
    EXPECT_TRUE(blast->IsAlive());
    Seconds(0.3f);  // 1.9 s
    EXPECT_FALSE(blast->IsAlive());
    EXPECT_FALSE(blast->isPlaying());

    // Paused game time holds the effect where it is.
    blast->Play();
    engine.clock().SetTimeScale(0);
    Seconds(5);
    EXPECT_TRUE(blast->IsAlive());
}

TEST_F(ParticlesTest, StopLetsParticlesLiveAndClearRemovesThemWithChildren) {
    ParticleSystem* fire = Make("Fire", nullptr, 5.0f, 0, 2.0f);
    fire->loop = true;
    ParticleSystem* smoke = Make("Smoke", &fire->transform(), 5.0f, 0, 4.0f);
    smoke->loop = true;
    fire->Play();
    EXPECT_TRUE(smoke->isPlaying());
    Seconds(10);
    EXPECT_TRUE(fire->isPlaying());  // looping

    fire->Stop();
    Seconds(1);
    EXPECT_FALSE(fire->isPlaying());
    EXPECT_TRUE(fire->IsAlive(false));
    Seconds(1.5f);  // fire's particles are gone, smoke's still live
    EXPECT_FALSE(fire->IsAlive(false));
    EXPECT_TRUE(fire->IsAlive());

    fire->Clear();
    EXPECT_FALSE(fire->IsAlive());
    EXPECT_TRUE(fire->isStopped());

    // Deactivating stops and clears; activating again plays when the system plays on awake.
    smoke->playOnAwake = true;
    smoke->Play();
    smoke->gameObject().SetActive(false);
    EXPECT_FALSE(smoke->IsAlive());
    smoke->gameObject().SetActive(true);
    EXPECT_TRUE(smoke->isPlaying());
}

TEST_F(ParticlesTest, LegacyEmitterKeepsItsLifetime) {
    engine.LoadSceneFromData(Json::parse(R"({"objects": [{"name": "Sparks",
        "components": [{"class": "LegacyParticleEmitter", "fields": {"maxLifetime": 1.5}}]}]})"));
    auto* emitter = engine.scene().Find("Sparks")->GetComponent<LegacyParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->maxLifetime, 1.5f);
}

}  // namespace
}  // namespace grell
