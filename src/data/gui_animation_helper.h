#pragma once
// A record of the content asset that a timed panel effect finds by id: the sweeping highlight
// textures and the chest particle effects of the menus.
#include <string>
#include <utility>

namespace grell {

class GUIAnimationHelper {
public:
    enum class Animations : int {
        None = 0,
        HorizontalAnimationTexture = 1,
        VerticalAnimationTexture = 2,
        HorizontalGlowTexture = 3,
    };
    enum class GuiParticles : int {
        None = 0,
        ChestFireNew = 1,
        ChestGoldNew = 2,
        ChestIceNew = 3,
        ChestLinijeNew = 4,
        ChestMagicNew = 5,
        ChestPurpleStarsNew = 6,
        TackiceNew = 7,
    };

    int id = 0;
    std::string name;
    // Above 0 the sweep rests between runs; 0 or less it loops without pause.
    float time = 0.0f;
    bool hasTimer = false;
    std::string type;  // "texture" or "particle"
    // The scene object the record stood for in the editor is not carried: it is not stored with the
    // content and nothing reads it.
    Animations animations = Animations::None;
    GuiParticles guiParticles = GuiParticles::None;

    GUIAnimationHelper() = default;
    GUIAnimationHelper(int id, std::string name, float time, bool hasTimer, std::string type)
        : id(id), name(std::move(name)), time(time), hasTimer(hasTimer), type(std::move(type)) {}
    GUIAnimationHelper(int id, std::string name, std::string type)
        : id(id), name(std::move(name)), type(std::move(type)) {}

    bool operator==(const GUIAnimationHelper&) const = default;
};

}  // namespace grell
