#pragma once
// The pick-up supplements: ammunition, a coin or a medical kit dropped by a dying character. A
// pick-up spins, runs out after its lifetime and is collected by the local living player walking
// into it: its effect applies to him alone, it counts towards the supplements achievement, and in
// a hosted game it vanishes on every other machine too. The match manager owns the pools
// (supplements.cpp); the hosting machine's record of every drop is the match's SupplementDrops.
#include <string>

#include "data/catalogue_records.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Collider;
class GameManager;
struct SupplementHelper;

namespace PickUpNames {
inline constexpr std::string_view kStartTimer = "StartTimer";
inline constexpr std::string_view kDeactivate = "Deactivate";
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kDefaultHolder = "Suplements";
// Settings key "CollectedCoins" int: coins collected, read by the menu's double-reward offer.
inline constexpr std::string_view kCollectedCoinsKey = "CollectedCoins";
inline constexpr std::string_view kAmmoCollected = "Ammo collected!";
inline constexpr std::string_view kCoinCollected = "You collected 1 coin!";
inline constexpr std::string_view kFullHealth = "You have full health now!";
inline constexpr float kSpinDegreesPerSecond = 40.0f;
// The child that spins; a pick-up without one spins itself.
inline constexpr std::string_view kSpinningModel = "Model";
}  // namespace PickUpNames

class Supplement : public Component {
    GRELL_COMPONENT(Supplement)
public:
    SuplementType suplementType = SuplementType::Bullet;  // scene data: "SuplementType"
    Ref<GameManager> gManager;
    std::string myParent;  // the holder it returns under; empty means "Suplements"
    int id = -1;           // match-wide instance id, the key on the network and in the records
    float timer = 0;       // remaining lifetime in seconds
    int baseID = 0;        // the catalogue id of its kind
    // The position of this drop's record in the match's drop records; -1 for none. Bound at every
    // drop (StartTimer), so a reused pick-up never writes into the record of an earlier drop.
    int sh = -1;
    // What spins: the model child, so that the pick-up's own pose (and its trigger sphere) stays
    // put and the physics sees no move; none for a pick-up without a model, which spins itself.
    Ref<Transform> spinning;

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    // A delayed Deactivate after `seconds`; the remaining lifetime is `seconds`.
    void StartTimer(float seconds);
    // Ends the pick-up without effect: back under its holder, inactive.
    void Deactivate();
    // The pick-up by `collector` when he is the local living player (false: nothing happened).
    bool Collect(GameObject& collector);
    SupplementHelper* Record() const;
    void ReturnToHolder();

private:
    // The turn of one spin step and the angle it was made for: frames of the same length turn
    // alike, so it is worked out again only when the angle changes (bit for bit).
    bool spinKnown_ = false;
    float spinAngle_ = 0;
    Quaternion spinStep_{1, 0, 0, 0};
};

}  // namespace grell
