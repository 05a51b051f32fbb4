/*
 * Registers the stored fields of the drawable items and works out whether, and how strongly, a
 * graphic shows.
 */
#include "platform/ui/ui_graphics.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {

GRELL_REGISTER(UiGraphic, Component) {
    b.Field("color", &UiGraphic::color);
    b.Field("takesPointer", &UiGraphic::takesPointer);
}

float UiGraphic::shownAlpha() const {
    // Only the colour's own alpha is clamped, before the fade: 2 under a fade of 0.5 gives 0.5,
    // not 1.
    return Math::Clamp01(color.a) * UiFadeGroup::AlphaAt(gameObject());
}

bool UiGraphic::isShown() const {
    if (!isActiveAndEnabled()) return false;
    // The walk starts at the graphic's own object and goes up to the root. One disabled canvas on
    // the way hides it, and having no canvas at all does not.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto* canvas : t->gameObject().GetComponents<UiCanvas>())
            if (!canvas->enabled()) return false;
    return shownAlpha() > 0;
}

GRELL_REGISTER(UiText, UiGraphic) {
    b.Field("text", &UiText::text);
    b.Field("fontSize", &UiText::fontSize);
    b.Field("richText", &UiText::richText);
}

std::string UiText::plainText() const {
    return richText ? RichText::Strip(text) : text;
}

std::vector<RichRun> UiText::runs() const {
    if (richText) return RichText::Parse(text);
    RichRun run;
    run.text = text;
    return {run};
}

// Being a static member, this can name the private fillAmount_.
void UiImage::Reflect(ClassBuilder<UiImage>& b) {
    b.Field("sprite", &UiImage::sprite);
    b.Field("overrideSprite", &UiImage::overrideSprite);
    b.Field("fillAmount", &UiImage::fillAmount_);
}

GRELL_REGISTER(UiImage, UiGraphic) {
    UiImage::Reflect(b);
}

GRELL_REGISTER(UiRawImage, UiGraphic) {
    b.Field("texture", &UiRawImage::texture);
    b.Field("uvRect", &UiRawImage::uvRect);
}

}  // namespace grell
