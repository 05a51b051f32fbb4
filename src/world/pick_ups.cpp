#include "world/pick_ups.h"

#include <fmt/format.h>

#include <cstring>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/physics/collider.h"

namespace grell {

namespace N = PickUpNames;

GRELL_REGISTER(Supplement, Component) {
    b.Field("SuplementType", &Supplement::suplementType);
    b.Field("myParent", &Supplement::myParent);
    b.Field("id", &Supplement::id);
    b.Field("timer", &Supplement::timer);
    b.Field("baseID", &Supplement::baseID);
    b.Method(std::string(N::kStartTimer), &Supplement::StartTimer);
    b.Method(std::string(N::kDeactivate), &Supplement::Deactivate);
}

void Supplement::OnEnable() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    spinning = transform().Find(N::kSpinningModel);
}

SupplementHelper* Supplement::Record() const {
    auto& records = SupplementDrops::Current().droppedEver;
    if (sh < 0 || sh >= static_cast<int>(records.size())) return nullptr;
    SupplementHelper& record = records[static_cast<std::size_t>(sh)];
    return record.id == id ? &record : nullptr;
}

void Supplement::Update() {
    Transform* spun = spinning.Get();
    Transform& turned = spun ? *spun : transform();
    // As Transform::Rotate about its own axes, with the step's turn kept from frame to frame.
    const float angle = N::kSpinDegreesPerSecond * Time::deltaTime();
    if (!spinKnown_ || std::memcmp(&angle, &spinAngle_, sizeof angle) != 0) {
        spinKnown_ = true;
        spinAngle_ = angle;
        spinStep_ = Quat::Euler({0, angle, 0});
    }
    turned.SetLocalRotation(glm::normalize(turned.localRotation() * spinStep_));
    timer = timer > 0 ? timer - Time::deltaTime() : 0;
    if (timer < 0) timer = 0;
    // The records are kept where drops are recorded (the hosting machine) and where a late joiner
    // placed them; either way the record follows the remaining lifetime.
    if (SupplementHelper* record = Record()) record->timer = timer;
}

void Supplement::StartTimer(float seconds) {
    timer = seconds;
    CancelInvoke(N::kDeactivate);
    Invoke(N::kDeactivate, seconds);
    // This drop's record is the latest one of this instance; the earlier ones are drops that are
    // over (the instance came back to its pool), so they no longer count as lying around.
    auto& records = SupplementDrops::Current().droppedEver;
    sh = -1;
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
        SupplementHelper& record = records[static_cast<std::size_t>(i)];
        if (record.id != id) continue;
        if (sh < 0)
            sh = i;
        else
            record.isActive = false;
    }
}

void Supplement::ReturnToHolder() {
    if (myParent.empty()) myParent = std::string(N::kDefaultHolder);
    GameObject* holder = engine().scene().Find(myParent);
    if (!holder) holder = engine().scene().CreateObject(myParent);
    transform().SetParent(&holder->transform());
}

void Supplement::Deactivate() {
    CancelInvoke(N::kDeactivate);
    ReturnToHolder();
    gameObject().SetActive(false);
}

void Supplement::OnTriggerEnter(Collider& other) {
    Collect(other.gameObject());
}

bool Supplement::Collect(GameObject& collector) {
    if (!gameObject().activeInHierarchy() || !collector.CompareTag(N::kPlayerTag)) return false;
    GameManager* gm = gManager.Get();
    if (!gm) {
        gManager = engine().scene().FindObjectOfType<GameManager>();
        gm = gManager.Get();
    }
    if (!gm || gm->iAmDead) return false;
    if (&collector != Helpers::GetShooter()) return false;
    auto* hub = collector.GetComponent<CharConnector>();
    if (!hub || hub->isAI) return false;

    switch (suplementType) {
        case SuplementType::Bullet:
            if (const GunPtr& gun = gm->GunSelected()) hub->AddSupplement(gun->ID);
            gm->ShowBullets();
            gm->ChickNotification(std::string(N::kAmmoCollected));
            break;
        case SuplementType::Coin: {
            gm->AddCoins(1);
            auto content = Helpers::DataCont();
            if (content && content->videoRewardType == videoReward::Coins)
                Prefs::SetInt(N::kCollectedCoinsKey, Prefs::GetInt(N::kCollectedCoinsKey, 0) + 1);
            gm->ChickNotification(std::string(N::kCoinCollected));
            break;
        }
        case SuplementType::MedicKit:
            gm->PickedUpFullHealth();
            gm->ChickNotification(std::string(N::kFullHealth));
            break;
        default:
            Log::Warning(fmt::format("Pick-up '{}' has no kind {}", name(), static_cast<int>(suplementType)), "world");
            break;
    }
    gm->IncreaseSuplemetsPickup(baseID);
    gm->CallTurnSupplementOverNetwork(id);
    // The collector's machine marks its own record too: a later joiner must not get it again.
    gm->MarkSupplementRecordsInactive(id);
    Deactivate();
    return true;
}

}  // namespace grell
