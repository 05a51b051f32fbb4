/*
 * Lowers the single-player avatar's health and shows health and names over other characters. A
 * hit, a lava tick or a squeeze between two walls each lowers the counter, refreshes the bar and
 * the warning button, and at zero reports the death to the game manager; after that, damage is
 * ignored. The label measures in Update and draws in OnGUI from the stored result, while the
 * nameplate turns only when it or the camera has moved. The joining helper works once and then
 * disables itself. Other objects are held through Refs and checked for null, since they may be
 * absent.
 */
#include "combat/player_health.h"

#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace Names = CombatNames;

// These names are how messages and routines reach the methods. The lava routine is registered
// under the same constant that starts and stops it, so the three must change together.
GRELL_REGISTER(PlayerHealth, Component) {
    b.Field("health", &PlayerHealth::health);
    b.Method("GetDamaged", &PlayerHealth::GetDamaged);
    b.Method("GetDamagedEnvirement", &PlayerHealth::GetDamagedEnvirement);
    b.Method("DmGByLava", &PlayerHealth::DmGByLava);
    b.Method("StopDmgByLava", &PlayerHealth::StopDmgByLava);
    b.Method(std::string(Names::kLavaDmg), &PlayerHealth::LavaDmg);
}

GRELL_REGISTER(PlayerLabel, Component) {
    b.Field("minimumZ", &PlayerLabel::minimumZ);
    b.Field("labelTop", &PlayerLabel::labelTop);
    b.Field("labelWidth", &PlayerLabel::labelWidth);
    b.Field("labelHeight", &PlayerLabel::labelHeight);
    b.Field("barTop", &PlayerLabel::barTop);
    b.Field("healthBarHeight", &PlayerLabel::healthBarHeight);
    b.Field("healthBarLeft", &PlayerLabel::healthBarLeft);
    b.Field("adjustment", &PlayerLabel::adjustment);
    b.Field("playerName", &PlayerLabel::playerName);
}

GRELL_REGISTER(LookAtLocalPlayer, Component) {}

GRELL_REGISTER(AssignHealth, Component) {
    b.Field("waitTime", &AssignHealth::waitTime);
    b.Method("AssignHealthOnJoiningGame", &AssignHealth::AssignHealthOnJoiningGame);
}

GRELL_REGISTER(SniperCollider, Component) {}

// --- the single-player avatar's health ------------------------------------------------------------

void PlayerHealth::Start() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
    if (GameObject* bar = engine().scene().Find("Health")) progressBar = bar->GetComponent<UiSlider>();
    if (UiSlider* bar = progressBar.Get()) {
        bar->SetMaxValue(100);
        bar->SetMinValue(0);
    }
    // Overwrites any health set before Start, and comes after the range so that the bar shows a
    // full 100.
    SetHealth(100);
}

// Does not clamp: 10 health less 30 damage leaves -20, which is why the death tests use <= 0. The
// bar is set without notifying its listeners.
void PlayerHealth::SetHealth(int value) {
    health = value;
    if (UiSlider* bar = progressBar.Get()) bar->SetValueWithoutNotify(static_cast<float>(health));
}

// The manager's flag counts too, so an avatar it has declared dead takes no more damage even with
// health left. As both damage methods ask this first, a death is reported once and not again on
// later hits.
bool PlayerHealth::Dead() {
    GameManager* gm = gManager.Get();
    return health <= 0 || (gm && gm->iAmDead);
}

void PlayerHealth::LowHealthWarning() {
    GameManager* gm = gManager.Get();
    GameObject* button = gm ? gm->HudObject(Names::kBtnFullHP) : nullptr;
    if (!button) return;
    auto* tween = button->GetComponent<OrvTween>();
    // A stopped tween can leave the button part way through its colour change, so white is put
    // back by hand.
    if (health >= Names::kLowHealthWarning) {
        if (tween) tween->Stop();
        if (auto* image = button->GetComponent<UiImage>()) image->color = Color::White;
    } else if (tween) {
        tween->Play();
    }
}

void PlayerHealth::GetDamagedEnvirement(int damage) {
    if (Dead()) return;
    SetHealth(health - damage);
    // Reads the new health, so it has to follow SetHealth.
    LowHealthWarning();
    if (health <= 0) {
        if (GameManager* gm = gManager.Get()) gm->Call(Names::kIamDead);
    }
}

void PlayerHealth::GetDamaged(int damage, int side) {
    if (Dead()) return;
    SetHealth(health - damage);
    LowHealthWarning();
    GameManager* gm = gManager.Get();
    // Shown for a lethal hit as well, before the death is reported.
    if (gm) gm->Call(Names::kShowHitedEffect, {side});
    if (health <= 0) {
        StopDmgByLava();
        if (gm) gm->Call(Names::kIamDead);
    }
}

void PlayerHealth::DmGByLava() {
    // Without this guard a second lava contact would start a second routine and double the damage.
    if (startedLavaCorutine) return;
    Log::Info(Names::kStartedLava, Names::kLogTag);
    startedLavaCorutine = true;
    StartRoutine(Names::kLavaDmg);
}

void PlayerHealth::StopDmgByLava() {
    if (!startedLavaCorutine) return;
    Log::Info(Names::kStoppedLava, Names::kLogTag);
    StopRoutine(Names::kLavaDmg);
    startedLavaCorutine = false;
}

Routine PlayerHealth::LavaDmg() {
    while (true) {
        // The first tick comes before any wait. From 100 health the twentieth tick kills, about 19
        // seconds after the first. Only StopRoutine ends the loop; ticks on a dead avatar change
        // nothing.
        GetDamagedEnvirement(5);
        co_await WaitSeconds{1.0f};
    }
}

void PlayerHealth::Update() {
    // Touching both walls at once is a crush, and 100 damage is the full starting health. The test
    // runs every frame, but the death check lets only the first one count.
    if (left && right) GetDamagedEnvirement(100);
}

void PlayerHealth::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag("WallLeft")) left = true;
    if (other.gameObject().CompareTag("WallRight")) right = true;
}

void PlayerHealth::OnTriggerExit(Collider& other) {
    if (other.gameObject().CompareTag("WallLeft")) left = false;
    if (other.gameObject().CompareTag("WallRight")) right = false;
}

// --- the legacy label -----------------------------------------------------------------------------

void PlayerLabel::Awake() {
    // The local player needs no label over itself. An object without a network view keeps its
    // label.
    if (auto* view = gameObject().GetComponent<NetworkView>(); view && view->isMine()) {
        SetEnabled(false);
        return;
    }
    myTransform = &transform();
    myCamera = Camera::main();
    // Health sits on this named child. Without it the name is still drawn, but the bar stays at
    // its starting length of 0.
    if (Transform* body = transform().Find("Zombie1")) HDScript = body->gameObject().GetComponent<HealthAndDamage>();
    myStyle.textColor = Constants::TEAM_PLAYER == 1 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1};
    myStyle.fontSize = 12;
    myStyle.fontStyle = GuiFontStyle::Bold;
    myStyle.clipping = GuiClipping::Overflow;
}

void PlayerLabel::Update() {
    if (!myCamera) myCamera = Camera::main();
    Camera* camera = myCamera.Get();
    if (!camera) return;
    // In camera space z is the distance ahead of the camera, which OnGUI uses to decide whether to
    // draw.
    cameraRelativePosition = camera->transform().InverseTransformPoint(transform().position());
    // Without a health source or a maximum the bar keeps its length.
    HealthAndDamage* health = HDScript.Get();
    if (!health) return;
    if (health->Health() <= 0) {
        healthBarLength = 1;
    } else if (health->MaxHealth() > 0) {
        // The length is a percentage in pixels, matching the 100-wide box: 45 of 150 gives 30.
        // Converting to float first avoids integer division.
        healthBarLength = static_cast<float>(health->Health()) * 100.0f / static_cast<float>(health->MaxHealth());
    }
}

void PlayerLabel::OnGUI() {
    Camera* camera = myCamera.Get();
    // A point behind the camera can still project onto the screen, so only those farther ahead
    // than minimumZ are drawn.
    if (!camera || !(cameraRelativePosition.z > minimumZ)) return;
    worldPosition = transform().position() + Vector3{0, adjustment, 0};
    screenPosition = camera->WorldToScreen(worldPosition);
    const float x = screenPosition.x;
    // Screen y grows upwards and GUI y downwards: on a 720-high display, y 500 becomes 220.
    const float top = static_cast<float>(Display::Of(engine()).height()) - screenPosition.y;
    const float barLeft = x - static_cast<float>(healthBarLeft / 2);
    ImmediateGui& gui = ImmediateGui::Of(engine());
    // The background goes first, at full width, so that the health texture lies on top of it.
    gui.Box(Rect{barLeft, top - static_cast<float>(barTop), 100, static_cast<float>(healthBarHeight)});
    gui.DrawTexture(
        Rect{barLeft, top - static_cast<float>(barTop), healthBarLength, static_cast<float>(healthBarHeight)},
        healthTex);
    gui.Label(Rect{x - static_cast<float>(labelWidth / 2), top - static_cast<float>(labelTop),
                   static_cast<float>(labelWidth), static_cast<float>(labelHeight)},
              playerName, myStyle);
}

// --- the world nameplate's billboard ---------------------------------------------------------------

namespace {

// Below this share of the line's square length across the ground, the camera counts as straight
// above or below the plate.
constexpr float kSteepLook = 1e-6f;

}  // namespace

void LookAtLocalPlayer::Start() {
    if (Constants::IS_SINGLE_PLAYER) gameObject().SetActive(false);
}

void LookAtLocalPlayer::Update() {
    if (Constants::IS_SINGLE_PLAYER) return;
    if (GameObject* camera = Helpers::GetMainCameraGO()) localPlayerCam = &camera->transform();
    auto container = Helpers::DataCont();
    if (container && !container->useNameplates) {
        // An inactive object gets no Update, so switching nameplates on again needs other code to
        // reactivate this one.
        gameObject().SetActive(false);
        return;
    }
    Transform* target = localPlayerCam.Get();
    if (!target) return;
    if (faced_.Get() == target && target->worldPoseStamp() == facedStamp_ && transform().worldPoseStamp() == ownStamp_)
        return;
    Transform& self = transform();
    // The plate shows its back to the camera (a look at the camera turned half round its own up,
    // with its tilt mirrored), which is a look along the line from the camera through the plate.
    // Under a parent that only yaws, as a character does, that look is the plate's rotation
    // itself; otherwise, and for a camera almost straight above or below, the turn is made as
    // such.
    const Transform* parent = self.parent();
    const Quaternion above = parent ? parent->rotation() : Quat::Identity();
    const Vector3 away = self.position() - target->position();
    const float flat = away.x * away.x + away.z * away.z;
    // A camera 10 above and 0.005 aside gives flat 0.000025 against a limit of about 0.0001, so it
    // takes the other branch; 0.02 aside gives 0.0004 and passes. Near the vertical, a look along
    // the line has almost no defined heading. A parent with x and z of zero only yaws.
    if (above.x == 0 && above.z == 0 && flat > kSteepLook * Vec3::SqrMagnitude(away)) {
        self.SetRotation(Quat::LookRotation(away, Vec3::Up));
    } else {
        self.LookAt(*target);
        const Vector3 e = self.localEulerAngles();
        self.SetLocalEulerAngles({-e.x, e.y - 180.0f, e.z});
    }
    faced_ = target;
    facedStamp_ = target->worldPoseStamp();
    // Read after the turn, because the turn itself can change this stamp; an earlier reading would
    // never match and the plate would turn every frame.
    ownStamp_ = transform().worldPoseStamp();
}

// --- team health on joining --------------------------------------------------------------------------

void AssignHealth::AssignHealthOnJoiningGame() {
    // Emptied first, so a repeated call does not list a player twice.
    redTeamPlayers.clear();
    blueTeamPlayers.clear();
    for (GameObject* o : engine().scene().FindGameObjectsWithTag("RedTeamTrigger")) redTeamPlayers.emplace_back(o);
    for (GameObject* o : engine().scene().FindGameObjectsWithTag("BlueTeamTrigger")) blueTeamPlayers.emplace_back(o);
    for (auto* list : {&redTeamPlayers, &blueTeamPlayers}) {
        for (const Ref<GameObject>& member : *list) {
            GameObject* object = member.Get();
            auto* health = object ? object->GetComponent<HealthAndDamage>() : nullptr;
            // Passes through the clamp to 0..maxHealth, so a previous health above the maximum is
            // cut down to it.
            if (health) health->SetHealth(health->PreviousHealth());
        }
    }
    SetEnabled(false);
}

}  // namespace grell
