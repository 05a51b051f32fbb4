#pragma once
// On every avatar model: the model's skinned mesh renderers, the ones that take the character's
// skin and vision materials.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/services/render.h"

namespace grell {

class AvatarCustomSkin : public Component {
    GRELL_COMPONENT(AvatarCustomSkin)
public:
    std::vector<Ref<SkinnedMeshRenderer>> avatarMesh;

    // Every renderer of `avatarMesh` still there gets `material`; the others are passed over.
    void SetMaterial(const std::shared_ptr<Material>& material);
};

}  // namespace grell
