#pragma once
// The game's own tween: animates one value of its object over time, linearly. The value is a
// transform channel (position, rotation, scale, the anchored position of the layout rectangle),
// the colour of a text, image or raw image, the picture of an image, or the text of a text
// (typed character by character or counted number by number). Tweens are set up in scene data;
// code plays, stops and listens to them.
#include <memory>
#include <string>

#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_graphics.h"

namespace grell {

class OrvTween : public Component {
    GRELL_COMPONENT(OrvTween)
public:
    enum class Type { Vector3 = 0, Vector2 = 1, Color = 2 };
    enum class Tweens { Classic = 0, PingPong = 1, SlideInAndOut = 2, SpriteSwap = 3, Character = 4, Count = 5 };
    enum class TransformEdit {
        Position = 0,
        LocalPosition = 1,
        Rotation = 2,
        LocalRotation = 3,
        Scale = 4,
        AnchoredPosition = 5
    };
    using OrvTweenFinished = Event<>;

    // Group number for TweenController: groups play in ascending number.
    int QueType = 0;
    // Raised when a run that does not loop ends, and by Stop.
    OrvTweenFinished onTweenFinished;
    // Set when a run begins; nothing clears it.
    bool isRunning = false;
    Color colorValueStart{0, 0, 0, 0};
    Color colorValueEnd{0, 0, 0, 0};
    float floatValueStart = 0;  // kept for scene data; nothing reads them
    float floatValueEnd = 0;
    Vector3 vector3ValueStart{0, 0, 0};
    Vector3 vector3ValueEnd{0, 0, 0};
    Vector2 vector2ValueStart{0, 0};
    Vector2 vector2ValueEnd{0, 0};
    std::shared_ptr<Sprite> mySprite;
    std::shared_ptr<Sprite> swapSprite;
    float numberOfPingPongs = 0;
    Ref<GameObject> gameObjectStart;
    Ref<GameObject> gameObjectEnd;
    bool useObjectReference = false;
    float tick1Duration = 0;
    float tick2Duration = 0;
    float tick3Duration = 0;
    std::string textToLerp;
    float countTo = 0;
    float countFrom = 0;
    bool wholeCountNumbers = false;
    // Length of a Classic or PingPong run; time per step of the SpriteSwap, Character and Count runs.
    float timeDuration = 0;
    // Wait at the start of every run (once per run, not per pass of a loop).
    float timeDelay = 0;
    bool playOnEnable = false;
    bool turnOffOnFinished = false;
    bool loop = false;
    bool hasCustomFinishValue = false;
    float customX = 0;
    float customY = 0;
    float customZ = 0;
    float customA = 0;
    Type type = Type::Vector3;
    Tweens tweens = Tweens::Classic;
    TransformEdit transformEdit = TransformEdit::Position;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts a run from its beginning (restarting one that is going on); nothing on an object that
    // is not active in the hierarchy.
    void Play();
    // Ends the run at once, deactivates the object when turnOffOnFinished is set and raises the
    // finished event once, whether or not a run was going on.
    void Stop();
    void ClearAllEventSubscribers();
    void CallEventFinished();

    void SetToStartValue();
    void SetToEndValue();
    void SetToCustomFinishedValue(float x, float y, float z, float a);
    void AddCustomEventOnFinished();
    void GetColorType();
    // Builds a fresh, unstarted run routine for the current mode.
    void GetActiveCoroutine();
    void IsUsingObjectReference(bool vector3);

    void SetVector3ValueStart();
    void SetVector3ValueEnd();
    void MoveToVector3ValueStart();
    void MoveToVector3ValueEnd();
    void SetVector2ValueStart();
    void SetVector2ValueEnd();
    void MoveToVector2ValueStart();
    void MoveToVector2ValueEnd();
    void SetToStartColor();
    void SetToEndColor();
    void ResetSwapSprite();

    // One step of the Classic and PingPong runs for `timer` seconds into a stretch of `time`.
    void AnimateClassic(float timer, float time);
    void AnimatePingPong(float timer, float time);

    // The run routines of the six modes, built unstarted.
    Routine Classic_Runtime();
    Routine PingPong_Runtime();
    Routine SlideInAndOut_Runtime();
    Routine SpriteSwap_Runtime();
    Routine Character_Runtime();
    Routine Count_Runtime();

    // The text the Count run shows for a counter value.
    static std::string CountText(float counter, bool wholeNumbers);

private:
    enum class ColorType { Text = 0, Image = 1, RawImage = 2 };

    Routine ClassicOrPingPong(bool pingPong);
    // The end of a run that does not loop: deactivation when asked for, then the finished event.
    void FinishRun();
    // Deactivates the object while the disabling it causes stays silent, so the caller raises the
    // finished event exactly once.
    void DeactivateQuietly();
    void ApplyColor(const Color& color);
    void ApplyVector(const Vector3& value);
    void SetAnchoredPosition(const Vector2& position);
    float DeltaTime() const;

    // The graphics GetColorType found.
    Ref<UiImage> imageComponent;
    Ref<UiRawImage> rawImageComponent;
    Ref<UiText> textComponent;
    ColorType colorType = ColorType::Text;
    Routine builtRun_;         // built by GetActiveCoroutine, not started yet
    RoutineHandle activeRun_;  // the run Play started last
    bool quietStop_ = false;
};

}  // namespace grell
