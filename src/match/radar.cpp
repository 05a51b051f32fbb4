/*
 * Keeps a list of character and dot pairs and one of creature and dot pairs, and moves the dots
 * each frame relative to the local player. The roster refresh rebuilds the first list from
 * scratch, while creatures come and go one at a time by view id; both take their dots from one
 * shared pool. Whether the radar was bought lives in a preference, which the radar reads when it
 * wakes and the purchase button reads at its start and sets after charging the coins. Awake has to
 * run before any dot can be taken, as it finds the template and the container.
 */
#include "match/radar.h"

#include <fmt/format.h>

#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace Names = MatchNames;

GRELL_REGISTER(RadarZui, Component) {
    b.Field("maxDistance", &RadarZui::maxDistance);
    // The cast picks the overload without arguments, since a call by name brings no list; that
    // overload gathers the characters from the manager itself.
    b.Method("RefreshAllTrackers", static_cast<void (RadarZui::*)()>(&RadarZui::RefreshAllTrackers));
    b.Method("AddMonster", &RadarZui::AddMonster);
    b.Method("RemoveMonster", &RadarZui::RemoveMonster);
}

GRELL_REGISTER(RadarControl, Component) {
    b.Method("BuyRadar", &RadarControl::BuyRadar);
}

GRELL_REGISTER(RadarMain, Component) {}

GRELL_REGISTER(RadarMarker, Component) {
    b.Field("markerType", &RadarMarker::markerType);
}

namespace {

// Kept per engine, and as a Ref rather than a pointer, so Current() yields none once the radar is
// destroyed instead of a dangling address.
struct CurrentRadar {
    Ref<RadarZui> radar;
};

void Colour(GameObject* dot, const Color& colour) {
    if (!dot) return;
    if (auto* image = dot->GetComponent<UiImage>()) image->color = colour;
}

float DotWidth(GameObject& dot) {
    auto* rect = dot.GetComponent<UiRect>();
    return rect ? rect->width() : 0.0f;
}

void Place(GameObject& dot, Vector2 at) {
    if (auto* rect = dot.GetComponent<UiRect>())
        rect->SetAnchoredPosition(at);
    else
        dot.transform().SetLocalPosition({at.x, at.y, 0});
}

// A character without HealthAndDamage counts as team 0, which is also the starting value of
// myTeam.
int TeamOf(const Transform& character) {
    auto* health = character.gameObject().GetComponent<HealthAndDamage>();
    return health ? health->myTeam : 0;
}

}  // namespace

// --- the radar ----------------------------------------------------------------------------------

RadarZui* RadarZui::Current() {
    return EngineLocal<CurrentRadar>::Current().radar.Get();
}

void RadarZui::Awake() {
    Transform* container = transform().Find(Names::kDotContainer);
    objectParent = container;
    if (container && container->childCount() > 0) {
        // The container's first child serves as the template for the pool. Without one pointPrefab
        // stays empty, and TakeDot then returns null, so the radar runs on without dots.
        pointPrefab = &container->GetChild(0)->gameObject();
        Helpers::Pool(*pointPrefab, container, pointPool, Names::kRadarDots);
    } else {
        Log::Error(fmt::format("The radar has no dot template under \"{}\"", Names::kDotContainer), "match");
    }
    gman = engine().scene().FindObjectOfType<GameManager>();
    if (GameManager* gm = gman.Get()) gm->myRadar = this;
    EngineLocal<CurrentRadar>::Current().radar = this;
    // Comes last because it may switch this object off; by then the manager and Current() both
    // know the radar, so the purchase button can still reach it and show it.
    ApplyVisibility();
}

void RadarZui::ApplyVisibility() {
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    // A first run stores an explicit 0, so later readers find the key and take the "not bought"
    // path.
    if (!Prefs::HasKey(Names::kRadarKey)) {
        Prefs::SetInt(Names::kRadarKey, 0);
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(!single && Prefs::GetInt(Names::kRadarKey, 0) == 1);
}

// World x and z map to the dot's x and y, and height is ignored. The offset is the share of
// maxDistance times the dot's width: with maxDistance 10 and a dot 8 wide, something 5 units along
// x lands at 4. Nothing is clamped, so at 20 units it lands at 16. A missing centre or a zero
// maxDistance gives the middle, which avoids a division by zero.
Vector2 RadarZui::DotPosition(const Vector3& world, float dotWidth) const {
    const Transform* centre = referencePoint.Get();
    if (!centre || maxDistance == 0) return {0, 0};
    const Vector3 c = centre->position();
    return {(world.x - c.x) / maxDistance * dotWidth, (world.z - c.z) / maxDistance * dotWidth};
}

void RadarZui::Update() {
    if (pointConnectorDict.empty()) return;
    Transform* centre = referencePoint.Get();
    // The local player may appear later than the radar, so the search is repeated each frame until
    // it succeeds. The frame that finds it only records the transform and team; placing starts
    // with the next one.
    if (!centre) {
        if (GameObject* shooter = Helpers::GetShooter()) {
            referencePoint = &shooter->transform();
            myTeam = TeamOf(shooter->transform());
        }
        return;
    }
    for (const auto& [character, dot] : pointConnectorDict) {
        Transform* t = character.Get();
        GameObject* d = dot.Get();
        // A list built before the reference point was known can hold the local player, whose dot
        // is not moved. Refs of destroyed characters or dots read as null and are passed over
        // until the next refresh.
        if (!t || !d || t == centre) continue;
        Place(*d, DotPosition(t->position(), DotWidth(*d)));
    }
    if (Transform* container = objectParent.Get())
        container->SetLocalRotation(Quat::Euler(0, 0, centre->eulerAngles().y));
    if (!Constants::HUNTER.Of(engine())) return;
    for (const auto& [monster, dot] : pointConnectorDictMonster) {
        Transform* t = monster.monsterTransform.Get();
        GameObject* d = dot.Get();
        if (t && d) Place(*d, DotPosition(t->position(), DotWidth(*d)));
    }
}

GameObject* RadarZui::TakeDot() {
    GameObject* prefab = pointPrefab.Get();
    Transform* container = objectParent.Get();
    if (!prefab || !container) return nullptr;
    return Helpers::GetFromPool(*prefab, container, pointPool);
}

void RadarZui::RefreshAllTrackers(const std::vector<GameObject*>& newList) {
    allTrackers.clear();
    for (GameObject* character : newList)
        if (character) allTrackers.emplace_back(&character->transform());
    // Switching a dot off gives it back, as RemoveMonster does, so this must come before new dots
    // are taken. Creature dots are in the other list and stay as they are.
    for (const auto& [character, dot] : pointConnectorDict)
        if (GameObject* d = dot.Get()) d->SetActive(false);
    pointConnectorDict.clear();
    const bool deathmatch = Constants::DEATHMACH.Of(engine());
    for (const auto& tracked : allTrackers) {
        Transform* t = tracked.Get();
        if (!t || t == referencePoint.Get()) continue;
        GameObject* dot = TakeDot();
        // With no dot to be had the character is left out of the list, so Update has no
        // half-filled pair for it.
        if (!dot) continue;
        dot->SetName(t->gameObject().name());
        if (deathmatch)
            Colour(dot, kDeathmatchColour);
        else
            Colour(dot, TeamOf(*t) == myTeam ? kOwnTeamColour : kOtherTeamColour);
        pointConnectorDict.emplace_back(t, dot);
    }
}

void RadarZui::RefreshAllTrackers() {
    GameManager* gm = gman.Get();
    if (!gm) return;
    std::vector<GameObject*> characters;
    for (const auto& [key, player] : gm->allPlayers)
        if (GameObject* object = player.Get()) characters.push_back(object);
    RefreshAllTrackers(characters);
}

void RadarZui::AddMonster(Transform* monster, const std::string& viewID) {
    // A view id is entered once; a repeated call keeps the first transform and takes no second
    // dot.
    for (const auto& [helper, dot] : pointConnectorDictMonster)
        if (helper.viewID == viewID) return;
    GameObject* dot = TakeDot();
    if (!dot) return;
    Colour(dot, kCreatureColour);
    pointConnectorDictMonster.emplace_back(RadarMonsterHelper{monster, viewID}, dot);
}

void RadarZui::RemoveMonster(const std::string& viewID) {
    for (auto it = pointConnectorDictMonster.begin(); it != pointConnectorDictMonster.end(); ++it) {
        if (it->first.viewID != viewID) continue;
        if (GameObject* dot = it->second.Get()) dot->SetActive(false);
        pointConnectorDictMonster.erase(it);
        // Erasing invalidates the iterator, so the loop must end here; AddMonster lets each id in
        // once, so no further match is lost.
        return;
    }
}

// --- the purchase button ------------------------------------------------------------------------

void RadarControl::Start() {
    auto* button = gameObject().GetComponent<UiButton>();
    auto bind = [this, button] {
        if (!button) return;
        // Old listeners go first, so that one click cannot run BuyRadar, and charge, twice.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &RadarControl::BuyRadar);
    };
    if (!Prefs::HasKey(Names::kRadarKey)) {
        Prefs::SetInt(Names::kRadarKey, 0);
        gameObject().SetActive(true);
        bind();
        return;
    }
    // Only a stored value of exactly 1 counts as bought.
    const bool bought = Prefs::GetInt(Names::kRadarKey, 0) == 1;
    // Scene 0 is treated as having no match manager, so the radar is looked up in other scenes
    // only.
    if (engine().activeSceneIndex() != 0) {
        if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
        if (GameManager* gm = gManager.Get()) {
            radarM = gm->myRadar;
            if (RadarZui* radar = radarM.Get()) radar->gameObject().SetActive(bought);
        }
    }
    bind();
    gameObject().SetActive(!bought && !Constants::IS_SINGLE_PLAYER.Of(engine()));
}

void RadarControl::BuyRadar() {
    CoinBalance& coins = CoinBalance::Current();
    if (!coins.Present()) return;  // no shop in this game yet
    auto notify = [this](std::string_view text, bool good) {
        // The manager may not have been found at Start, so it is looked up again here and
        // remembered. In scene 0, or when no manager turns up, the message goes by name to
        // whichever components take it.
        GameManager* gm = engine().activeSceneIndex() != 0 ? gManager.Get() : nullptr;
        if (!gm && engine().activeSceneIndex() != 0) {
            gManager = engine().scene().FindObjectOfType<GameManager>();
            gm = gManager.Get();
        }
        if (gm)
            gm->GlobalNotification(std::string(text), good);
        else
            engine().scene().CallOnAll("GlobalNotification", {std::string(text), good});
    };
    // A balance equal to the price is enough: at a price of 35, a player with 35 coins ends with
    // 0. A refusal returns before the balance, the preference or the button is touched.
    if (coins.get() < Constants::RADAR) {
        notify(Constants::NOT_MONEY, false);
        return;
    }
    coins.set(coins.get() - Constants::RADAR);
    Analytics::Of(engine()).Design(Names::kRadarEvent);
    Prefs::SetInt(Names::kRadarKey, 1);
    gameObject().SetActive(false);
    // In the menu radarM is empty and nothing is shown; the stored 1 lets the radar appear when a
    // match scene wakes it.
    if (RadarZui* radar = radarM.Get()) radar->gameObject().SetActive(true);
    notify(Names::kRadarBought, true);
}

// --- the marker ---------------------------------------------------------------------------------

void RadarMarker::OnEnable() {
    // A marker without a type never searches, and one that has its link does not search again on
    // being re-enabled. After a failed search the next enabling tries once more.
    if (markerType.empty() || radar) return;
    GameManager* gm = engine().scene().FindObjectOfType<GameManager>();
    GameObject* main = gm ? gm->HudObject("radarMain") : nullptr;
    radar = main ? main->GetComponent<RadarMain>() : nullptr;
    if (!radar) Log::Warning(Names::kNoRadar);
}

}  // namespace grell
