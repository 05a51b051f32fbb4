// Fuzzes the movement update a copy of another machine's character receives ("updateMovement"):
// the input's bytes are the pose's seven floats (position, then rotation w x y z), as any bit
// pattern can arrive. Whatever arrives, the copy keeps a finite position and a unit rotation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/constants.h"
#include "net/message_set.h"
#include "net/movement_update.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace {

grell::Engine& TheEngine() {
    static grell::Engine engine{grell::EngineOptions{}};
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    grell::Log::SetStderrLevel(grell::LogType::Exception, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    float f[7] = {0, 0, 0, 1, 0, 0, 0};
    std::memcpy(f, data, size < sizeof f ? size : sizeof f);
    grell::Engine& engine = TheEngine();
    grell::Engine::Scope scope(engine);
    grell::Constants::IS_SINGLE_PLAYER = false;
    grell::GameObject* copy = engine.scene().CreateObject("Copy");
    copy->AddComponent<grell::MovementUpdate>();
    const grell::Vector3 position{f[0], f[1], f[2]};
    const grell::Quaternion rotation(f[3], f[4], f[5], f[6]);
    copy->GetComponent<grell::MovementUpdate>()->Call(grell::NetNames::kUpdateMovement, {position, rotation});
    const grell::Vector3 p = copy->transform().position();
    const grell::Quaternion q = copy->transform().rotation();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(std::fabs(length - 1.0f) < 1e-3f)) __builtin_trap();
    engine.scene().DestroyImmediate(copy);
    return 0;
}
