// Night and thermal vision in the match: which HUD and shop buttons the set-up shows by what was
// bought, and switching a mode on and off for the local player.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "character/character_names.h"
#include "character/vision_control.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/render.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/progression_names.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;
namespace Names = MatchNames;

// Searches depth first and tests a node before its children, so the outermost match on the first
// branch wins. The result points into the tree itself and lets the caller edit the node in place.
// Adding to the array that holds that node can move it, so look it up again after such a change. A
// name found nowhere gives nullptr.
Json* FindNode(Json& node, std::string_view name) {
    // A node without a name reads as an empty string here instead of throwing.
    if (node.value("name", "") == name) return &node;
    if (!node.contains("children")) return nullptr;
    for (auto& child : node["children"])
        if (Json* found = FindNode(child, name)) return found;
    return nullptr;
}

// Puts the child in front of those already there, creating the array for a leaf node. The icon
// test depends on this: it takes a button's icon with GetChild(0), which would find another child
// if the icon were appended.
void AddChild(Json& node, Json child) {
    if (!node.contains("children")) node["children"] = Json::array();
    node["children"].insert(node["children"].begin(), std::move(child));
}

Json Icon() {
    return Obj("Icon", Json::array({Comp("UiRect"), Comp("UiImage")}));
}

// The HUD canvas with the shop's two purchase buttons and an icon on each vision button.
Json Canvas() {
    Json canvas = MakeHudCanvas();
    // This pointer stays good through the AddChild below, which changes the shop's own children
    // and not the array the shop sits in.
    Json* shop = FindNode(canvas, "pnlShop");
    auto button = [](const char* name) {
        return Obj(name, Json::array({Comp("UiRect"), Comp("UiImage"), Comp("UiButton")}));
    };
    // The nesting and names of the two panels must match the path that Purchase() walks below
    // pnlShop.
    Json functionality = Obj("scrlPnlFunctionality", Json::array({Comp("UiRect")}),
                             Json::array({button("btnThermalZui"), button("btnNightVisionZui")}));
    AddChild(*shop, Obj("scrlPnlFunctionalityContainer", Json::array({Comp("UiRect")}), Json::array({functionality})));
    // These are object names in the canvas data, while the tests ask HudObject for fields: the
    // object btnTermalVision here is reached there as btnThermalVision. FindNode's result is used
    // unchecked, so a name listed here must exist in the canvas.
    for (const char* name : {"btnVision", "btnVisionOff", "btnTermalVision", "btnNightVision"})
        AddChild(*FindNode(canvas, name), Icon());
    return canvas;
}

// A bare player object whose camera carries the vision effect. The switching test finds the camera
// as "Avatar/Main Camera", so the hierarchy must stay two levels deep.
Json Avatar() {
    Json camera = Obj(std::string(CharacterNames::kMainCamera), Json::array({Comp("Camera"), Comp("VisionControl")}));
    Json avatar = Obj("Avatar", Json::array(), Json::array({camera}));
    avatar["tag"] = "Player";
    return avatar;
}

// Fixture that builds a whole match scene for each Load. Stored purchases have to be written
// before Load, because the set-up decides from them which buttons to show.
class VisionModesTest : public ::testing::Test {
protected:
    VisionModesTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
    }
    // The body runs before the engine member is destroyed, so the shooter, which one test points
    // at an object of the scene, is cleared while that scene still exists.
    ~VisionModesTest() override {
        Helpers::SetShooter(nullptr);
        Constants::Reset();
    }

    // Sets the two content switches before loading the scene, since the manager's set-up works
    // from them. A test may call this repeatedly; gm is then looked up anew, and objects fetched
    // from the former scene must not be used any more.
    GameManager& Load(bool useThermal, bool useNightVision) {
        auto content = Helpers::DataCont();
        content->useThermal = useThermal;
        content->useNightVision = useNightVision;
        Json spawns = Obj("SpawnPos", Json::array(), Json::array({Obj("red"), Obj("blue")}));
        engine.LoadSceneFromData(Json{{"name", "Match"},
                                      {"objects", Json::array({Canvas(), spawns, Avatar(),
                                                               Obj("Manager", Json::array({Comp("GameManager")}))})}},
                                 1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        return *gm;
    }
    // Looks at the object's own active flag, not its parents', so a button inside a closed panel
    // can still count as shown. A missing object gives false, the same as a hidden one.
    bool Shown(std::string_view field) {
        GameObject* object = gm->HudObject(field);
        return object && object->activeSelf();
    }
    // Returns nullptr when the path does not lead to a button; the callers use the result
    // directly, so they depend on the layout made in Canvas().
    GameObject* Purchase(std::string_view name) {
        Transform* found = gm->HudObject("pnlShop")->transform().Find(
            std::string("scrlPnlFunctionalityContainer/scrlPnlFunctionality/") + std::string(name));
        return found ? &found->gameObject() : nullptr;
    }
    // Whether a click on the purchase button buys through the shop of the HUD (with coins enough):
    // the mode is stored as bought (a mode bought already cannot be bought again).
    bool Buys(std::string_view name, std::string_view key) {
        // Refilled at each call, so an earlier purchase cannot make this one fail for lack of
        // coins.
        Prefs::SetInt(ProgressionNames::kCoinsKey, 100);
        // Only a change to 1 counts as buying. A stored 7 gives before = false, and a click that
        // stores 1 returns true; a stored 1 returns false whatever the click does.
        const bool before = Prefs::GetInt(key) == 1;
        // Invokes the event itself, so a purchase button that is hidden can be tried as well.
        Purchase(name)->GetComponent<UiButton>()->onClick.Invoke();
        return !before && Prefs::GetInt(key) == 1;
    }
    // Keeps a key that was never written (nullopt) apart from a stored 0, which the first-match
    // test needs to prove that the set-up wrote the zeros.
    std::optional<int> Stored(std::string_view key) {
        if (!Prefs::HasKey(key)) return std::nullopt;
        return Prefs::GetInt(key);
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    // Owned by the loaded scene; null until the first Load.
    GameManager* gm = nullptr;
};

TEST_F(VisionModesTest, FirstMatchShowsBothPurchasesWithListenersAndStoresZeros) {
    Load(true, true);
    EXPECT_EQ(Stored(Names::kThermalVisionKey), 0);
    EXPECT_EQ(Stored(Names::kNightVisionKey), 0);
    EXPECT_TRUE(Purchase("btnThermalZui")->activeSelf());
    EXPECT_TRUE(Purchase("btnNightVisionZui")->activeSelf());
    EXPECT_FALSE(Shown("btnVision"));
    EXPECT_FALSE(Shown("btnThermalVision"));
    EXPECT_FALSE(Shown("btnNightVision"));
    // Buying a mode swaps its purchase button for the mode buttons.
    EXPECT_TRUE(Buys("btnThermalZui", Names::kThermalVisionKey));
    // The buttons change at the click, with no new Load. The first mode bought also brings up
    // btnVision, while the night button waits for its own purchase.
    EXPECT_FALSE(Purchase("btnThermalZui")->activeSelf());
    EXPECT_TRUE(Shown("btnVision"));
    EXPECT_TRUE(Shown("btnThermalVision"));
    EXPECT_FALSE(Shown("btnNightVision"));
    EXPECT_TRUE(Buys("btnNightVisionZui", Names::kNightVisionKey));
    EXPECT_TRUE(Shown("btnNightVision"));
}

TEST_F(VisionModesTest, ButtonsFollowTheSwitchesAndWhatWasBought) {
    struct Case {
        const char* what;
        bool useThermal, useNight;
        std::optional<int> thermal, night;  // stored before the match
        bool btnVision, btnThermal, btnNight, buysThermal, buysNight;
    };
    // A mode counts as bought when exactly 1 is stored: the 7 shows no vision button and can still
    // be bought. In the last row both modes are stored as 1, yet the content switches keep all
    // three HUD buttons hidden.
    const Case cases[] = {
        {"night only, bought", false, true, std::nullopt, 1, true, false, true, false, false},
        {"thermal bought", true, true, 1, 0, true, true, false, false, true},
        {"odd stored value", true, true, 7, 0, false, false, false, true, true},
        {"bought but switched off", false, false, 1, 1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row stored or bought; a nullopt below writes nothing and would
        // otherwise inherit that value.
        Prefs::DeleteAll();
        if (c.thermal) Prefs::SetInt(Names::kThermalVisionKey, *c.thermal);
        if (c.night) Prefs::SetInt(Names::kNightVisionKey, *c.night);
        Load(c.useThermal, c.useNight);
        // The HUD is checked before the Buys calls, because a successful purchase changes which
        // buttons are shown.
        EXPECT_EQ(Shown("btnVision"), c.btnVision);
        EXPECT_EQ(Shown("btnThermalVision"), c.btnThermal);
        EXPECT_EQ(Shown("btnNightVision"), c.btnNight);
        EXPECT_EQ(Buys("btnThermalZui", Names::kThermalVisionKey), c.buysThermal);
        EXPECT_EQ(Buys("btnNightVisionZui", Names::kNightVisionKey), c.buysNight);
        // Judged by what was stored before the match, not by what Buys has just stored. An empty
        // optional never equals 1, so a key left unset skips the check.
        if (c.useThermal && c.thermal == 1) {
            EXPECT_FALSE(Purchase("btnThermalZui")->activeSelf());
        }
        if (c.useNight && c.night == 1) {
            EXPECT_FALSE(Purchase("btnNightVisionZui")->activeSelf());
        }
    }
}

TEST_F(VisionModesTest, SwitchingAModeOnAndOffDrivesTheLocalEffectAndTheIcon) {
    Load(true, true);
    // The stand-in avatar is the local player here, not the one the survival set-up made.
    Helpers::SetShooter(engine.scene().Find("Avatar"));
    gm->character = nullptr;
    auto* vision = engine.scene().Find("Avatar/Main Camera")->GetComponent<VisionControl>();
    // Starts switched off, so that finding it enabled later proves TurnVisionOn did it.
    vision->SetEnabled(false);
    auto icon = [this](std::string_view field) {
        return gm->HudObject(field)->transform().GetChild(0)->gameObject().GetComponent<UiImage>();
    };
    // Three separate sprites, so the pointer comparisons below can tell which button's icon was
    // copied to btnVision. With all of them null the comparisons would hold without any copying.
    for (const char* field : {"btnVisionOff", "btnThermalVision", "btnNightVision"})
        icon(field)->sprite = std::make_shared<Sprite>();
    GameObject* panel = gm->HudObject("pnlVisions");
    panel->SetActive(true);

    LogRecorder log;
    gm->TurnVisionOn(static_cast<int>(VisionType::TermalVision));
    // The exact text and the Error level are both part of what is checked, spelling included.
    EXPECT_TRUE(log.Contains("Click na TermalVision", LogType::Error));
    EXPECT_TRUE(vision->enabled());
    EXPECT_EQ(vision->visionType, VisionType::TermalVision);
    EXPECT_EQ(vision->material()->shader()->name(), CharacterNames::kThermalVisionShader);
    EXPECT_EQ(icon("btnVision")->sprite, icon("btnThermalVision")->sprite);
    EXPECT_FALSE(panel->activeSelf());

    // Opened again because TurnVisionOn closed it; otherwise the last check would pass without
    // TurnOffVision doing anything.
    panel->SetActive(true);
    gm->TurnOffVision();
    EXPECT_FALSE(vision->enabled());
    EXPECT_EQ(icon("btnVision")->sprite, icon("btnVisionOff")->sprite);
    EXPECT_FALSE(panel->activeSelf());
}

// Runs the same scene with MORE_CHARACTERS off and on. The skin goes to other characters while the
// flag is off; the local one is left alone both times.
TEST_F(VisionModesTest, OtherCharactersStillThereWearTheVisionSkin) {
    for (bool moreCharacters : {false, true}) {
        SCOPED_TRACE(moreCharacters);
        Load(true, true);
        // Set after Load, so the result depends on the flag's value when vision is turned on.
        Constants::MORE_CHARACTERS = moreCharacters;
        auto visionSkin = std::make_shared<Material>();
        auto character = [&](const std::string& name) {
            GameObject* object = engine.scene().CreateObject(name);
            auto* hub = object->AddComponent<CharConnector>();
            // The renderer starts without a material, so a null one afterwards means the character
            // was not touched.
            auto* mesh = object->AddComponent<SkinnedMeshRenderer>();
            hub->avatarMeshes = {mesh};
            hub->skinMaterials.visionSkin = visionSkin;
            return object;
        };
        GameObject* local = character("Local");
        GameObject* other = character("Other");
        GameObject* gone = character("Gone");
        gm->character = local->GetComponent<CharConnector>();
        gm->allPlayers = {{"0", local}, {"1", other}, {"2", gone}};
        // Destroyed after it was entered in allPlayers, which leaves an entry whose character is
        // gone. Turning vision on has to get past that entry.
        engine.scene().DestroyImmediate(gone);

        gm->TurnVisionOn(static_cast<int>(VisionType::NightVision));
        auto skin = [](GameObject* o) { return o->GetComponent<SkinnedMeshRenderer>()->material(); };
        EXPECT_EQ(skin(other), moreCharacters ? nullptr : visionSkin);
        EXPECT_EQ(skin(local), nullptr);
        Constants::MORE_CHARACTERS = false;
    }
}

}  // namespace
}  // namespace grell
