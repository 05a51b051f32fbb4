/*
 * Drives the on-screen feedback of a fight: kill-feed rows, floating damage numbers, side flashes,
 * the hit cross and a pointer that turns towards a tracked player. For rows and numbers, the
 * manager takes an object from a pool and fills it in, and a component on that object runs a timed
 * coroutine that ends by deactivating it. Side flashes are driven by an event instead: ShowHit
 * subscribes to the manager's HitEvent, and a raised side number plays the tween of the matching
 * side. The setup methods have to run first, since the display methods return early without a
 * loaded template.
 */
#include "match/hit_feedback.h"

#include <fmt/format.h>

#include <cmath>

#include "data/data_container.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/services/camera.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "toolkit/camera_audio.h"
#include "toolkit/grid_children_scaler.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace Names = MatchNames;

// Routines here are started by name rather than by pointer, so the coroutine is registered along
// with the field.
GRELL_REGISTER(FadeKillInfo, Component) {
    b.Field("alpha", &FadeKillInfo::alpha);
    b.Method("FadeKillStat", &FadeKillInfo::FadeKillStat);
}

GRELL_REGISTER(DamageGUIFollow, Component) {
    b.Field("widthPercentageFactor", &DamageGUIFollow::widthPercentageFactor);
    b.Field("heightPercentageFactor", &DamageGUIFollow::heightPercentageFactor);
    b.Method("AnimateMe", &DamageGUIFollow::AnimateMe);
    b.Method("StartAnimate", &DamageGUIFollow::StartAnimate);
}

GRELL_REGISTER(ShowHit, Component) {
    b.Field("side", &ShowHit::side);
    b.Field("myTween", &ShowHit::myTween);
    b.Field("img", &ShowHit::img);
    b.Method("onShowHit", &ShowHit::onShowHit);
}

namespace {
// Reads one feature switch, chosen by member pointer. A missing data container counts as switched
// off.
bool SwitchOn(bool DataContainer::*flag) {
    auto content = Helpers::DataCont();
    return content && (*content).*flag;
}
}  // namespace

// --- kill-feed rows -----------------------------------------------------------------------------

UiFadeGroup* FadeKillInfo::Group() {
    // Looked up on first use and then cached; an empty reference is looked up again. The result
    // can be null, so callers test it.
    if (!group_) group_ = gameObject().GetComponent<UiFadeGroup>();
    return group_.Get();
}

// Each activation restarts the row's life at full opacity, which a reused row needs because its
// last fade left alpha at 0. Stopping first keeps two fades from running on the same row.
void FadeKillInfo::OnEnable() {
    alpha = 1;
    if (UiFadeGroup* g = Group()) g->alpha = 1;
    StopRoutine(Names::kFadeKillStat);
    StartRoutine(Names::kFadeKillStat);
}

void FadeKillInfo::OnDisable() {
    StopRoutine(Names::kFadeKillStat);
}

// Holds the row for two seconds, fades it over one more, then deactivates it, so a row lasts about
// three seconds.
Routine FadeKillInfo::FadeKillStat() {
    co_await WaitSeconds{2.0f};
    for (float t = 0; t < 1.0f; t += Time::deltaTime()) {
        alpha = 1 - t;
        if (UiFadeGroup* g = Group()) g->alpha = alpha;
        co_await NextFrame{};
    }
    // The loop ends before it writes a full zero: at 60 frames a second its last t is about 0.98,
    // leaving alpha near 0.02.
    alpha = 0;
    if (UiFadeGroup* g = Group()) g->alpha = 0;
    gameObject().SetActive(false);
}

// --- damage numbers -----------------------------------------------------------------------------

void DamageGUIFollow::OnEnable() {
    myRect = gameObject().GetComponent<UiRect>();
}

void DamageGUIFollow::StartAnimate() {
    StopRoutine(Names::kAnimateMe);
    StartRoutine(Names::kAnimateMe);
}

// Reads the health component's "destroyed" field by name through reflection, so this code needs no
// knowledge of its type. A missing component counts as dead, but a missing or non-boolean field
// counts as alive.
bool DamageGUIFollow::TargetDead() {
    Component* health = HDTarget.Get();
    if (!health) return true;
    const FieldInfo* destroyed = health->GetClass().FindField("destroyed");
    if (!destroyed) return false;
    SaveContext ctx;
    const Json value = destroyed->save(*health, ctx);
    return value.is_boolean() && value.get<bool>();
}

// Needs mCanvas, followTransform and renderingCamera set beforehand, and myRect from OnEnable.
// Without a canvas or rect it ends at once.
Routine DamageGUIFollow::AnimateMe() {
    if (!gameObject().activeInHierarchy() || !mCanvas || !myRect) co_return;
    // A randomRange callback, when set, replaces the engine's random source. The offset is drawn
    // first and the size second, so a scripted callback has to answer in that order.
    auto draw = [this](float lo, float hi) { return randomRange ? randomRange(lo, hi) : Random::Range(lo, hi); };
    // Sizes scale with the canvas. On 1920 by 1080 the sideways offset lies within 192 either way,
    // the label is 54 to 216 on a side, and it climbs 432 over its life.
    const float canvasW = mCanvas->width(), canvasH = mCanvas->height();
    widthPercentageFactor = canvasW * 0.1f;
    heightPercentageFactor = canvasH * 0.4f;
    // A pooled label may still hold the health component of its previous target, so it is looked
    // up again for the new one.
    if (followTransform) HDTarget = followTransform->gameObject().GetComponent("HealthAndDamage");
    const float xOffset = draw(-widthPercentageFactor, widthPercentageFactor);
    const float size = draw(0.05f, 0.2f) * canvasH;
    Vector3 followed = followTransform ? followTransform->position() : Vector3{0, 0, 0};
    bool following = followTransform.Get() != nullptr;
    constexpr float kDuration = 2.0f;
    for (float elapsed = 0; elapsed < kDuration; elapsed += Time::deltaTime()) {
        if (following) {
            if (!HDTarget && followTransform) HDTarget = followTransform->gameObject().GetComponent("HealthAndDamage");
            // Once the target is gone or dead, following stays off for the rest of the run, and
            // the number finishes its climb from the last known position.
            if (!followTransform || (HDTarget && TargetDead()) || (!HDTarget && !followTransform))
                following = false;
            else
                followed = followTransform->position();
        }
        Vector3 screen{0, 0, 0};
        if (renderingCamera) screen = renderingCamera->WorldToScreen(followed);
        if (!myRect) co_return;
        myRect->SetSizeDelta({size, size});
        const float t = elapsed / kDuration;
        // The climb is linear in time: after one of the two seconds t is 0.5, so the label stands
        // half of heightPercentageFactor above the projected point.
        myRect->SetAnchoredPosition({screen.x + xOffset, screen.y + heightPercentageFactor * t});
        co_await EndOfFrame{};
    }
    gameObject().SetActive(false);
}

// --- hit-side flashes ---------------------------------------------------------------------------

void ShowHit::Start() {
    // References already set are kept; the object's own components fill in the missing ones.
    if (!myTween) myTween = gameObject().GetComponent<OrvTween>();
    if (!img) img = gameObject().GetComponent<UiImage>();
    auto* gm = engine().scene().FindObjectOfType<GameManager>();
    if (!gm) {
        Log::Error(Names::kNoManagerForShowHit);
        return;
    }
    gm->HitEvent.Add(this, &ShowHit::onShowHit);
}

// HitEvent carries the side number to its subscribers, so each one filters for its own side.
void ShowHit::onShowHit(int sideName) {
    if (sideName != side || !myTween || !myTween->gameObject().activeInHierarchy()) return;
    // Without this, each hit would leave one more finish handler on the tween.
    myTween->ClearAllEventSubscribers();
    const Ref<UiImage> image = img;
    // The handler holds a reference to the image and tests it, since the image may be gone by the
    // time the tween ends. Zero alpha hides the flash.
    myTween->onTweenFinished.Add(*this, [image] {
        if (image) image->color = Color{1, 1, 1, 0};
    });
    myTween->Play();
}

// --- the match manager's side -------------------------------------------------------------------

int GameManager::GetHitedFromYaws(float attackerYaw, float victimYaw) {
    float d = attackerYaw - victimYaw;
    // fmod keeps the sign of its input, so negative results are shifted into 0 to 360. Yaws of 10
    // and 350 give -340, which becomes 20 and falls in sector 4.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360;
    if (d >= 22.5f && d < 67.5f) return 5;
    if (d >= 67.5f && d < 112.5f) return 6;
    if (d >= 112.5f && d < 157.5f) return 7;
    if (d >= 157.5f && d < 202.5f) return 0;
    if (d >= 202.5f && d < 247.5f) return 1;
    if (d >= 247.5f && d < 292.5f) return 2;
    if (d >= 292.5f && d < 337.5f) return 3;
    // This sector straddles zero: it takes 337.5 and above as well as anything below 22.5.
    return 4;
}

int GameManager::GetHited(const Transform& myCamera, const Transform& hitedMan) {
    return GetHitedFromYaws(myCamera.eulerAngles().y, hitedMan.eulerAngles().y);
}

void GameManager::ShowHitedEffect(int effectOnScreen) {
    // With no listeners the hit sound is skipped too.
    if (!HitEvent.HasListeners()) return;
    HitEvent.Raise(effectOnScreen);
    if (cAudio) cAudio->PlayReciveHit();
}

// Restarting the routine brings the cross back to full opacity when hits follow each other
// quickly.
void GameManager::ShowHitCrossLocally(Transform* mPoint, int damage) {
    StopRoutine(Names::kAnimateHitCross);
    StartRoutine(Names::kAnimateHitCross);
    DisplayDamageAtPoint(mPoint, damage);
}

Routine GameManager::AnimateHitCross() {
    auto* cross = HudWidget<UiFadeGroup>("hitCross");
    if (!cross) co_return;
    // The routine outlives this frame, so it holds a reference it can test after each wait instead
    // of the raw pointer.
    const Ref<UiFadeGroup> group = cross;
    group->alpha = 1;
    co_await WaitSeconds{0.5f};
    for (float t = 0; t < 1.0f; t += Time::deltaTime()) {
        if (!group) co_return;
        group->alpha = 1 - t;
        co_await NextFrame{};
    }
    if (group) group->alpha = 0;
}

// Loads the template and fills the pool that DisplayDamageAtPoint draws from. The old pool is
// emptied first, so labels from an earlier setup are not handed out again.
void GameManager::SetupDamageDisplay() {
    damageDisplayPool.clear();
    damageDisplayPrefab = engine().resources().Load<Template>(Names::kDamageTemplate);
    GameObject* parent = HudObject("damageDisplayParent");
    if (!damageDisplayPrefab || !parent) return;
    Helpers::Pool(*damageDisplayPrefab, &parent->transform(), damageDisplayPool, Names::kDamageNumbers);
}

void GameManager::DisplayDamageAtPoint(Transform* mPoint, int damage) {
    if (!SwitchOn(&DataContainer::useDisplayDamage) || !damageDisplayPrefab) return;
    GameObject* parent = HudObject("damageDisplayParent");
    if (!parent) return;
    GameObject* label = Helpers::GetFromPool(*damageDisplayPrefab, &parent->transform(), damageDisplayPool);
    if (!label) return;
    if (auto* text = label->GetComponent<UiText>()) text->text = std::to_string(damage);
    auto* follow = label->GetComponent<DamageGUIFollow>();
    if (!follow) return;
    // These fields must be in place before StartAnimate, because the animation reads them at its
    // start and gives up without a canvas.
    follow->renderingCamera = Helpers::GetMainCamera();
    follow->followTransform = mPoint;
    follow->mCanvas = HudParent ? HudParent->gameObject().GetComponent<UiRect>() : nullptr;
    follow->StartAnimate();
}

void GameManager::SetKillInfos() {
    if (!SwitchOn(&DataContainer::useKillInfo)) return;
    GameObject* parent = HudObject("killStatsParent");
    if (!parent) return;
    if (auto* scaler = parent->GetComponent<GridChildrenScaler>()) scaler->SetEnabled(true);
    killStatsPrefab = engine().resources().Load<Template>(Names::kKillInfoTemplate);
    if (!killStatsPrefab) {
        Log::Error(fmt::format("No kill-feed row \"{}\"", Names::kKillInfoTemplate), "match");
        return;
    }
    Helpers::Pool(*killStatsPrefab, &parent->transform(), statsPool, Names::kKillInfoRows);
    // The scaler enabled above stays on for one second after the rows are pooled, then
    // ResetLayoutAdjustingKillInfo switches it off.
    Invoke(Names::kResetLayoutAdjustingKillInfo, 1.0f);
}

void GameManager::ResetLayoutAdjustingKillInfo() {
    GameObject* parent = HudObject("killStatsParent");
    if (auto* scaler = parent ? parent->GetComponent<GridChildrenScaler>() : nullptr) scaler->SetEnabled(false);
}

void GameManager::SetNewKillInfo(const std::string& attacker, std::shared_ptr<Sprite> weapon,
                                 const std::string& target) {
    if (!SwitchOn(&DataContainer::useKillInfo) || !killStatsPrefab) return;
    GameObject* parent = HudObject("killStatsParent");
    if (!parent) return;
    GameObject* row = Helpers::GetFromPool(*killStatsPrefab, &parent->transform(), statsPool);
    if (!row) return;
    // Peers choose their names: they are shown as they are, never read as markup.
    auto plain = [row](std::string_view child, const std::string& text) {
        Transform* at = row->transform().Find(child);
        if (auto* label = at ? at->gameObject().GetComponent<UiText>() : nullptr) {
            label->richText = false;
            label->text = text;
        }
    };
    plain("txtAssasin", attacker);
    plain("txtTarget", target);
    if (Transform* icon = row->transform().Find("weapon"))
        if (auto* image = icon->gameObject().GetComponent<UiImage>()) image->sprite = std::move(weapon);
    // The newest kill becomes the last child, so reused rows still stand in order of arrival.
    row->transform().SetAsLastSibling();
}

// tmpTrackedPlayer must be set before this call. The pointer is hidden first because a stopped run
// never reaches its own hiding step.
void GameManager::ShowHitIndicator() {
    if (!SwitchOn(&DataContainer::useHitIndicator)) return;
    if (GameObject* rotator = HudObject("hitDirectionRotator")) rotator->SetActive(false);
    StopRoutine(Names::kHitIndicatorRoutine);
    StartRoutine(Names::kHitIndicatorRoutine);
}

Routine GameManager::HitIndicatiorCoroutine() {
    if (!tmpTrackedPlayer) {
        Log::Error(Names::kNoTrackedPlayer);
        co_return;
    }
    const Ref<GameObject> rotator = HudObject("hitDirectionRotator");
    if (rotator) rotator->SetActive(true);
    for (float t = 0; t < 1.0f; t += Time::deltaTime()) {
        // The pointer is turned anew each frame, so it follows while either player moves. If the
        // tracked player disappears, it keeps its last angle until the second is over.
        if (tmpTrackedPlayer) SetImageRotation(tmpTrackedPlayer.Get());
        co_await NextFrame{};
    }
    if (rotator) rotator->SetActive(false);
    tmpTrackedPlayer = nullptr;
}

void GameManager::SetImageRotation(Transform* trs) {
    GameObject* me = shooter.Get();
    GameObject* pointer = HudObject("hitDirectionRotator");
    if (!trs || !me || !pointer) return;
    const Vector3 d = trs->position() - me->transform().position();
    // Two equal positions give no direction, so the pointer keeps its current angle.
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    // With x before z, atan2 measures from the z axis towards x, the same way as yaw; height plays
    // no part. For a target straight along x, lookYaw is 90: a player at yaw 90 gets a pointer
    // angle of 0, one at yaw 0 gets -90.
    const float lookYaw = std::atan2(d.x, d.z) * 180.0f / 3.14159265358979f;
    pointer->transform().SetLocalRotation(Quat::Euler(0, 0, me->transform().localEulerAngles().y - lookYaw));
}

}  // namespace grell
