#pragma once
// The radar of a networked match: a small circular HUD map around the local player, a dot per other
// player or bot coloured by team and, in hunter mode, a red dot per creature. It is bought once for
// 35 coins with the radar button (menu or HUD); single-player survival never shows it.
//
// RadarZui sits on the HUD's radar panel; the dots are children of its "dotContainer", made from
// the container's first child. RadarZui::Current() is the radar of the match scene in use, for
// callers without a match manager (the spawner, the roster); it reads as none once its scene is
// gone. RadarControl is the purchase button; RadarMain and RadarMarker are link components.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameManager;
class GameObject;
class Transform;

struct RadarMonsterHelper {
    Ref<Transform> monsterTransform;
    std::string viewID;
};

class RadarZui : public Component {
    GRELL_COMPONENT(RadarZui)
public:
    // Dot colours (0 to 255): every character in deathmatch, own and other team, creatures.
    static constexpr Color kDeathmatchColour{1 / 255.0f, 165 / 255.0f, 222 / 255.0f, 1};
    static constexpr Color kOwnTeamColour{1 / 255.0f, 222 / 255.0f, 87 / 255.0f, 1};
    static constexpr Color kOtherTeamColour{222 / 255.0f, 1 / 255.0f, 1 / 255.0f, 1};
    static constexpr Color kCreatureColour{1, 0, 0, 1};

    Ref<GameObject> pointPrefab;
    Ref<Transform> objectParent;
    std::vector<Ref<GameObject>> pointPool;
    std::vector<Ref<Transform>> allTrackers;
    std::vector<std::pair<Ref<Transform>, Ref<GameObject>>> pointConnectorDict;
    std::vector<std::pair<RadarMonsterHelper, Ref<GameObject>>> pointConnectorDictMonster;
    Ref<Transform> referencePoint;
    int myTeam = 0;
    float maxDistance = 10;
    Ref<GameManager> gman;

    // The radar of the match scene in use; none when it is gone.
    static RadarZui* Current();

    void Awake() override;
    void Update() override;
    void RefreshAllTrackers(const std::vector<GameObject*>& newList);
    // By name, after the manager's roster refresh: every character of its `allPlayers`.
    void RefreshAllTrackers();
    void AddMonster(Transform* monster, const std::string& viewID);
    void RemoveMonster(const std::string& viewID);
    // Where a dot of something at `world` lies in the container (before the container's turn).
    Vector2 DotPosition(const Vector3& world, float dotWidth) const;
    // Shown exactly when bought, never in single player.
    void ApplyVisibility();

private:
    GameObject* TakeDot();
};

class RadarControl : public Component {
    GRELL_COMPONENT(RadarControl)
public:
    Ref<RadarZui> radarM;
    Ref<GameManager> gManager;

    void Start() override;
    void BuyRadar();
};

class RadarMain : public Component {
    GRELL_COMPONENT(RadarMain)
};

class RadarMarker : public Component {
    GRELL_COMPONENT(RadarMarker)
public:
    Ref<RadarMain> radar;
    std::string markerType;

    void OnEnable() override;
};

}  // namespace grell
