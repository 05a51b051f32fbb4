// Two menus on one loop network with a master server: a deathmatch hosted from one menu's quick
// match is found and joined by the other's, both play it, and each leaves back to its menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "menu/lobby_fixture.h"
#include "net/player_database.h"
#include "platform/services/platform_services.h"

namespace grell {
namespace {

using testing::Hud;
using testing::Menu;
using testing::MenuNet;
using testing::UiDriver;

struct Machine {
    explicit Machine(std::uint64_t seed) : engine(EngineOptions{GRELL_CONTENT_DIR, seed}) {}
    Engine engine;
    std::unique_ptr<UiDriver> ui;
};

class MenuMatchTest : public ::testing::Test {
protected:
    ~MenuMatchTest() override {
        for (auto& m : machines) {
            Engine::Scope s(m->engine);
            Network::Of(m->engine).Disconnect();
            Helpers::SetShooter(nullptr);
            Helpers::SetDataCont(nullptr);
            GunDefinition::Reset();
            Constants::Reset();
        }
        machines.clear();
    }
    Machine& Make(const std::string& name) {
        machines.push_back(std::make_unique<Machine>(machines.size() + 11));
        Machine& m = *machines.back();
        Engine::Scope s(m.engine);
        Constants::Reset();
        InstallPlatformServices(m.engine);
        net.Prepare(m.engine, name);
        m.ui = std::make_unique<UiDriver>(m.engine);
        EXPECT_TRUE(m.engine.LoadSceneNow(0));
        m.ui->Frames(2);
        net.Discovered(m.engine);
        return m;
    }
    void Pump(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            net.master.Poll();
            for (auto& m : machines) m->ui->Frames(1);
        }
    }
    bool PumpUntil(const std::function<bool()>& done, int cap = 1500) {
        for (int i = 0; i < cap && !done(); ++i) Pump();
        return done();
    }
    static GameManager* Match(Machine& m) {
        return m.engine.activeSceneIndex() > 0 ? m.engine.scene().FindObjectOfType<GameManager>() : nullptr;
    }
    // The human players of a machine's roster, by name.
    static std::vector<std::string> Humans(Machine& m) {
        std::vector<std::string> out;
        GameObject* core = m.engine.scene().FindWithTag("ServerCore");
        PlayerDatabase* db = core ? core->GetComponent<PlayerDatabase>() : nullptr;
        if (!db) return out;
        for (const auto& r : db->PlayerList)
            if (!r.isAI) out.push_back(r.playerName);
        std::sort(out.begin(), out.end());
        return out;
    }
    void QuickDeathmatch(Machine& m) {
        ASSERT_TRUE(m.ui->Click(Menu("pnlMainMenu/btnMultiplayer")));
        ASSERT_TRUE(m.ui->Click(Menu("pnlMultiplayer/pnlTeamDeath/btnDeathmatch")));
        ASSERT_TRUE(m.ui->Click(Menu("pnlMultiplayer/btnQuickMatch")));
    }
    void LeaveMatch(Machine& m) {
        ASSERT_TRUE(m.ui->Click(Hud("pnlHud/btnMenu")));
        ASSERT_TRUE(m.ui->Click(Hud("pnlMenuOptions/Options/btnExit")));
        ASSERT_TRUE(m.ui->Click(Hud("pnlMenuOptions/pnlConfirmExit/btnYes")));
    }

    MenuNet net;
    std::vector<std::unique_ptr<Machine>> machines;
    LogRecorder log;
};

TEST_F(MenuMatchTest, AGameHostedFromOneMenuIsJoinedByAnothersQuickMatchAndBothPlayIt) {
    Machine& ana = Make("Ana");
    Machine& bo = Make("Bo");

    // Ana's quick match finds nothing and, after its five seconds, hosts a deathmatch.
    QuickDeathmatch(ana);
    ASSERT_TRUE(PumpUntil([&] { return Network::Of(ana.engine).isHost(); }, 400));
    ASSERT_TRUE(PumpUntil([&] { return Match(ana) && !ana.ui->Find("SplashScreen"); }));
    EXPECT_EQ(ana.engine.activeSceneIndex(), 1);
    EXPECT_EQ(net.master.EntryCount(), 1u);

    // Bo's quick match finds Ana's game and joins it.
    QuickDeathmatch(bo);
    ASSERT_TRUE(PumpUntil([&] { return Match(bo) && Network::Of(bo.engine).isConnected(); }));
    EXPECT_EQ(bo.engine.activeSceneIndex(), 1);
    EXPECT_TRUE(Constants::DEATHMACH.Of(bo.engine));
    EXPECT_FALSE(Network::Of(bo.engine).isHost());

    // Both are in the match, on both machines.
    const std::vector<std::string> both{"Ana", "Bo"};
    ASSERT_TRUE(PumpUntil([&] { return Humans(ana) == both && Humans(bo) == both; }))
        << ::testing::PrintToString(Humans(ana)) << " / " << ::testing::PrintToString(Humans(bo));
    Pump(50);
    EXPECT_NE(Match(ana)->shooter.Get(), nullptr) << "Ana plays";
    EXPECT_NE(Match(bo)->shooter.Get(), nullptr) << "Bo plays";

    // Bo leaves through the match's menu; Ana's roster loses him; then Ana leaves too.
    LeaveMatch(bo);
    ASSERT_TRUE(PumpUntil(
        [&] { return bo.engine.activeSceneIndex() == 0 && bo.engine.scene().FindObjectOfType<DfManager>(); }));
    Pump(5);
    EXPECT_TRUE(bo.ui->Visible(Menu("pnlMainMenu")));
    ASSERT_TRUE(PumpUntil([&] { return Humans(ana) == std::vector<std::string>{"Ana"}; }));
    LeaveMatch(ana);
    ASSERT_TRUE(PumpUntil(
        [&] { return ana.engine.activeSceneIndex() == 0 && ana.engine.scene().FindObjectOfType<DfManager>(); }));
    Pump(5);
    EXPECT_TRUE(ana.ui->Visible(Menu("pnlMainMenu")));
    EXPECT_FALSE(Network::Of(ana.engine).isHost());
    EXPECT_EQ(net.master.EntryCount(), 0u) << "the listing goes with its host";
    // Each menu has its master-server control again, and the way into another match is open.
    for (Machine* m : {&ana, &bo}) {
        EXPECT_EQ(m->engine.scene().FindObjectsOfType<ServerControl>().size(), 1u);
        ASSERT_TRUE(m->ui->Click(Menu("pnlMainMenu/btnMultiplayer")));
        EXPECT_TRUE(m->ui->Visible(Menu("pnlMultiplayer")));
    }
}

}  // namespace
}  // namespace grell
