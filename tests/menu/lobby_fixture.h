#pragma once
// The network around menus that play together: one in-process loop network with a master server
// on it, and a loopback web server answering the IP echo and the server locator with that master
// server, so each menu's master-server control finds it as it would in the field. The same server
// stands for the game's web service; nothing leaves the machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/constants.h"
#include "menu/menu_fixture.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/net/master_server.h"
#include "platform/net/network.h"
#include "platform/services/device.h"
#include "support/test_server.h"

namespace grell::testing {

class MenuNet {
public:
    MenuNet() {
        EXPECT_TRUE(master.Start("", 0));
        Constants::IP_ECHO_URL = web.Url("/ip");
        Constants::URL_GET_SERVER = web.Url(std::string(Constants::kServerPath));
        // The game's own web service is that server too: it answers the menu's requests "not found".
        const std::string base = web.BaseUrl();
        Constants::URL_LOGIN = base + std::string(Constants::kLoginPath);
        Constants::URL_GET_PLAYER_SCORE = base + std::string(Constants::kPlayerScorePath);
        Constants::URL_TOP_TEN = base + std::string(Constants::kTopTenPath);
        Constants::URL_GET_TIME_DATE = base + std::string(Constants::kTimeDatePath);
        Constants::URL_SCORE = base + std::string(Constants::kScorePath);
        web.Answer("/ip", TestServer::Reply{200, "127.0.0.1", "text/plain"});
        web.Answer(
            std::string(Constants::kServerPath) + "127.0.0.1" + Constants::SERVER_USER_AND_KEY,
            TestServer::Reply{
                200, R"({"Name": "loop", "ServerUrl": "loop", "ServerPort": )" + std::to_string(master.port()) + "}",
                "application/json"});
    }
    ~MenuNet() {
        web.Release();
        Constants::ResetDeployment();
    }
    // Before the menu scene loads: the engine on the loop network, online, with a player's name.
    void Prepare(Engine& engine, const std::string& name) {
        Http::Of(engine).SetBackend(nullptr);
        Network::Of(engine).UseBackend<LoopNetworkBackend>(loop);
        static_cast<HeadlessDevice&>(Device::Of(engine).backend())
            .SetInternetReachability(InternetReachability::LocalNetwork);
        if (!name.empty()) (void)engine.settings().SetString("playerName", name);
    }
    // The menu's master-server control once it has found the master server; each machine hosts
    // on a port of its own, since one loop network stands for all of them.
    ServerControl* Discovered(Engine& engine) {
        ServerControl* control = engine.scene().FindObjectOfType<ServerControl>();
        EXPECT_NE(control, nullptr);
        if (!control) return nullptr;
        EXPECT_TRUE(StepUntilReplied(engine, [&] { return control->canConnect; }));
        EXPECT_EQ(Network::Of(engine).masterServerHost(), "loop");
        control->port = nextPort++;
        return control;
    }

    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    net::MasterServer master{std::make_unique<net::LoopTransport>(loop)};
    TestServer web;
    std::uint16_t nextPort = 24100;
};

// One menu on that network.
class LobbyTest : public MenuTest {
protected:
    LobbyTest() { net.Prepare(engine, "Ana"); }
    DfManager* EnterOnline() {
        DfManager* menu = Enter();
        control = net.Discovered(engine);
        return menu;
    }
    // Frames of the menu with the master server answering in between.
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            net.master.Poll();
            ui.Frames(1);
        }
    }
    std::string Message() { return ui.Text(Menu("pnlGNotification/lblGNotificationText")); }

    MenuNet net;
    ServerControl* control = nullptr;
    LogRecorder log;
};

}  // namespace grell::testing
