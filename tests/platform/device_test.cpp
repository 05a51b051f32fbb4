// Device and service stand-ins: what they claim, what they record, and the device identifier.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/services/notifications.h"
#include "platform/services/platform_services.h"
#include "platform/storage/settings_store.h"

namespace grell {
namespace {

// One store outlives several engines, each standing for a separate run of the program. The
// identifier must therefore come back from the store and not from the memory of an engine.
TEST(DeviceTest, UniqueIdentifierIsMadeOnceAndKept) {
    MemorySettingsStore store;
    std::string first;
    {
        Engine engine;
        // The store has to be attached before the identifier is asked for, otherwise there is
        // nowhere shared to find or keep it.
        engine.SetSettings(&store);
        first = Device::Of(engine).uniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(Device::Of(engine).uniqueIdentifier(), first);
    }
    {
        Engine engine;  // a later run on the same store
        engine.SetSettings(&store);
        EXPECT_EQ(Device::Of(engine).uniqueIdentifier(), first);
    }
    {
        // An identifier stored by an older build in another form is kept as it is.
        ASSERT_TRUE(store.SetString(Device::kUniqueIdKey, "356938035643809"));
        Engine engine;
        engine.SetSettings(&store);
        EXPECT_EQ(Device::Of(engine).uniqueIdentifier(), "356938035643809");
    }
    {
        // A value that is no identifier at all is replaced, with an error.
        ASSERT_TRUE(store.SetInt(Device::kUniqueIdKey, 7));
        Engine engine;
        engine.SetSettings(&store);
        LogRecorder log;
        std::string replaced = Device::Of(engine).uniqueIdentifier();
        EXPECT_EQ(replaced.size(), 32u);
        // The replacement is written back under the same key, so a later run would find it instead
        // of making another.
        EXPECT_EQ(store.GetString(Device::kUniqueIdKey), replaced);
        EXPECT_TRUE(log.Contains("not readable text", LogType::Error));
    }
}

TEST(DeviceTest, StandInsClaimNothingAndSaySoAtStart) {
    // The recorder is made before the services are installed, because the lines checked below are
    // logged during installation.
    LogRecorder log;
    Engine engine;
    InstallPlatformServices(engine);
    for (const char* line :
         {"Device: headless stand-in", "Analytics: no analytics service", "Rewarded video: no advertising module",
          "Local notifications: not available", "Audio: headless recorder"})
        EXPECT_TRUE(log.Contains(line, LogType::Log)) << line;

    Device& device = Device::Of(engine);
    EXPECT_EQ(device.internetReachability(), InternetReachability::NotReachable);
    EXPECT_FALSE(device.OpenUrl("market://details?id=org.grell.game"));
    EXPECT_TRUE(log.Contains("was not opened", LogType::Warning));
    device.SetGyroEnabled(true);
    // Asking for the gyro has no effect on a device without one, so callers must read the state
    // back instead of assuming the request worked.
    EXPECT_FALSE(device.gyroEnabled());
    EXPECT_FALSE(RewardedVideo::Of(engine).IsReady());
    LocalNotification chest;
    chest.delay = 60;
    chest.title = "Golden Chest!";
    EXPECT_FALSE(Notifications::Of(engine).Schedule(chest));

    // UseBackend returns the backend it has just put in place, which lets the test set up the fake
    // while the code under test keeps using Device.
    auto& fake = device.UseBackend<HeadlessDevice>();
    fake.SetGyroSupported(true);
    fake.SetGyroAttitude(Quat::Euler(10, 0, 0));
    // The gyro is asked for again, now that the backend supports it. The attitude then comes
    // through exactly as it was set.
    device.SetGyroEnabled(true);
    EXPECT_EQ(device.gyroAttitude(), Quat::Euler(10, 0, 0));
    EXPECT_EQ(fake.openedUrls().size(), 0u);  // a new backend starts empty
}

// A scene manager with the video callbacks the advertising module calls by name.
class VideoReceiver : public Component {
    GRELL_COMPONENT(VideoReceiver)
public:
    // The callbacks write to one shared log, so a test can check their order as well as their
    // arguments.
    void onMediaFinished(bool completed) { log.push_back(completed ? "finished" : "skipped"); }
    void onModuleFailedEvent(std::string placement, std::string error, bool cached) {
        // The flag is spelled out and joined with colons, so a failed show leaves an entry such as
        // failed:menu:reason:False.
        log.push_back("failed:" + placement + ":" + error + ":" + (cached ? "True" : "False"));
    }
    void onModuleClosedEvent(std::string placement) { log.push_back("closed:" + placement); }
    std::vector<std::string> log;
};
// Calls by name find a method through the string given here, not through its C++ name. Renaming a
// string or dropping a line cuts off that callback without a compile error.
GRELL_REGISTER(VideoReceiver, Component) {
    b.Method("onMediaFinished", &VideoReceiver::onMediaFinished);
    b.Method("onModuleFailedEvent", &VideoReceiver::onModuleFailedEvent);
    b.Method("onModuleClosedEvent", &VideoReceiver::onModuleClosedEvent);
}

TEST(RewardedVideoTest, ModuleAnswersReachTheSceneManagerByName) {
    Engine engine;
    auto* manager = engine.scene().CreateObject("DfManager")->AddComponent<VideoReceiver>();
    RewardedVideo& video = RewardedVideo::Of(engine);
    // With no argument the placement is rewardedVideo, as the logged failure shows. The callback
    // has already run when Show returns.
    video.Show();  // the stand-in fails at once
    EXPECT_EQ(manager->log,
              (std::vector<std::string>{"failed:rewardedVideo:no advertising module on this build:False"}));

    auto& fake = video.UseBackend<FakeRewardedVideo>();
    int finishedEvents = 0;
    // A subscriber to the event and the method called by name both hear of the same finish.
    video.finished().Add([&](bool) { ++finishedEvents; });
    video.Show("menu");
    EXPECT_EQ(fake.shown(), (std::vector<std::string>{"menu"}));
    // The fake merely notes the placement it was asked to show, so the test plays the module's
    // part and reports the outcome itself. The log then holds the earlier failure at 0, the finish
    // at 1 and the close at 2.
    video.ReportFinished(true);
    video.ReportClosed("menu");
    EXPECT_EQ(finishedEvents, 1);
    EXPECT_EQ(manager->log.back(), "closed:menu");
    EXPECT_EQ(manager->log[1], "finished");
}

TEST(ServiceRecordersTest, AnalyticsAndNotificationsKeepWhatTheyWereGiven) {
    Engine engine;
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    Analytics::Of(engine).Design("UI:Menu:Options:Music", 0.5f);
    Analytics::Of(engine).Design("Weapons:Buy:Radar");
    Analytics::Of(engine).Resource(ResourceFlow::Sink, "Coins", 65, "Gun Upgrade", "AK47");
    LogRecorder log;
    // An empty event name and a value that is not a number are each refused with an error. Neither
    // is recorded, which is why two events remain out of four calls.
    Analytics::Of(engine).Design("");
    Analytics::Of(engine).Design("UI:InGame:Sensitivity Setting", std::nanf(""));
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    ASSERT_EQ(analytics.designEvents().size(), 2u);
    EXPECT_EQ(analytics.designEvents()[0].value, 0.5f);
    // This is the radar event, sent without a value. It is kept as having none, which differs from
    // a value of zero.
    EXPECT_FALSE(analytics.designEvents()[1].value.has_value());
    ASSERT_EQ(analytics.resourceEvents().size(), 1u);
    EXPECT_EQ(analytics.resourceEvents()[0].flow, ResourceFlow::Sink);
    EXPECT_EQ(analytics.resourceEvents()[0].itemId, "AK47");

    auto& notifications = Notifications::Of(engine).UseBackend<RecordingNotifications>();
    LocalNotification gold;
    gold.id = 1;
    gold.delay = gold.repeatInterval = 3600;
    gold.title = "Golden Chest!";
    gold.text = "Come back and  open your Golden Chest!";
    gold.color = {1, 1, 1, 1};
    // The copy keeps identifier 1, which is what makes the second notification take the place of
    // the first.
    LocalNotification silver = gold;
    silver.title = "Silver Chest!";
    EXPECT_TRUE(Notifications::Of(engine).Schedule(gold));
    EXPECT_TRUE(Notifications::Of(engine).Schedule(silver));
    // The scheduled list counts both accepted calls, while the pending ones are looked up by
    // identifier and hold just the latest.
    EXPECT_EQ(notifications.scheduled().size(), 2u);
    ASSERT_EQ(notifications.pending().size(), 1u);  // the same identifier replaces
    EXPECT_EQ(notifications.pending().at(1).title, "Silver Chest!");
    // A negative delay is refused even by a backend that accepted the same notification a moment
    // ago.
    silver.delay = -1;
    EXPECT_FALSE(Notifications::Of(engine).Schedule(silver));
}

}  // namespace
}  // namespace grell
