/*
 * Animates one value of a game object, from scene data to the finished event. Play has
 * GetActiveCoroutine build a routine for the mode into builtRun_ and moves it into StartRoutine.
 * Classic and PingPong runs call AnimateClassic or AnimatePingPong once per frame, which write
 * through WriteChannel, SetAnchoredPosition or ApplyColor. A run that does not loop ends in
 * FinishRun, while Stop cuts a run short; both may deactivate the object and then raise the event,
 * with quietStop_ keeping that to one raise. Colours go to the graphic that GetColorType cached,
 * so it must run before ApplyColor has any effect.
 */
#include "toolkit/orv_tween.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

// Relies on Position to Scale being contiguous in the enum (0 to 4). AnchoredPosition (5) falls
// outside, as it belongs to the layout rectangle and not to the transform.
bool IsTransformChannel(OrvTween::TransformEdit edit) {
    return edit >= OrvTween::TransformEdit::Position && edit <= OrvTween::TransformEdit::Scale;
}

// A channel outside the five reads as zero. IsUsingObjectReference tests IsTransformChannel first,
// so that this zero does not replace its end points.
Vector3 ReadChannel(const Transform& t, OrvTween::TransformEdit edit) {
    switch (edit) {
        case OrvTween::TransformEdit::Position: return t.position();
        case OrvTween::TransformEdit::LocalPosition: return t.localPosition();
        case OrvTween::TransformEdit::Rotation: return t.eulerAngles();
        case OrvTween::TransformEdit::LocalRotation: return t.localEulerAngles();
        case OrvTween::TransformEdit::Scale: return t.localScale();
        default: return Vector3{0, 0, 0};
    }
}

// Writes nothing for a channel outside the five, which is why AnimateClassic sends
// AnchoredPosition through SetAnchoredPosition.
void WriteChannel(Transform& t, OrvTween::TransformEdit edit, const Vector3& v) {
    switch (edit) {
        case OrvTween::TransformEdit::Position: t.SetPosition(v); break;
        case OrvTween::TransformEdit::LocalPosition: t.SetLocalPosition(v); break;
        case OrvTween::TransformEdit::Rotation: t.SetEulerAngles(v); break;
        case OrvTween::TransformEdit::LocalRotation: t.SetLocalEulerAngles(v); break;
        case OrvTween::TransformEdit::Scale: t.SetLocalScale(v); break;
        default: break;
    }
}

// Clamping t first keeps the result between a and b: t = 1.5 gives b, not a point beyond it.
Vector2 Lerp2(const Vector2& a, const Vector2& b, float t) {
    t = Math::Clamp01(t);
    return Vector2{Math::LerpUnclamped(a.x, b.x, t), Math::LerpUnclamped(a.y, b.y, t)};
}

// One component of a PingPong value: out from s towards e and back, `trips` times per `duration`.
float PingPongComponent(float s, float e, float timer, float trips, float duration) {
    // Equal ends have no distance to travel, so the component stays put and PingPong is not asked
    // for a zero length.
    if (e == s) return s;
    const float length = std::fabs(e - s);
    const float speed = length * trips / duration;
    // The factor 2 makes a trip cover the way out and back. With s = 10, e = 4, one trip and
    // duration 2, length is 6 and speed 3: at timer 0.5 u is 3 and the result 7, at 1 it is 4, at
    // 2 it is 10 again.
    const float u = 2.0f * speed * timer;
    // A zero duration makes the speed infinite, and u infinite or NaN; the component then rests at
    // s.
    const float p = std::isfinite(u) ? Math::PingPong(u, length) : 0.0f;
    return e < s ? s - p : s + p;
}

}  // namespace

// The strings are the names by which scene data and by-name calls reach these members, so renaming
// a C++ member must leave its string as it is.
GRELL_REGISTER(OrvTween, Component) {
    b.Field("QueType", &OrvTween::QueType);
    b.Field("isRunning", &OrvTween::isRunning);
    b.Field("colorValueStart", &OrvTween::colorValueStart);
    b.Field("colorValueEnd", &OrvTween::colorValueEnd);
    b.Field("floatValueStart", &OrvTween::floatValueStart);
    b.Field("floatValueEnd", &OrvTween::floatValueEnd);
    b.Field("vector3ValueStart", &OrvTween::vector3ValueStart);
    b.Field("vector3ValueEnd", &OrvTween::vector3ValueEnd);
    b.Field("vector2ValueStart", &OrvTween::vector2ValueStart);
    b.Field("vector2ValueEnd", &OrvTween::vector2ValueEnd);
    b.Field("mySprite", &OrvTween::mySprite);
    b.Field("swapSprite", &OrvTween::swapSprite);
    b.Field("numberOfPingPongs", &OrvTween::numberOfPingPongs);
    b.Field("gameObjectStart", &OrvTween::gameObjectStart);
    b.Field("gameObjectEnd", &OrvTween::gameObjectEnd);
    b.Field("useObjectReference", &OrvTween::useObjectReference);
    b.Field("tick1Duration", &OrvTween::tick1Duration);
    b.Field("tick2Duration", &OrvTween::tick2Duration);
    b.Field("tick3Duration", &OrvTween::tick3Duration);
    b.Field("textToLerp", &OrvTween::textToLerp);
    b.Field("countTo", &OrvTween::countTo);
    b.Field("countFrom", &OrvTween::countFrom);
    b.Field("wholeCountNumbers", &OrvTween::wholeCountNumbers);
    b.Field("timeDuration", &OrvTween::timeDuration);
    b.Field("timeDelay", &OrvTween::timeDelay);
    b.Field("playOnEnable", &OrvTween::playOnEnable);
    b.Field("turnOffOnFinished", &OrvTween::turnOffOnFinished);
    b.Field("loop", &OrvTween::loop);
    b.Field("hasCustomFinishValue", &OrvTween::hasCustomFinishValue);
    b.Field("customX", &OrvTween::customX);
    b.Field("customY", &OrvTween::customY);
    b.Field("customZ", &OrvTween::customZ);
    b.Field("customA", &OrvTween::customA);
    b.Field("type", &OrvTween::type);
    b.Field("tweens", &OrvTween::tweens);
    b.Field("transformEdit", &OrvTween::transformEdit);
    // Operations the scenes bind to buttons and other code calls by name.
    b.Method("Play", &OrvTween::Play);
    b.Method("Stop", &OrvTween::Stop);
    b.Method("ClearAllEventSubscribers", &OrvTween::ClearAllEventSubscribers);
    b.Method("CallEventFinished", &OrvTween::CallEventFinished);
    b.Method("SetToStartValue", &OrvTween::SetToStartValue);
    b.Method("SetToEndValue", &OrvTween::SetToEndValue);
    b.Method("SetVector3ValueStart", &OrvTween::SetVector3ValueStart);
    b.Method("SetVector3ValueEnd", &OrvTween::SetVector3ValueEnd);
    b.Method("MoveToVector3ValueStart", &OrvTween::MoveToVector3ValueStart);
    b.Method("MoveToVector3ValueEnd", &OrvTween::MoveToVector3ValueEnd);
    b.Method("SetVector2ValueStart", &OrvTween::SetVector2ValueStart);
    b.Method("SetVector2ValueEnd", &OrvTween::SetVector2ValueEnd);
    b.Method("MoveToVector2ValueStart", &OrvTween::MoveToVector2ValueStart);
    b.Method("MoveToVector2ValueEnd", &OrvTween::MoveToVector2ValueEnd);
    b.Method("SetToStartColor", &OrvTween::SetToStartColor);
    b.Method("SetToEndColor", &OrvTween::SetToEndColor);
    b.Method("ResetSwapSprite", &OrvTween::ResetSwapSprite);
}

// --- lifecycle -------------------------------------------------------------------

void OrvTween::Awake() {
    // Subscribes once, ahead of any run that OnEnable starts, so the first finished event already
    // applies the custom value.
    AddCustomEventOnFinished();
}

void OrvTween::OnEnable() {
    GetActiveCoroutine();
    // The graphic has to be known before Play, because colour steps write only through the cached
    // references.
    if (type == Type::Color) GetColorType();
    if (playOnEnable) Play();
}

void OrvTween::OnDisable() {
    // Disabling from outside counts as a stop and raises the finished event; a deactivation made
    // by DeactivateQuietly does not.
    Stop();
}

// --- running -------------------------------------------------------------------------

void OrvTween::Play() {
    if (!gameObject().activeInHierarchy()) return;
    // Uses StopRoutine and not Stop, so a restart neither raises the finished event nor
    // deactivates the object.
    StopRoutine(activeRun_);
    // Rebuilt for every Play, because the line below moves the routine out and a routine serves
    // one run. An unknown mode leaves it invalid, and then nothing starts.
    GetActiveCoroutine();
    activeRun_ = builtRun_.valid() ? StartRoutine(std::move(builtRun_)) : RoutineHandle{};
}

void OrvTween::Stop() {
    StopRoutine(activeRun_);
    // Inside a deactivation this tween caused itself: the caller raises the event.
    if (quietStop_) return;
    if (turnOffOnFinished) DeactivateQuietly();
    CallEventFinished();
}

void OrvTween::DeactivateQuietly() {
    // The old value is restored instead of false, so a nested call cannot end the silence of an
    // outer one.
    const bool outer = quietStop_;
    quietStop_ = true;
    gameObject().SetActive(false);
    quietStop_ = outer;
}

// The object is already inactive when listeners hear the event if turnOffOnFinished is set, so a
// listener must reactivate it before Play has any effect.
void OrvTween::FinishRun() {
    if (turnOffOnFinished) DeactivateQuietly();
    CallEventFinished();
}

void OrvTween::ClearAllEventSubscribers() {
    // This also drops the custom finish value, since AddCustomEventOnFinished subscribes to the
    // same event.
    onTweenFinished.Clear();
}

void OrvTween::CallEventFinished() {
    onTweenFinished.Raise();
}

void OrvTween::AddCustomEventOnFinished() {
    // The flag counts only at this moment, normally in Awake. The custom numbers are read when the
    // event is raised, so they may change later. Each further call adds another subscription.
    if (!hasCustomFinishValue) return;
    onTweenFinished.Add(*this, [this] { SetToCustomFinishedValue(customX, customY, customZ, customA); });
}

void OrvTween::GetActiveCoroutine() {
    switch (tweens) {
        case Tweens::Classic: builtRun_ = Classic_Runtime(); break;
        case Tweens::PingPong: builtRun_ = PingPong_Runtime(); break;
        case Tweens::SlideInAndOut: builtRun_ = SlideInAndOut_Runtime(); break;
        case Tweens::SpriteSwap: builtRun_ = SpriteSwap_Runtime(); break;
        case Tweens::Character: builtRun_ = Character_Runtime(); break;
        case Tweens::Count: builtRun_ = Count_Runtime(); break;
        default:
            builtRun_ = Routine{};
            Log::Error(fmt::format("OrvTween on '{}': unknown tween mode {}", name(), static_cast<int>(tweens)));
            break;
    }
}

float OrvTween::DeltaTime() const {
    return engine().clock().deltaTime();
}

// --- values ----------------------------------------------------------------------------

void OrvTween::ApplyVector(const Vector3& value) {
    if (type == Type::Vector2) {
        // A Vector2 value writes z as 0 and does not keep the channel's present z, matching the
        // steps of the Classic and PingPong runs.
        WriteChannel(transform(), transformEdit, Vector3{value.x, value.y, 0});
    } else if (type == Type::Vector3) {
        WriteChannel(transform(), transformEdit, value);
    }
}

void OrvTween::SetToStartValue() {
    if (type == Type::Color)
        ApplyColor(colorValueStart);
    else if (type == Type::Vector2)
        ApplyVector(Vector3{vector2ValueStart, 0});
    else
        ApplyVector(vector3ValueStart);
}

// Classic steps run only while timer is below time, so t stays short of 1: with a 1 second run and
// 0.25 second frames the last step has t = 0.75. The run calls this afterwards to land on the end
// value.
void OrvTween::SetToEndValue() {
    if (type == Type::Color)
        ApplyColor(colorValueEnd);
    else if (type == Type::Vector2)
        ApplyVector(Vector3{vector2ValueEnd, 0});
    else
        ApplyVector(vector3ValueEnd);
}

// For a colour the four numbers are r, g, b and a. Otherwise a is ignored, and a Vector2 tween
// ignores z too.
void OrvTween::SetToCustomFinishedValue(float x, float y, float z, float a) {
    if (type == Type::Color)
        ApplyColor(Color{x, y, z, a});
    else
        ApplyVector(Vector3{x, y, z});
}

// Overwrites the tween's own start and end values with the present channel of the two objects.
// Classic and PingPong call it at every step and so follow moving objects; SlideInAndOut calls it
// once per run. If either object is missing, the stored values stay in use.
void OrvTween::IsUsingObjectReference(bool vector3) {
    if (!useObjectReference) return;
    GameObject* start = gameObjectStart.Get();
    GameObject* end = gameObjectEnd.Get();
    if (!start || !end) {
        Log::Error(
            fmt::format("OrvTween on '{}': gameObjectStart or gameObjectEnd is not set, but their position is "
                        "asked for",
                        name()));
        return;
    }
    if (!IsTransformChannel(transformEdit)) return;
    const Vector3 s = ReadChannel(start->transform(), transformEdit);
    const Vector3 e = ReadChannel(end->transform(), transformEdit);
    if (vector3) {
        vector3ValueStart = s;
        vector3ValueEnd = e;
    } else {
        vector2ValueStart = Vector2{s.x, s.y};
        vector2ValueEnd = Vector2{e.x, e.y};
    }
}

// The SetVector functions copy the transform into the field, and the MoveToVector functions copy
// the field back to the transform. Both ignore `type`, unlike SetToStartValue and SetToEndValue.
void OrvTween::SetVector3ValueStart() {
    vector3ValueStart = ReadChannel(transform(), transformEdit);
}
void OrvTween::SetVector3ValueEnd() {
    vector3ValueEnd = ReadChannel(transform(), transformEdit);
}
void OrvTween::MoveToVector3ValueStart() {
    WriteChannel(transform(), transformEdit, vector3ValueStart);
}
void OrvTween::MoveToVector3ValueEnd() {
    WriteChannel(transform(), transformEdit, vector3ValueEnd);
}
void OrvTween::SetVector2ValueStart() {
    const Vector3 v = ReadChannel(transform(), transformEdit);
    vector2ValueStart = Vector2{v.x, v.y};
}
void OrvTween::SetVector2ValueEnd() {
    const Vector3 v = ReadChannel(transform(), transformEdit);
    vector2ValueEnd = Vector2{v.x, v.y};
}
void OrvTween::MoveToVector2ValueStart() {
    WriteChannel(transform(), transformEdit, Vector3{vector2ValueStart, 0});
}
void OrvTween::MoveToVector2ValueEnd() {
    WriteChannel(transform(), transformEdit, Vector3{vector2ValueEnd, 0});
}

void OrvTween::SetToStartColor() {
    // Looked up here because OnEnable does it only for tweens of type Color.
    GetColorType();
    ApplyColor(colorValueStart);
}
void OrvTween::SetToEndColor() {
    GetColorType();
    ApplyColor(colorValueEnd);
}

// --- steps -----------------------------------------------------------------------------

void OrvTween::AnimateClassic(float timer, float time) {
    // The run loops call this only while timer is below time, with timer starting at 0, so time is
    // above 0 here.
    const float t = timer / time;
    switch (type) {
        case Type::Color: ApplyColor(Color::Lerp(colorValueStart, colorValueEnd, t)); break;
        case Type::Vector2: {
            IsUsingObjectReference(false);
            const Vector2 v = Lerp2(vector2ValueStart, vector2ValueEnd, t);
            WriteChannel(transform(), transformEdit, Vector3{v.x, v.y, 0});
            break;
        }
        case Type::Vector3: {
            IsUsingObjectReference(true);
            const Vector3 v = Vec3::Lerp(vector3ValueStart, vector3ValueEnd, t);
            if (transformEdit == TransformEdit::AnchoredPosition)
                SetAnchoredPosition(Vector2{v.x, v.y});
            else
                WriteChannel(transform(), transformEdit, v);
            break;
        }
        default: break;
    }
}

// Uses timeDuration and not the passed time, so changing it during a pass changes the speed at
// once, while the pass keeps the length it began with. Each component's speed is proportional to
// its own distance, so all moving components turn round at the same moment.
void OrvTween::AnimatePingPong(float timer, float /*time*/) {
    const float trips = numberOfPingPongs;
    const float duration = timeDuration;
    auto at = [&](float s, float e) { return PingPongComponent(s, e, timer, trips, duration); };
    switch (type) {
        case Type::Color: {
            const Color& s = colorValueStart;
            const Color& e = colorValueEnd;
            ApplyColor(Color{at(s.r, e.r), at(s.g, e.g), at(s.b, e.b), at(s.a, e.a)});
            break;
        }
        case Type::Vector2: {
            IsUsingObjectReference(false);
            const Vector2& s = vector2ValueStart;
            const Vector2& e = vector2ValueEnd;
            WriteChannel(transform(), transformEdit, Vector3{at(s.x, e.x), at(s.y, e.y), 0});
            break;
        }
        case Type::Vector3: {
            IsUsingObjectReference(true);
            const Vector3& s = vector3ValueStart;
            const Vector3& e = vector3ValueEnd;
            WriteChannel(transform(), transformEdit, Vector3{at(s.x, e.x), at(s.y, e.y), at(s.z, e.z)});
            break;
        }
        default: break;
    }
}

std::string OrvTween::CountText(float counter, bool wholeNumbers) {
    // Rounds only the text: a counter of 2.7 shows as 3 while the Count run goes on stepping from
    // 2.7.
    if (wholeNumbers) return std::to_string(Math::RoundToInt(counter));
    return FloatToString(counter);
}

// --- graphics ----------------------------------------------------------------------------

void OrvTween::GetColorType() {
    textComponent = gameObject().GetComponent<UiText>();
    imageComponent = gameObject().GetComponent<UiImage>();
    rawImageComponent = gameObject().GetComponent<UiRawImage>();
    if (textComponent)
        colorType = ColorType::Text;
    else if (imageComponent)
        colorType = ColorType::Image;
    else if (rawImageComponent)
        colorType = ColorType::RawImage;
    else
        Log::Error(fmt::format("OrvTween on '{}': the object has no text, image or raw image whose colour can be set",
                               name()));
}

void OrvTween::ApplyColor(const Color& color) {
    UiGraphic* graphic = nullptr;
    switch (colorType) {
        case ColorType::Text: graphic = textComponent.Get(); break;
        case ColorType::Image: graphic = imageComponent.Get(); break;
        case ColorType::RawImage: graphic = rawImageComponent.Get(); break;
        default: break;
    }
    if (graphic) graphic->color = color;
}

void OrvTween::SetAnchoredPosition(const Vector2& position) {
    if (auto* rect = gameObject().GetComponent<UiRect>()) rect->SetAnchoredPosition(position);
}

// Stop can cut a SpriteSwap run while swapSprite is showing and does not change the picture; this
// puts mySprite back.
void OrvTween::ResetSwapSprite() {
    if (auto* image = gameObject().GetComponent<UiImage>()) image->sprite = mySprite;
}

}  // namespace grell
