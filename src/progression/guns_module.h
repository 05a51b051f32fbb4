#pragma once
// `SetGunsModule`, the shop's list of gun cards (`Gun`, shop_gun.h) in the menu and in the match: one
// card per gun, made from the template "ZuiPrefabs/ModelGun" under the module's own node. At
// creation it takes the player's guns (loaded from "GunData", or a first start's guns), or with
// several characters the chosen character's weapons. It hands the server's time to the cards of
// boosted guns so their countdown starts, and finds a card by gun id for the prize cards.
//
// The cards lie in a row: when the module carries a grid layout it is widened to hold them, so a
// scroll list above it can slide them.
#include <string>
#include <vector>

#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameObject;
class Gun;
class Template;

class SetGunsModule : public Component {
    GRELL_COMPONENT(SetGunsModule)
public:
    std::vector<Ref<Gun>> gunChildren;
    std::shared_ptr<Template> modelPrefab;
    std::vector<Ref<GameObject>> pnlsForZORder;
    bool inMainScene = false;

    void Awake() override;

    // One card per gun, in list order (the cards of an earlier call stay).
    void GenerateInternaly(const std::vector<GunPtr>& gunsAvailable);
    // Every card away, then the cards of the new list.
    void RegenerateData(const std::vector<GunPtr>& gunsForCharacter);
    // The first card of that gun id; none when there is none.
    Gun* FindGunByID(int id);
    // The server's time for the cards of boosted guns: each counts its boost down or ends it. A card
    // whose end time is missing or unreadable is logged and skipped; the others go on.
    void SetBoosterDataAftherGetTimeResponce(const std::string& responce);
    void SetGunPrefabOnOff(bool onOff);

private:
    void FitContent();
};

}  // namespace grell
