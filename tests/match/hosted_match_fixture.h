#pragma once
// Machines of a hosted match in one process over the in-process loop: each loads a match scene
// with the committed HUD canvas, a floor with red and blue spawn points, the "ServerCore" object
// (scene view 1: ServerControl, PlayerDatabase, CommunicationWindow), the spawner and the match
// manager tagged "manager" beside a MatchEffects component that notes the operations of other
// parts of the match the manager reaches by name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/constants.h"
#include "match/game_manager.h"
#include "net/player_database.h"
#include "net/server_control.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/net/network.h"
#include "platform/services/analytics.h"

namespace grell::testing {

class MatchEffects : public Component {
    GRELL_COMPONENT(MatchEffects)
public:
    std::vector<std::string> notes;
    void Note(std::string what) { notes.push_back(std::move(what)); }
    void AnimateBestGunXP() { Note("AnimateBestGunXP"); }
    void SendScoreNow() { Note("SendScoreNow"); }
    void TrackTimePlayedAchievement() { Note("TrackTimePlayedAchievement"); }
    void MapAchivementsPlayed(int scene) { Note("MapAchivementsPlayed(" + std::to_string(scene) + ")"); }
    void MapAchivementsWon(int scene) { Note("MapAchivementsWon(" + std::to_string(scene) + ")"); }
};

struct MatchMode {
    bool deathmatch = true;
    int team = 0;
    bool avatars = true;  // false: the machines never join with an avatar (a lighter match)
    // A committed map's scene index: the machine starts in the menu scene (its "ServerCore" goes
    // along) and opens the map as the menus do. 0: the arena built here.
    int scene = 0;
    // Stored as the menus store the chosen character ("AvatarSkin"); none: nothing stored.
    std::optional<int> character{};
    bool moreCharacters = false;  // the game's several-characters switch
    bool hunter = false;          // hunter mode: creatures carry loot
};

class HostedMatchTest : public ::testing::Test {
protected:
    HostedMatchTest();
    ~HostedMatchTest() override;

    Engine& Make(const std::string& name, const MatchMode& mode);
    // The host starts its match (the scene-loaded step of the network service).
    Engine& Host(const MatchMode& mode = {}, int connections = 8);
    // A client connects; its join runs from the connection event.
    Engine& Join(const std::string& name, const MatchMode& mode = {});
    void Pump(int frames = 4, float dt = 0.02f);
    // Steps every machine by `seconds` of game time in steps of `dt`.
    void Run(float seconds, float dt = 0.1f);
    bool PumpUntil(const std::function<bool()>& done, int cap = 2000);

    GameManager& Gm(Engine& e);
    PlayerDatabase& Db(Engine& e);
    ServerControl& Control(Engine& e);
    MatchEffects& Effects(Engine& e);
    RecordingAnalytics& AnalyticsOf(Engine& e);
    Engine& ByName(const std::string& name);
    // The roster as (player, view id, name, team, kills, deaths) texts in roster order.
    std::vector<std::string> RosterOf(Engine& e);
    GameObject* Hud(Engine& e, std::string_view field);
    bool Shown(Engine& e, std::string_view field);

    // Objects every machine's match scene gets besides the standard ones (scene data).
    Json extraObjects = Json::array();
    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    std::vector<std::unique_ptr<Engine>> engines;
    std::vector<std::string> names;
    Engine* host = nullptr;
    LogRecorder log;
};

}  // namespace grell::testing
