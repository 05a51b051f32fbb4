#pragma once
// A match scene with the committed HUD canvas, empty spawn lists and the match manager, driven
// through the interface as a player would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/constants.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/services/analytics.h"
#include "support/scene_data.h"
#include "support/ui_driver.h"

namespace grell::testing {

inline std::string Hud(std::string_view path) {
    return std::string(MatchNames::kHudCanvas) + "/" + std::string(path);
}

// The object placed at a point of the scene.
inline Json At(Json object, float x, float y, float z) {
    object["position"] = Json::array({x, y, z});
    return object;
}

// A named point of a scene.
struct ScenePoint {
    std::string name;
    float x = 0, y = 0, z = 0;
};

// A match scene to walk in: the committed HUD, a 200 x 200 floor, the red spawn points, secret places
// (tagged "SecretPlace", named "Secret0", "Secret1", ...) and the match manager.
inline Json FloorMatchScene(const std::vector<ScenePoint>& redSpawns, const std::vector<ScenePoint>& secretPlaces) {
    Json floor = At(Obj("Floor", Json::array({Comp("BoxCollider", {{"size", {200, 1, 200}}})})), 0, -0.5f, 0);
    Json spawns = Json::array();
    for (const ScenePoint& p : redSpawns) spawns.push_back(At(Obj(p.name), p.x, p.y, p.z));
    Json objects =
        Json::array({Json{{"template", std::string(kHudCanvasTemplate)}}, floor,
                     Obj("SpawnPos", Json::array(), Json::array({Obj("red", Json::array(), spawns), Obj("blue")}))});
    for (const ScenePoint& p : secretPlaces) {
        Json place = At(Obj(p.name), p.x, p.y, p.z);
        place["tag"] = "SecretPlace";
        objects.push_back(place);
    }
    Json manager = Obj("Manager", Json::array({Comp("GameManager")}));
    manager["tag"] = "manager";
    objects.push_back(manager);
    return Json{{"name", "Match"}, {"objects", objects}};
}

class HudTest : public ::testing::Test {
protected:
    // Offline: every web request fails at once. A test that answers them puts its own backend in.
    HudTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
        Http::Of(engine).UseBackend<RecordingHttpBackend>().RefuseAll();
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
