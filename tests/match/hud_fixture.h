#pragma once
// A match scene with the committed HUD canvas, empty spawn lists and the match manager, driven
// through the interface as a player would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/constants.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/services/analytics.h"
#include "support/scene_data.h"
#include "support/ui_driver.h"

namespace grell::testing {

inline std::string Hud(std::string_view path) {
    return std::string(MatchNames::kHudCanvas) + "/" + std::string(path);
}

class HudTest : public ::testing::Test {
protected:
    HudTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
    }
    ~HudTest() override { Constants::Reset(); }

    static Json MatchScene(Json extra = Json::array()) {
        Json objects = Json::array({Json{{"template", std::string(kHudCanvasTemplate)}},
                                    Obj("SpawnPos", Json::array(), Json::array({Obj("red"), Obj("blue")}))});
        for (auto& e : extra) objects.push_back(e);
        Json manager = Obj("Manager", Json::array({Comp("GameManager")}));
        manager["tag"] = "manager";
        objects.push_back(manager);
        return Json{{"name", "Match"}, {"objects", objects}};
    }

    GameManager& Load(Json extra = Json::array(), int index = 1) {
        engine.LoadSceneFromData(MatchScene(std::move(extra)), index);
        gm = engine.scene().FindObjectOfType<GameManager>();
        return *gm;
    }
    // Creation, start and the first frame.
    GameManager& Start(Json extra = Json::array(), int index = 1) {
        Load(std::move(extra), index);
        ui.Frames(1);
        return *gm;
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    UiDriver ui{engine};
    RecordingAnalytics& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    GameManager* gm = nullptr;
};

}  // namespace grell::testing
