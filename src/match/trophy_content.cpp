/*
 * Builds the trophy HUD's two templates and its picture list as JSON. Small helpers make single
 * components, which the template functions nest into objects with children. MakeTrophyContent
 * pairs each result with its path and writes nothing itself. Object names and paths shared with
 * the HUD come from TrophyNames, so changing one there changes it here too.
 */
#include "match/trophy_content.h"

#include "data/character.h"
#include "data/content_generator.h"
#include "data/data_container.h"
#include "match/trophies.h"

namespace grell {
namespace {

namespace T = TrophyNames;

// An empty field set is left out altogether: Component("UiImage") gives just {"class": "UiImage"}.
Json Component(std::string_view className, Json fields = Json::object()) {
    Json c{{"class", className}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// Both anchors get the same point. Rect(0, 0.5f, 70, 0, 140, 140) writes the anchor 0, 0.5 twice,
// then the offset 70, 0 and the size 140 by 140.
Json Rect(float anchorX, float anchorY, float x, float y, float width, float height) {
    return Component("UiRect", Json{{"anchorMin", Json::array({anchorX, anchorY})},
                                    {"anchorMax", Json::array({anchorX, anchorY})},
                                    {"anchoredPosition", Json::array({x, y})},
                                    {"sizeDelta", Json::array({width, height})}});
}

Json Text(int fontSize) {
    return Component("UiText", Json{{"text", ""}, {"fontSize", fontSize}});
}

Json PanelTemplate() {
    // Built from the inside out, as a child must be complete before its parent takes it in: the
    // count goes into the button, then the button and the time container go into the panel.
    Json count{{"name", T::kPanelCount}, {"components", Json::array({Rect(1, 0, -18, 18, 36, 36), Text(28)})}};
    Json button{
        {"name", T::kPanelButton},
        {"components", Json::array({Rect(0.5f, 0.5f, 0, 10, 120, 100), Component("UiImage"), Component("UiButton"),
                                    Component("UiPointerTrigger"), Component("DinoButtonInfo")})},
        {"children", Json::array({count})}};
    Json times{{"name", T::kTimeContainer}, {"components", Json::array({Rect(0.5f, 0, 0, -20, 120, 40)})}};
    return Json{{"name", "DinoPanel"},
                {"components", Json::array({Rect(0, 0.5f, 70, 0, 140, 140)})},
                {"children", Json::array({button, times})}};
}

Json TimerTemplate() {
    return Json{{"name", "timerlbl"},
                {"components", Json::array({Rect(0.5f, 0.5f, 0, 0, 60, 36), Text(26), Component("RemainingTimer")})}};
}

Json IconMedia() {
    DataContainer content;
    // The content must be filled first, because the characters are made from it.
    MakeContentAsset(content);
    Characters characters;
    MakeCharactersAsset(content, characters);
    Json sprites = Json::object();
    // Name "rex" with the hunt state gives the key "Trophies/Icons/rex_potraga". A key that comes
    // up twice is simply overwritten with the same size.
    auto add = [&](const std::string& name, std::string_view state) {
        sprites[std::string(T::kIconsFolder) + "/" + name + "_" + std::string(state)] =
            Json{{"width", 128}, {"height", 128}};
    };
    for (const CharacterPtr& creature : characters.allMonsters) {
        if (!creature) continue;
        // The hunt picture is keyed by the prefab path and the other two by the creature's name,
        // so the first part of the key can differ for one creature.
        add(creature->prefabPath, T::kHuntState);
        add(creature->Name(), T::kCaughtState);
        add(creature->Name(), T::kDetailsState);
    }
    return Json{{"sprites", std::move(sprites)}};
}

}  // namespace

std::vector<std::pair<std::string, Json>> MakeTrophyContent() {
    return {
        {std::string(T::kPanelTemplate) + ".template.json", PanelTemplate()},
        {std::string(T::kTimerTemplate) + ".template.json", TimerTemplate()},
        {"Trophies/media.json", IconMedia()},
    };
}

}  // namespace grell
