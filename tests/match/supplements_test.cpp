// Supplements in a match: the pools and their match-wide ids, the pick-up by the local living
// player with its effects, the lifetime, the late joiner's state and the records of the drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "net/match_relays.h"
#include "platform/base/math.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/ui/ui_widgets.h"
#include "world/pick_ups.h"

namespace grell {
namespace {

// Runs a match on top of the HUD fixture and drives its pick-ups by id. A test calls Match()
// first, which builds the pools, then takes a pick-up with Drop() or PickUp() and reads the
// outcome from the pick-up, the manager and the shared drop records. The coin balance is routed
// into the balance field, so a test can count collected coins directly. Those hooks capture the
// fixture, so the destructor clears them before it goes, along with the shooter and the data
// container.
class SupplementsTest : public testing::HudTest {
protected:
    SupplementsTest() {
        CoinBalance::Current().get = [this] { return balance; };
        CoinBalance::Current().set = [this](int value) { balance = value; };
    }
    ~SupplementsTest() override {
        CoinBalance::Current() = {};
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
    }
    // The match with its pools built (the delayed call after the HUD binding).
    GameManager& Match() {
        Start();
        // 40 frames of 0.02 s make 0.8 s of game time, enough for the delayed call to run. Until
        // then there are no pick-ups to look up by id.
        engine.StepFrames(40, 0.02f);
        return *gm;
    }
    Supplement* PickUp(int id) {
        GameObject* object = gm->SupplementById(id);
        return object ? object->GetComponent<Supplement>() : nullptr;
    }
    // Drops the pick-up at `at` as the drop code does, with its record on the hosting machine.
    Supplement* Drop(int id, Vector3 at, bool record = true) {
        // Match() must have run and the id must belong to a pool, because the result is used
        // without a null check.
        Supplement* s = PickUp(id);
        // Taken out of its pool first, so that a test can later tell from the parent whether the
        // pick-up went back.
        s->transform().SetParent(nullptr);
        s->transform().SetPosition(at);
        s->gameObject().SetActive(true);
        if (record)
            SupplementDrops::Current().droppedEver.push_back(
                SupplementHelper{id, true, "Coin", at.x, at.y, at.z, 10.0f});
        // The same 10 s as in the record above: the pick-up's own countdown and the record's timer
        // start out equal.
        s->StartTimer(10.0f);
        return s;
    }
    int balance = 0;
};

TEST_F(SupplementsTest, EachUnlockedKindGetsFifteenPickUpsNumberedAcrossThePools) {
    Match();
    const SupplementDrops& drops = SupplementDrops::Current();
    ASSERT_EQ(drops.kinds.size(), 3u);
    EXPECT_TRUE(drops.poolIsCreated);
    // Ids run on from one pool to the next instead of starting again: 1 to 15, 16 to 30, 31 to 45.
    // The counter is therefore never reset between kinds.
    int expected = 1;
    for (const CollectableSuplements& kind : drops.kinds) {
        GameObject* pool = engine.scene().Find(kind.Name() + "Pool");
        ASSERT_NE(pool, nullptr) << kind.Name();
        ASSERT_EQ(pool->transform().childCount(), 15);
        for (Transform* child : pool->transform().children()) {
            auto* s = child->gameObject().GetComponent<Supplement>();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->id, expected++);
            EXPECT_EQ(s->baseID, kind.Id());
            EXPECT_EQ(s->myParent, kind.Name() + "Pool");
            EXPECT_FALSE(child->gameObject().activeSelf());
        }
    }
    // A 16th pick-up of one kind lying around at once finds no free one.
    for (int i = 0; i < 15; ++i) {
        // The query only finds a free pick-up and does not claim it. Activating it here is what
        // makes the next call return another one.
        GameObject* free = gm->GetAvailableSupplement("Coin");
        ASSERT_NE(free, nullptr);
        free->SetActive(true);
    }
    EXPECT_EQ(gm->GetAvailableSupplement("Coin"), nullptr);
}

TEST_F(SupplementsTest, OnlyTheLocalLivingPlayerCollectsAndEachKindHasItsEffect) {
    Match();
    GameObject* me = Helpers::GetShooter();
    ASSERT_NE(me, nullptr);
    // Coins are ids 16 to 30, medical kits 31 to 45.
    Supplement* coin = Drop(16, {1, 0, 1});
    // The tag alone is not enough: this object is a "Player" but not the local shooter.
    GameObject* stranger = engine.scene().CreateObject("Stranger");
    stranger->SetTag("Player");
    EXPECT_FALSE(coin->Collect(*stranger));
    gm->iAmDead = true;
    EXPECT_FALSE(coin->Collect(*me));
    gm->iAmDead = false;
    // The same body is refused while it is flagged as a bot. Each refusal condition is undone
    // before the next one is tried, so each is tested on its own.
    me->GetComponent<CharConnector>()->isAI = true;
    EXPECT_FALSE(coin->Collect(*me));
    me->GetComponent<CharConnector>()->isAI = false;
    // None of the three refusals may have paid out before the real collection below.
    EXPECT_EQ(balance, 0);

    EXPECT_TRUE(coin->Collect(*me));
    EXPECT_EQ(balance, 1);
    EXPECT_EQ(Prefs::GetInt("CollectedCoins", 0), 1);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(coin->transform().parent()->gameObject().name(), "CoinPool");
    // A Deactivate call still pending from this drop could cut short the next drop of the same
    // pooled object.
    EXPECT_FALSE(coin->IsInvoking("Deactivate"));
    EXPECT_FALSE(SupplementDrops::Current().droppedEver.back().isActive) << "the collector's own record too";
    EXPECT_FALSE(coin->Collect(*me)) << "once";

    // Health starts well below the maximum, so the full value afterwards can only come from the
    // kit.
    gm->myHealth = 10;
    Supplement* kit = Drop(31, {2, 0, 2});
    EXPECT_TRUE(kit->Collect(*me));
    EXPECT_EQ(gm->Health(), gm->MaxHealth());
}

TEST_F(SupplementsTest, WalkingIntoAPickUpCollectsIt) {
    Match();
    GameObject* me = Helpers::GetShooter();
    ASSERT_NE(me, nullptr);
    // Six units away is out of touch: the first five frames show that the coin stays while nobody
    // reaches it.
    Supplement* coin = Drop(20, me->transform().position() + Vector3{6, 0, 0});
    engine.StepFrames(5, 0.02f);
    EXPECT_TRUE(coin->gameObject().activeSelf());
    // Collect is not called here; moving the player onto the coin and stepping frames has to
    // trigger it.
    me->transform().SetPosition(coin->transform().position());
    engine.StepFrames(5, 0.02f);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(balance, 1);
}

TEST(SupplementSpinTest, TheModelSpinsAndThePickUpItselfStaysPut) {
    // The model turns about the vertical axis at the pick-up's spin rate; the pick-up's own pose,
    // and so its trigger, does not move. A pick-up without a model spins itself.
    for (bool withModel : {true, false}) {
        SCOPED_TRACE(withModel ? "with a model" : "without a model");
        Engine engine;
        Engine::Scope scope(engine);
        GameObject* pickUp = engine.scene().CreateObject("Coin");
        pickUp->transform().SetPosition({3, 1, -2});
        pickUp->transform().SetRotation(Quat::Euler({0, 30, 0}));
        GameObject* model =
            withModel ? engine.scene().CreateObject(std::string(PickUpNames::kSpinningModel), &pickUp->transform())
                      : nullptr;
        pickUp->AddComponent<Supplement>();
        // Equal angles could also result from writing the same pose again. The stamp, taken before
        // the frames run, shows whether the pose was touched at all.
        const std::uint64_t stamp = pickUp->transform().poseStamp();
        // 50 frames of 0.02 s are one second, so the yaw grows by exactly the rate per second,
        // from the 30 degrees set above.
        engine.StepFrames(50, 0.02f);
        const Transform& spun = model ? model->transform() : pickUp->transform();
        EXPECT_NEAR(spun.eulerAngles().y, 30 + PickUpNames::kSpinDegreesPerSecond, 1e-2);
        EXPECT_NEAR(spun.position().x, 3, 1e-5);
        if (model) {
            EXPECT_EQ(pickUp->transform().poseStamp(), stamp);
            EXPECT_NEAR(pickUp->transform().eulerAngles().y, 30, 1e-3);
        }
    }
}

TEST_F(SupplementsTest, AnUntouchedPickUpGoesBackToItsPoolAfterTenSeconds) {
    Match();
    Supplement* coin = Drop(17, {3, 0, 3});
    // The checks at 9.9 s and 10.1 s bracket the 10 s lifetime, with a margin of several 0.02 s
    // frames on either side.
    const float from = Time::time();
    while (Time::time() - from < 9.9f) engine.Step(0.02f);
    EXPECT_TRUE(coin->gameObject().activeSelf());
    // 10 s less the 9.9 s that have passed leaves about 0.1 s; the tolerance covers the frame on
    // which the loop happens to stop.
    EXPECT_NEAR(SupplementDrops::Current().droppedEver.back().timer, 0.1f, 0.05f) << "the host keeps the lifetime";
    while (Time::time() - from < 10.1f) engine.Step(0.02f);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(coin->transform().parent()->gameObject().name(), "CoinPool");
}

TEST_F(SupplementsTest, AReusedPickUpWritesOnlyItsNewRecord) {
    Match();
    Drop(18, {1, 0, 1});
    // Ends the first drop early, so the second reuses the same object and id. Two records with id
    // 18 now exist, and only the newer may change.
    PickUp(18)->Deactivate();
    Drop(18, {5, 0, 5});
    const auto& records = SupplementDrops::Current().droppedEver;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].isActive) << "the earlier drop is over";
    EXPECT_TRUE(records[1].isActive);
    // Half a second of game time must come off the second record alone; the first keeps the 10 s
    // it had when its drop ended.
    engine.Step(0.5f);
    EXPECT_EQ(records[0].timer, 10.0f);
    EXPECT_LT(records[1].timer, 10.0f);
}

TEST_F(SupplementsTest, AnotherMachinesPickUpTurnsOffTheSameIdAndItsRecord) {
    Match();
    Supplement* coin = Drop(19, {1, 0, 1});
    // The id is all that is passed, which works because ids are unique across the pools. No player
    // is involved in this call.
    gm->TurnOffSupplementOverNetwork(19);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_EQ(coin->transform().parent()->gameObject().name(), "CoinPool");
    EXPECT_FALSE(SupplementDrops::Current().droppedEver.back().isActive);
    LogRecorder log;
    gm->TurnOffSupplementOverNetwork(999);  // no such pick-up: logged, nothing else
    EXPECT_TRUE(log.Contains("999"));
}

TEST_F(SupplementsTest, ALateJoinerPlacesTheActivePickUpsOnceWithTheirIdsAndLifetimes) {
    Match();
    // Four records cover the cases: two active with time left, one inactive, and one still active
    // but with a timer of 0. Only ids 20 and 32 may appear, hence the two records expected below.
    const std::vector<SupplementHelper> hosts = {
        {20, true, "Coin", 4, 1, 6, 7.5f},
        {21, false, "Coin", 5, 1, 5, 9.0f},  // collected
        {32, true, "Medkit", -3, 1, 2, 2.0f},
        {22, true, "Coin", 8, 1, 8, 0.0f},  // run out
    };
    std::string text = MatchRelays::WriteSupplements(hosts);
    // The host sends only its active records.
    gm->ReciveAllActiveSupplements(text);
    Supplement* coin = PickUp(20);
    ASSERT_TRUE(coin->gameObject().activeSelf());
    EXPECT_EQ(coin->transform().position(), (Vector3{4, 1, 6}));
    EXPECT_FLOAT_EQ(coin->timer, 7.5f);
    EXPECT_TRUE(PickUp(32)->gameObject().activeSelf());
    EXPECT_FALSE(PickUp(21)->gameObject().activeSelf());
    EXPECT_FALSE(PickUp(22)->gameObject().activeSelf());
    EXPECT_TRUE(gm->isInitSupplement);
    EXPECT_EQ(SupplementDrops::Current().droppedEver.size(), 2u);

    // Turned off first, so that placing it a second time would show: id 20 is still active in the
    // text.
    coin->Deactivate();
    gm->ReciveAllActiveSupplements(text);  // a second state is ignored
    EXPECT_FALSE(coin->gameObject().activeSelf());

    // Clearing the flag lets the next text through to be read. A text that cannot be read must
    // leave it false, so that the state does not count as received.
    gm->isInitSupplement = false;
    LogRecorder log;
    gm->ReciveAllActiveSupplements("not a list");
    EXPECT_FALSE(gm->isInitSupplement);
    EXPECT_GT(log.Count(LogType::Error), 0u);
}

}  // namespace
}  // namespace grell
