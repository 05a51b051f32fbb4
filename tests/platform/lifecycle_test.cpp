// When memory goes, what a dying object refuses, the copy preparation step and scene loads asked
// for inside a frame.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes "<object>.<hook>" and runs what a case puts in its slots.
class Mortal : public Component {
    GRELL_COMPONENT(Mortal)
public:
    void Note(const std::string& what) { Journal().push_back(name() + "." + what); }
    void Awake() override { Note(fmt::format("Awake(partner {})", partner ? partner->name() : "none")); }
    void OnEnable() override { Note("OnEnable"); }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnSceneLoaded(int index) override { Note("OnSceneLoaded" + std::to_string(index)); }
    void Hit() {
        Note("Hit");
        if (onHit) onHit(*this);
    }
    Routine Tick() {
        while (true) {
            Note("Tick");
            co_await NextFrame{};
        }
    }
    std::function<void(Mortal&)> onUpdate, onDestroy, onHit;
    Ref<GameObject> partner;
};

GRELL_REGISTER(Mortal, Component) {
    b.Field("partner", &Mortal::partner);
    b.Method("Hit", &Mortal::Hit);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    Engine engine;
    Scene& scene = engine.scene();
};

Json MortalTree() {
    return Json{{"name", "Crate"},
                {"components", Json::array({Json{{"class", "Mortal"}, {"fields", {{"partner", {{"ref", "Lid"}}}}}}})},
                {"children", Json::array({Json{{"name", "Lid"}}})}};
}

TEST_F(LifecycleTest, PreparationRunsBetweenBuildingACopyAndItsCreationSteps) {
    Template crate(MortalTree());
    std::vector<std::string> seen;
    GameObject* copy = scene.Instantiate(crate, Vector3{1, 0, 0}, Quat::Identity(), nullptr, [&](GameObject& root) {
        auto* mortal = root.GetComponent<Mortal>();
        seen.push_back(root.name());
        seen.push_back(mortal && mortal->partner ? mortal->partner->name() : "unresolved");
        seen.push_back(std::to_string(Journal().size()));  // no creation step yet
        root.SetName("Bound");
    });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"Crate(Clone)", "Lid", "0"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Bound.Awake(partner Lid)", "Bound.OnEnable"}));

    // The copy of a live object and the short forms take it too.
    Journal().clear();
    int prepared = 0;
    EXPECT_NE(scene.Instantiate(*copy, nullptr, [&](GameObject&) { ++prepared; }), nullptr);
    EXPECT_NE(Instantiate(crate, Vec3::Zero, Quat::Identity(), nullptr, [&](GameObject&) { ++prepared; }), nullptr);
    EXPECT_EQ(prepared, 2);
}

TEST_F(LifecycleTest, APreparationThatFailsOrDestroysTheCopy) {
    Template crate(MortalTree());
    LogRecorder log;
    // A throw is logged and the copy goes on to its creation steps.
    GameObject* copy = scene.Instantiate(crate, nullptr, [](GameObject&) { throw std::runtime_error("no id"); });
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(log.Contains("no id", LogType::Exception));
    EXPECT_EQ(Journal().size(), 2u);
    // A copy destroyed by its preparation gets no creation step and is not returned.
    Journal().clear();
    EXPECT_EQ(scene.Instantiate(crate, nullptr, [this](GameObject& root) { scene.DestroyImmediate(&root); }), nullptr);
    EXPECT_EQ(Journal(), std::vector<std::string>{});
}

}  // namespace
}  // namespace grell
