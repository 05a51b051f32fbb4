/*
 * Registers the avatar's renderer list as a named field and gives one shared material to each
 * renderer still present.
 */
#include "data/avatar_custom_skin.h"

namespace grell {

GRELL_REGISTER(AvatarCustomSkin, Component) {
    b.Field("avatarMesh", &AvatarCustomSkin::avatarMesh);
}

void AvatarCustomSkin::SetMaterial(const std::shared_ptr<Material>& material) {
    for (const Ref<SkinnedMeshRenderer>& mesh : avatarMesh) {
        if (SkinnedMeshRenderer* renderer = mesh.Get()) renderer->SetMaterial(material);
    }
}

}  // namespace grell
