// Hunting loot in a hosted hunter match with a host and clients in one process: a creature's death
// leaves its loot lying on every machine; the host decides who carries it (one carrier when two
// reach it at once); a full carry stores one trophy on the carrier's machine only; a carrier who
// leaves releases it where he was; a joiner is told the loot in play and ends the carry with the
// host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/binary_records.h"
#include "data/content_assets.h"
#include "hosted_match_fixture.h"
#include "match/trophies.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/physics/character_motor.h"
#include "support/ui_driver.h"
#include "world/enemy_generator.h"
#include "world/enviromental_damage.h"
#include "world/raid_loot.h"
#include "world/world_names.h"

namespace grell::testing {
namespace {

constexpr int kRaptor = 2;  // the raptor's id in the creature catalogue

// Every engine here stands for one machine. The helpers take the engine to act on and find that
// machine's own copy of an object, because a pointer from one engine means nothing in another's
// scene.
class HuntingLootTest : public HostedMatchTest {
protected:
    // Static, so it can initialise the constant member below while the fixture is being built.
    static MatchMode Hunter() {
        MatchMode mode;
        mode.hunter = true;
        return mode;
    }
    const MatchMode kHunter = Hunter();

    GameObject* Avatar(Engine& e) { return Gm(e).shooter.Get(); }
    // Finds one machine's copy through the network view id, which is the same on all machines.
    // Gives null for a null original, an object without a view, or an id that machine does not
    // know.
    static GameObject* CopyOn(Engine& e, const GameObject* original) {
        const auto* view = original ? original->GetComponent<NetworkView>() : nullptr;
        NetworkView* copy = view ? Network::Of(e).FindView(view->viewID()) : nullptr;
        return copy ? &copy->gameObject() : nullptr;
    }
    // Goes through the creature's connector instead of searching its children, because loot that
    // lies free or is carried no longer hangs under the creature. Null at any step gives null.
    static RaidLoot* LootOn(Engine& e, const GameObject* creature) {
        GameObject* copy = CopyOn(e, creature);
        auto* hub = copy ? copy->GetComponent<CharConnector>() : nullptr;
        GameObject* loot = hub ? hub->myLoot.Get() : nullptr;
        return loot ? loot->GetComponent<RaidLoot>() : nullptr;
    }
    // Call it with the machine that owns the object; the other machines learn the new place over
    // the network. The scope makes that engine the current one, and clearing the motor's velocity
    // keeps earlier movement from carrying the character off the spot.
    void Put(Engine& owner, GameObject* who, const Vector3& at) {
        Engine::Scope s(owner);
        who->transform().SetPosition(at);
        if (auto* motor = who->GetComponent<CharacterMotor>()) motor->SetVelocity({0, 0, 0});
    }
    // A raptor of the host's, set up as the spawner sets up its creatures.
    GameObject* LiveRaptor(const Vector3& at) {
        Engine::Scope s(*host);
        GameObject* raptor = Network::Of(*host).Instantiate("Characters/InGame/Raptor", at, Quat::Identity(), 1);
        EXPECT_NE(raptor, nullptr);
        auto catalogue = LoadCharactersAsset(host->resources());
        // Set-up goes through the host's own generator with the catalogue entry, so the raptor
        // carries the id that its loot and the trophy count use later.
        host->scene().FindObjectOfType<EnemyGenerator>()->SpawnMonsterAndDino(
            *raptor, *catalogue->GetMonsterForID(kRaptor), 1, kRaptor);
        Pump(3);
        return raptor;
    }
    // The host's raptor, killed by the host's player: its loot lies where it fell.
    GameObject* DeadRaptor(const Vector3& at) {
        GameObject* raptor = LiveRaptor(at);
        Engine::Scope s(*host);
        auto* health = raptor->GetComponent<HealthAndDamage>();
        // The attacker is named before the hit, so the death is credited to the host's player. The
        // damage is large enough to kill with one hit.
        health->myAttacker = Avatar(*host)->name();
        health->JustHited(10000, 0, CharacterViewId(Avatar(*host)));
        Pump(3);
        return raptor;
    }
    // The path of a HUD object as the UI driver names it: from its scene root down.
    static std::string PathOf(const Transform* t) {
        // Climbs from the object to the root and puts each parent's name in front: "btn" becomes
        // "pnl/btn" and so on. A null transform gives an empty path.
        std::string path;
        for (; t; t = t->parent()) path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
        return path;
    }
    // Turns one machine's saved trophies into text that is easy to compare. One trophy of creature
    // 2 reads "2:1 ", with a space after each entry, so expected values need that space too.
    static std::string Stored(Engine& e) {
        Engine::Scope s(e);
        const std::string text = Prefs::GetString(WorldNames::kHunterTrophyKey, "");
        if (text.empty()) return "none";
        auto counts = DeserializeBinaryDataFromString<TrophyCounts>(text);
        if (!counts) return "unreadable";
        std::string out;
        for (const auto& [id, n] : counts.value()) out += std::to_string(id) + ":" + std::to_string(n) + " ";
        return out;
    }
    // The host's own spawning schedule stops (the tests place their creatures themselves).
    void QuietSpawner(Engine& h) {
        // The tests call this on the host after its first run and before anyone joins, so the
        // raptors they place themselves are the ones being counted and fought over.
        Engine::Scope s(h);
        h.scene().FindObjectOfType<EnemyGenerator>()->StopRoutine(WorldNames::kSpawnMonsters);
    }
    // Walks a player's avatar into the loot as that machine sees it.
    void WalkIn(Engine& e, RaidLoot& lootHere) {
        // Sets the avatar down on the loot at ground height and does nothing more. The pick-up
        // itself happens during the Run that follows.
        Vector3 at = lootHere.transform().position();
        Put(e, Avatar(e), {at.x, 0, at.z});
    }
};

TEST_F(HuntingLootTest, AFullCarryStoresOneTrophyOnTheCarriersMachineOnly) {
    Engine& h = Host(kHunter);
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& a = Join("A", kHunter);
    Engine& b = Join("B", kHunter);
    Run(0.6f, 0.02f);
    // The comparison adds 10 for A only: A stands at x -20, the host and B at -30. All are far
    // from (20, 20), so nobody touches the loot by accident when the raptor falls.
    for (Engine* e : {&h, &a, &b}) Put(*e, Avatar(*e), {-30 + 10.0f * static_cast<float>(e == &a), 0, -30});
    Run(0.3f, 0.02f);
    GameObject* raptor = DeadRaptor({20, 0, 20});
    for (Engine* e : {&h, &a, &b}) {
        RaidLoot* loot = LootOn(*e, raptor);
        ASSERT_NE(loot, nullptr);
        EXPECT_TRUE(loot->gameObject().activeSelf());
        // No parent means the loot has been taken off the dead raptor and lies in the scene by
        // itself.
        EXPECT_EQ(loot->transform().parent(), nullptr);
        EXPECT_TRUE(Gm(*e).lootList.contains(CharacterViewId(raptor)));
        EXPECT_EQ(loot->id, kRaptor);
    }
    WalkIn(a, *LootOn(a, raptor));
    Run(0.5f, 0.02f);
    const std::string carrier = CharacterViewId(Avatar(a));
    for (Engine* e : {&h, &a, &b}) {
        RaidLoot* loot = LootOn(*e, raptor);
        EXPECT_EQ(loot->carrier(), carrier);
        // The parent is each machine's own copy of A's avatar, so the loot moves with the carrier
        // everywhere.
        EXPECT_EQ(loot->transform().parent(), &CopyOn(*e, Avatar(a))->transform());
        EXPECT_TRUE(loot->TrophyMark->activeSelf());
        EXPECT_FALSE(loot->LootMark->activeSelf());
        ASSERT_TRUE(loot->rm);
        EXPECT_EQ(loot->rm->transform().parent()->gameObject().name(), std::string(TrophyNames::kTimeContainer));
    }
    // With the 0.5 s already run, the carry has had 11 s, enough to complete it.
    Run(10.5f, 0.02f);
    EXPECT_EQ(Stored(a), "2:1 ");
    EXPECT_EQ(Stored(h), "none");
    EXPECT_EQ(Stored(b), "none");
    for (Engine* e : {&h, &a, &b}) {
        RaidLoot* loot = LootOn(*e, raptor);
        EXPECT_FALSE(loot->gameObject().activeSelf());
        // After a full carry the loot is hidden, hung back under its creature and dropped from the
        // list, on the watching machines too.
        EXPECT_EQ(loot->transform().parent(), &CopyOn(*e, raptor)->transform());
        EXPECT_FALSE(Gm(*e).lootList.contains(CharacterViewId(raptor)));
    }
    // The caught panel follows the stored trophy: it exists for the carrier and not for the host.
    EXPECT_NE(Gm(a).CaughtPanel(kRaptor), nullptr);
    EXPECT_EQ(Gm(h).CaughtPanel(kRaptor), nullptr);
}

TEST_F(HuntingLootTest, TwoPlayersReachingTheLootAtOnceGiveOneCarrierEverywhere) {
    Engine& h = Host(kHunter);
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& a = Join("A", kHunter);
    Engine& b = Join("B", kHunter);
    Run(0.6f, 0.02f);
    for (Engine* e : {&h, &a, &b}) Put(*e, Avatar(*e), {-30 + 10.0f * static_cast<float>(e == &b), 0, -30});
    Run(0.3f, 0.02f);
    GameObject* raptor = DeadRaptor({20, 0, 20});
    // Both walk in before any time runs, so neither machine can have heard of the other's claim.
    WalkIn(a, *LootOn(a, raptor));
    WalkIn(b, *LootOn(b, raptor));
    Run(0.5f, 0.02f);
    // Which of the two wins is left open. The host's answer is taken as the truth, and both
    // clients have to agree with it.
    const std::string carrier = LootOn(h, raptor)->carrier();
    EXPECT_TRUE(carrier == CharacterViewId(Avatar(a)) || carrier == CharacterViewId(Avatar(b)));
    for (Engine* e : {&a, &b}) EXPECT_EQ(LootOn(*e, raptor)->carrier(), carrier);
    Run(10.5f, 0.02f);
    // Each comparison counts as 0 or 1, so the sum is the number of machines with a trophy. It
    // would be 2 if both clients had finished a carry of their own.
    const int trophies = (Stored(a) == "2:1 ") + (Stored(b) == "2:1 ");
    EXPECT_EQ(trophies, 1);
    EXPECT_EQ(Stored(carrier == CharacterViewId(Avatar(a)) ? a : b), "2:1 ");
}

TEST_F(HuntingLootTest, ACarrierWhoLeavesReleasesTheLootWhereHeWasOnEveryMachine) {
    Engine& h = Host(kHunter);
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& a = Join("A", kHunter);
    Engine& b = Join("B", kHunter);
    Run(0.6f, 0.02f);
    for (Engine* e : {&h, &a, &b}) Put(*e, Avatar(*e), {-30 + 10.0f * static_cast<float>(e == &b), 0, -30});
    Run(0.3f, 0.02f);
    GameObject* raptor = DeadRaptor({20, 0, 20});
    WalkIn(a, *LootOn(a, raptor));
    Run(0.5f, 0.02f);
    // Moves the carrier away from where the raptor fell, so a release at (10, 30) cannot be
    // mistaken for a return to (20, 20).
    Put(a, Avatar(a), {10, 0, 30});
    Run(1.0f, 0.02f);
    // Confirms that the carry is still going after about 1.5 s. Had it already ended, leaving
    // would have nothing to release.
    ASSERT_EQ(LootOn(h, raptor)->carrier(), CharacterViewId(Avatar(a)));
    {
        Engine::Scope s(a);
        Network::Of(a).Disconnect();
    }
    Run(0.5f, 0.02f);
    for (Engine* e : {&h, &b}) {
        SCOPED_TRACE(e == &h ? "host" : "client");
        RaidLoot* loot = LootOn(*e, raptor);
        ASSERT_NE(loot, nullptr);
        EXPECT_FALSE(loot->IsCarried());
        EXPECT_EQ(loot->transform().parent(), nullptr);
        EXPECT_TRUE(loot->gameObject().activeSelf());
        // Multiplying by (1, 0, 1) drops the height, so only the distance on the ground counts.
        // The margin allows for the others knowing the carrier's place slightly late.
        EXPECT_LT(Vec3::Distance(loot->transform().position() * Vector3{1, 0, 1}, Vector3{10, 0, 30}), 1.5f);
        // The pending completion must be cancelled along with the carry, or a trophy would be due
        // for a player who is gone.
        EXPECT_FALSE(loot->IsInvoking(WorldNames::kPickedUp));
    }
    // Runs past the full carry time in coarser steps. The loot must still be in play afterwards,
    // and nothing may be stored on the machine that left.
    Run(11.0f, 0.1f);
    EXPECT_EQ(Stored(a), "none");
    EXPECT_TRUE(Gm(h).lootList.contains(CharacterViewId(raptor)));
    // Another player picks it up.
    WalkIn(b, *LootOn(b, raptor));
    Run(0.5f, 0.02f);
    EXPECT_EQ(LootOn(h, raptor)->carrier(), CharacterViewId(Avatar(b)));
}

TEST_F(HuntingLootTest, AJoinerIsToldTheLootInPlayAndEndsTheCarryWithTheHost) {
    Engine& h = Host(kHunter);
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& a = Join("A", kHunter);
    Run(0.6f, 0.02f);
    Put(h, Avatar(h), {-30, 0, -30});
    Put(a, Avatar(a), {-20, 0, -30});
    Run(0.3f, 0.02f);
    GameObject* carried = DeadRaptor({20, 0, 20});
    GameObject* lying = DeadRaptor({-20, 0, 20});
    WalkIn(a, *LootOn(a, carried));
    // The carry is well under way before J joins, so J did not witness the deaths or the pick-up
    // and has to be told of them.
    Run(3.0f, 0.02f);
    Engine& j = Join("J", kHunter);
    Run(0.5f, 0.02f);
    RaidLoot* onJoiner = LootOn(j, carried);
    ASSERT_NE(onJoiner, nullptr);
    EXPECT_EQ(onJoiner->carrier(), CharacterViewId(Avatar(a)));
    EXPECT_EQ(onJoiner->transform().parent(), &CopyOn(j, Avatar(a))->transform());
    RaidLoot* lyingHere = LootOn(j, lying);
    ASSERT_NE(lyingHere, nullptr);
    EXPECT_TRUE(lyingHere->gameObject().activeSelf());
    EXPECT_FALSE(lyingHere->IsCarried());
    // The place is compared with the host's copy, so the joiner must have been given where the
    // loot lies and not only that it exists.
    EXPECT_LT(Vec3::Distance(lyingHere->transform().position(), LootOn(h, lying)->transform().position()), 0.01f);
    EXPECT_EQ(Gm(j).lootList.size(), 2u);
    // The carry ends on the joiner when it ends on the host; the lying loot stays.
    Run(7.5f, 0.02f);
    // The carry has now had 3 + 0.5 + 7.5 = 11 s on the host, but J has followed it for only about
    // 8. It ends there too because J is given the carry in progress and does not start a full one.
    EXPECT_FALSE(Gm(h).lootList.contains(CharacterViewId(carried)));
    EXPECT_FALSE(Gm(j).lootList.contains(CharacterViewId(carried)));
    EXPECT_TRUE(Gm(j).lootList.contains(CharacterViewId(lying)));
    EXPECT_TRUE(lyingHere->gameObject().activeSelf());
    EXPECT_EQ(Stored(a), "2:1 ");
    EXPECT_EQ(Stored(j), "none");
}

// Three attempts on the same loot: a living creature, a player marked dead, and that player alive
// again. The last shows that the first two failed because of who came, not because the loot could
// not be taken.
TEST_F(HuntingLootTest, NeitherACreatureNorADeadPlayerPicksUpLoot) {
    Engine& h = Host(kHunter);
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& a = Join("A", kHunter);
    Run(0.6f, 0.02f);
    Put(h, Avatar(h), {-30, 0, -30});
    Put(a, Avatar(a), {-20, 0, -30});
    Run(0.3f, 0.02f);
    GameObject* raptor = DeadRaptor({20, 0, 20});
    GameObject* hunter = LiveRaptor({-20, 0, 20});
    // A living creature stands on the loot on its owner's machine.
    Vector3 at = LootOn(h, raptor)->transform().position();
    Put(h, hunter, {at.x, 0, at.z});
    Run(0.5f, 0.02f);
    for (Engine* e : {&h, &a}) EXPECT_FALSE(LootOn(*e, raptor)->IsCarried());
    // The creature is moved off again, so the next attempt involves the player alone.
    Put(h, hunter, {-20, 0, 20});
    // A player who has died walks over it on his own machine.
    Gm(a).iAmDead = true;
    // The dead flag is set on A's machine only, so the refusal has to come from the walker's own
    // side.
    WalkIn(a, *LootOn(a, raptor));
    Run(0.5f, 0.02f);
    for (Engine* e : {&h, &a}) EXPECT_FALSE(LootOn(*e, raptor)->IsCarried());
    // Alive again and back on it, he carries it.
    Put(a, Avatar(a), {-20, 0, -30});
    Run(0.2f, 0.02f);
    // Cleared only after he has been moved off the loot, so the next walk is a fresh arrival by a
    // living player.
    Gm(a).iAmDead = false;
    WalkIn(a, *LootOn(a, raptor));
    Run(0.5f, 0.02f);
    for (Engine* e : {&h, &a}) EXPECT_EQ(LootOn(*e, raptor)->carrier(), CharacterViewId(Avatar(a)));
}

TEST_F(HuntingLootTest, TheHuntPanelsCountTheCreaturesAndHoldingOneShowsItsDetailsWhileThePlayerStandsStill) {
    Engine& h = Host(kHunter);
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& a = Join("A", kHunter);
    Run(0.6f, 0.02f);
    LiveRaptor({20, 0, 20});
    Run(0.3f, 0.02f);
    Transform* panel = Gm(a).HuntPanel(kRaptor);
    ASSERT_NE(panel, nullptr);
    const std::string path = PathOf(panel);
    // Drives the client's interface, not the host's: the panels must also count creatures that
    // another machine spawned.
    UiDriver ui(a);
    EXPECT_TRUE(ui.Visible(path));
    // A new kind's count shows from the next refresh on.
    EXPECT_FALSE(
        ui.Visible(path + "/" + std::string(TrophyNames::kPanelButton) + "/" + std::string(TrophyNames::kPanelCount)));
    // A second raptor brings the refresh that makes the count appear, and it must then read "2"
    // for both of them.
    LiveRaptor({-20, 0, 20});
    Run(0.3f, 0.02f);
    const std::string count =
        path + "/" + std::string(TrophyNames::kPanelButton) + "/" + std::string(TrophyNames::kPanelCount);
    EXPECT_TRUE(ui.Visible(count));
    EXPECT_EQ(ui.Text(count), "2");

    // The details show while the finger is on the panel's button, and the player cannot move or shoot.
    Transform* details = Hud(a, "dinoInfoPanel") ? &Hud(a, "dinoInfoPanel")->transform() : nullptr;
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(ui.Visible(PathOf(details)));
    // Press keeps the finger down until Lift. A click would let go at once, and the details would
    // be gone before they could be checked.
    ASSERT_TRUE(ui.Press(path + "/" + std::string(TrophyNames::kPanelButton)));
    EXPECT_TRUE(ui.Visible(PathOf(details)));
    auto catalogue = LoadCharactersAsset(a.resources());
    // The expected name is read from the creature catalogue, so renaming the raptor there does not
    // break the test.
    EXPECT_THAT(ui.Texts(PathOf(details)), ::testing::Contains(catalogue->GetMonsterForID(kRaptor)->Name()));
    EXPECT_TRUE(Gm(a).paused);
    EXPECT_FALSE(Avatar(a)->GetComponent<CharacterMotor>()->canControl);
    // Of(a) reads the client's own value; with several engines in one process, the gate has to be
    // asked for by machine.
    EXPECT_FALSE(Constants::CAN_SHOOT.Of(a));
    ui.Lift();
    EXPECT_FALSE(ui.Visible(PathOf(details)));
    // Letting go has to undo all three blocks, the pause, the motor and the fire gate. One left
    // behind would keep the player stuck after a look at the panel.
    EXPECT_FALSE(Gm(a).paused);
    EXPECT_TRUE(Avatar(a)->GetComponent<CharacterMotor>()->canControl);
    EXPECT_TRUE(Constants::CAN_SHOOT.Of(a));
}

}  // namespace
}  // namespace grell::testing
