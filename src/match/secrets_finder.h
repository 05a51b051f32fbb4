#pragma once
// A secret spot of a map: an invisible trigger volume the match manager places at a "SecretPlace"
// for each secret of the map the player has not found yet. The local player
// walking in collects it: the map's Secret achievement advances once for this spot's id, the notice
// "<map> secret found" shows, and the spot goes. Bots and other players' copies change nothing.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameManager;

class SecretsFinder : public Component {
    GRELL_COMPONENT(SecretsFinder)
public:
    int ID = 0;        // the spot's number among its map's secret spots (the achievement's unique id)
    std::string Name;  // "secret" + map name + ID
    Ref<GameManager> gManager;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    // Collects the spot when `collector` is the local player (false: nothing happened).
    bool Collect(GameObject& collector);
    void CheckSecretSpots() {}
};

}  // namespace grell
