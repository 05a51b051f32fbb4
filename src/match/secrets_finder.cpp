/*
 * Turns a touch of the trigger volume into one step of the map's Secret achievement. The touch
 * runs through a chain of checks that each leave before anything has changed, so a refused touch
 * has no effect. Only then do the achievement, the notice and the hiding of the spot follow.
 */
#include "match/secrets_finder.h"

#include "data/helpers.h"
#include "data/map.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "progression/achievements.h"

namespace grell {

namespace Names = MatchNames;

GRELL_REGISTER(SecretsFinder, Component) {
    b.Field("ID", &SecretsFinder::ID);
    b.Field("Name", &SecretsFinder::Name);
    b.Method("CheckSecretSpots", &SecretsFinder::CheckSecretSpots);
}

void SecretsFinder::Start() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
}

void SecretsFinder::OnTriggerEnter(Collider& other) {
    Collect(other.gameObject());
}

bool SecretsFinder::Collect(GameObject& collector) {
    if (!gameObject().activeInHierarchy() || !collector.CompareTag(Names::kPlayerTag)) return false;
    if (&collector != Helpers::GetShooter()) return false;
    auto content = Helpers::DataCont();
    if (!content) return false;
    const auto& maps = content->allMapsForGame.MapsForGame();
    // The scene at index 0 has no map: scene 1 reads maps[0], while scene 0 gives -1 and is
    // refused by the range check below.
    const int position = engine().activeSceneIndex() - 1;
    if (position < 0 || position >= static_cast<int>(maps.size())) return false;
    const Map& map = maps[static_cast<std::size_t>(position)];
    Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::Secret, map.ID(), 1, ID);
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    if (GameManager* gm = gManager.Get()) gm->ChickNotification(map.Name() + std::string(Names::kSecretFound));
    // An inactive object fails the first check of this method, so the same spot cannot be counted
    // by a second touch.
    gameObject().SetActive(false);
    return true;
}

}  // namespace grell
