#pragma once
// A GUI animation record of the content asset: which timing a panel effect (GUIEffects) uses,
// found by id in the asset's list of GUI animations.
#include <string>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

struct GUIAnimationHelper {
    enum class Animations {
        None = 0,
        HorizontalAnimationTexture = 1,
        VerticalAnimationTexture = 2,
        HorizontalGlowTexture = 3
    };
    enum class GuiParticles {
        None = 0,
        ChestFireNew = 1,
        ChestGoldNew = 2,
        ChestIceNew = 3,
        ChestLinijeNew = 4,
        ChestMagicNew = 5,
        ChestPurpleStarsNew = 6,
        TackiceNew = 7
    };

    int id = 0;
    std::string name;
    // Above 0: the sweep rests between runs; 0 or less: it loops without pause.
    float time = 0;
    bool hasTimer = false;  // nothing reads it
    std::string type;       // "texture" or "particle" in the built-in records
    // The scene object the record stood for in the editor is not carried: it is not stored with
    // the content and nothing reads it.
    Animations animations = Animations::None;
    GuiParticles guiParticles = GuiParticles::None;

    GUIAnimationHelper() = default;
    GUIAnimationHelper(int id, std::string name, float time, bool hasTimer, std::string type);
    GUIAnimationHelper(int id, std::string name, std::string type);

    bool operator==(const GUIAnimationHelper&) const = default;
};

// The stored form: {"id", "name", "time", "hasTimer", "type", "animations", "guiParticles"},
// enumerations as their numbers. A bad member keeps its default and is reported.
Json ToJson(const GUIAnimationHelper& record);
Status FromJson(const Json& json, GUIAnimationHelper& out);

// The first record of `records` with this id.
Result<GUIAnimationHelper> FindGuiAnimation(const std::vector<GUIAnimationHelper>& records, int id);

}  // namespace grell
