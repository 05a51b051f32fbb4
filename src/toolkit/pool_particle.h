#pragma once
// A pooled particle effect that returns itself to the pool "Particles": when it is handed out it
// plays its particle systems, and after `customTimer` seconds it clears them and goes back.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/services/particles.h"

namespace grell {

class Pool_Particle : public Component {
    GRELL_COMPONENT(Pool_Particle)
public:
    // How long the effect plays; 0 means worked out from its systems before the first frame.
    float customTimer = 0;
    std::vector<Ref<ParticleSystem>> pSys;

    // Added to the longest system (or to the legacy emitter's particle lifetime).
    static constexpr float kTail = 0.25f;

    void OnSpawn();

    void Start() override;

private:
    void Prepare();
    Routine PlayAndReturn();

    bool prepared_ = false;
};

}  // namespace grell
