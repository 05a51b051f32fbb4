#pragma once
// What the interface draws: texts, images and raw images. Headless, they hold what would be drawn;
// the pointer reaches an item through its graphic (see ui_system.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui.h"

namespace grell {

class UiGraphic : public Component {
    GRELL_COMPONENT(UiGraphic)
public:
    Color color = Color::White;
    // Whether the pointer stops at this graphic (false: it passes through to what lies below).
    bool takesPointer = true;

    UiRect* rectTransform() const { return gameObject().GetComponent<UiRect>(); }
    // The colour's alpha times the fade groups above.
    float shownAlpha() const;
    // Enabled, on an active object, under an enabled canvas, and not faded out entirely.
    bool isShown() const;
};

class UiText final : public UiGraphic {
    GRELL_COMPONENT(UiText)
public:
    std::string text;
    int fontSize = 14;
    // Whether `text` is read as markup (rich_text.h).
    bool richText = true;

    // The text as shown: without tags when it is read as markup.
    std::string plainText() const;
    std::vector<RichRun> runs() const;
};

class UiImage final : public UiGraphic {
    GRELL_COMPONENT(UiImage)
public:
    static void Reflect(ClassBuilder<UiImage>& b);

    std::shared_ptr<Sprite> sprite;
    // Shown instead of `sprite` while set.
    std::shared_ptr<Sprite> overrideSprite;
    std::shared_ptr<Sprite> shownSprite() const { return overrideSprite ? overrideSprite : sprite; }

    // The filled part of the image, 0 to 1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Math::Clamp01(amount); }

private:
    float fillAmount_ = 1;
};

class UiRawImage final : public UiGraphic {
    GRELL_COMPONENT(UiRawImage)
public:
    std::shared_ptr<Texture> texture;
    // The part of the texture shown, in texture units (0 to 1).
    UiBox uvRect{0, 0, 1, 1};
};

}  // namespace grell
