// The run routines of the six tween modes. Each run reads the tween's fields afresh at every
// step, so values written during a run take effect at the next step.
#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "toolkit/orv_tween.h"

namespace grell {
namespace {

constexpr int kMaxSlidePassesPerFrame = 64;

// Length in bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

struct SlidePhase {
    float window;
    float limit;
};

}  // namespace

Routine OrvTween::Classic_Runtime() {
    return ClassicOrPingPong(false);
}

Routine OrvTween::PingPong_Runtime() {
    return ClassicOrPingPong(true);
}

Routine OrvTween::ClassicOrPingPong(bool pingPong) {
    isRunning = true;
    float time = timeDuration;
    float timer = 0;
    co_await WaitSeconds{timeDelay};
    auto step = [&] { pingPong ? AnimatePingPong(timer, time) : AnimateClassic(timer, time); };
    if (!loop) {
        while (timer < time) {
            step();
            timer += DeltaTime();
            co_await EndOfFrame{};
        }
        SetToEndValue();
        FinishRun();
        co_return;
    }
    while (true) {
        time = timeDuration;
        timer = 0;
        while (timer < time) {
            step();
            timer += DeltaTime();
            co_await EndOfFrame{};
        }
        co_await EndOfFrame{};
    }
}

Routine OrvTween::SlideInAndOut_Runtime() {
    isRunning = true;
    Vector3 tempPosition{0, 0, 0};
    co_await WaitSeconds{timeDelay};
    IsUsingObjectReference(true);
    const bool looping = loop;
    int passFrame = -1;
    int passesInFrame = 0;
    while (true) {
        // A guard against a run that never lets the frame end: at most kMaxSlidePassesPerFrame
        // passes inside one frame, then the rest waits for the next.
        const int frame = engine().clock().frameCount();
        passesInFrame = frame == passFrame ? passesInFrame + 1 : 1;
        passFrame = frame;
        if (passesInFrame > kMaxSlidePassesPerFrame) {
            Log::Error(fmt::format("OrvTween on '{}': more than {} slide passes in one frame", name(),
                                   kMaxSlidePassesPerFrame));
            co_await NextFrame{};
            continue;
        }
        const SlidePhase phases[] = {{tick1Duration * 2.5f, 0.4f}, {tick2Duration * 5.0f, 0.2f}, {tick3Duration, 1.0f}};
        bool waited = false;
        for (int phase = 0; phase < 3; ++phase) {
            const float time = phases[phase].window;
            float timer = 0;
            while (timer < time) {
                const float f = timer / time;
                if (f > phases[phase].limit) {
                    tempPosition = transform().localPosition();
                    break;
                }
                const Vector3 from = phase == 0 ? vector3ValueStart : tempPosition;
                transform().SetLocalPosition(Vec3::Lerp(from, vector3ValueEnd, f));
                timer += DeltaTime();
                waited = true;
                co_await EndOfFrame{};
            }
        }
        if (!looping) {
            SetToEndValue();
            FinishRun();
            co_return;
        }
        // A pass whose three windows are all empty would start again at once, for ever, inside
        // one frame; every pass takes at least a frame.
        if (!waited) co_await NextFrame{};
    }
}

Routine OrvTween::SpriteSwap_Runtime() {
    Ref<UiImage> image(gameObject().GetComponent<UiImage>());
    if (!image) co_return;
    auto show = [&image](const std::shared_ptr<Sprite>& sprite) {
        if (image) image->sprite = sprite;
    };
    isRunning = true;
    show(mySprite);
    co_await WaitSeconds{timeDelay};
    if (!loop) {
        show(swapSprite);
        co_await WaitSeconds{timeDuration};
        show(mySprite);
        co_await NextFrame{};
        FinishRun();
        co_return;
    }
    while (true) {
        show(swapSprite);
        co_await WaitSeconds{timeDuration};
        show(mySprite);
        co_await EndOfFrame{};
        co_await WaitSeconds{timeDelay};
    }
}

Routine OrvTween::Character_Runtime() {
    Ref<UiText> text(gameObject().GetComponent<UiText>());
    if (!text) co_return;
    isRunning = true;
    co_await WaitSeconds{timeDelay};
    const bool looping = loop;
    do {
        if (text) text->text.clear();
        // One whole character at a time, so the text never shows half of a multi-byte letter.
        for (std::size_t i = 0; i < textToLerp.size();) {
            const std::size_t n =
                std::min(Utf8Length(static_cast<unsigned char>(textToLerp[i])), textToLerp.size() - i);
            if (text) text->text += textToLerp.substr(i, n);
            i += n;
            co_await WaitSeconds{timeDuration};
        }
        if (!looping) {
            FinishRun();
            co_return;
        }
        co_await EndOfFrame{};
    } while (true);
}

Routine OrvTween::Count_Runtime() {
    Ref<UiText> text(gameObject().GetComponent<UiText>());
    if (!text) co_return;
    isRunning = true;
    bool shouldCount = true;
    co_await WaitSeconds{timeDelay};
    const bool looping = loop;
    do {
        if (text) text->text.clear();
        shouldCount = true;
        float counter = countFrom;
        while (shouldCount) {
            if (text) text->text = CountText(counter, wholeCountNumbers);
            co_await WaitSeconds{timeDuration};
            if (countFrom > countTo) {
                if (countTo >= counter) shouldCount = false;
                counter -= 1;
            } else {
                if (countTo <= counter) shouldCount = false;
                counter += 1;
            }
        }
        if (!looping) {
            FinishRun();
            co_return;
        }
        co_await EndOfFrame{};
    } while (true);
}

}  // namespace grell
