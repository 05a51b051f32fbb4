// The message set: every message is handled by its owner class with the arguments it is sent with,
// and the host's sender rules come from the same table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "net/message_set.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/net/network.h"

namespace grell {
namespace {

Value SampleOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int: return Value(1);
        case ValueKind::Float: return Value(1.5f);
        case ValueKind::Bool: return Value(true);
        case ValueKind::Text: return Value(std::string("7"));
        case ValueKind::Vector3: return Value(Vector3{1, 2, 3});
        case ValueKind::Quaternion: return Value(Quat::Identity());
        case ValueKind::NetworkPlayer: return Value(NetworkPlayer{1});
        case ValueKind::NetworkViewId: return Value(NetworkViewId{7});
        default: return Value();
    }
}

TEST(MessageSetTest, EveryRegisteredOwnerHandlesItsMessagesRemotelyWithTheirArguments) {
    int checked = 0;
    for (const MessageSpec& spec : MessageSet()) {
        const ClassInfo* owner = Registry::Instance().Find(spec.owner);
        if (!owner) continue;  // a class still to come
        const bool ours = spec.owner == "ServerControl" || spec.owner == "PlayerDatabase" ||
                          spec.owner == "MovementUpdate" || spec.owner == "CommunicationWindow";
        // Other classes' handlers are checked as they are added.
        if (!ours && !owner->HasMethod(spec.name)) continue;
        Args args;
        for (ValueKind kind : spec.args) args.push_back(SampleOf(kind));
        const MethodInfo* method = owner->FindMethodStrict(spec.name, args);
        ASSERT_NE(method, nullptr) << spec.owner << "::" << spec.name;
        EXPECT_TRUE(method->remote) << spec.owner << "::" << spec.name;
        EXPECT_EQ(method->params, spec.args) << spec.owner << "::" << spec.name;
        ++checked;
    }
    // ServerControl, PlayerDatabase, MovementUpdate and CommunicationWindow at least.
    EXPECT_GE(checked, 25);
}

TEST(MessageSetTest, NamesAreUniquePerOwnerAndRulesAreDeclared) {
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const MessageSpec& spec : MessageSet()) EXPECT_TRUE(seen.insert({spec.owner, spec.name}).second) << spec.name;
    RemoteRules::Clear();
    DeclareMessageRules();
    struct Case {
        std::string_view name;
        std::vector<SenderCheck> checks;
    };
    const std::vector<Case> cases = {
        {NetNames::kStopGameOverNetwork, {SenderCheck::HostOnly}},
        {NetNames::kResetKills, {SenderCheck::HostOnly}},
        {NetNames::kReturnDataToPlayer, {SenderCheck::HostOnly}},
        {NetNames::kAddAIPlayerToList, {SenderCheck::HostOnly}},
        {NetNames::kAddPlayerToList, {SenderCheck::PlayerArgument, SenderCheck::TextLimit}},
        {NetNames::kUpdatePlayerOverNet, {SenderCheck::PlayerArgument, SenderCheck::OwnsViewArgument}},
        {NetNames::kUpdateMovement, {SenderCheck::OwnsView}},
        {NetNames::kEditPlayerListWithNameAndSkin, {SenderCheck::OwnsViewArgument, SenderCheck::TextLimit}},
        {NetNames::kSetStateOverTheNetwork, {SenderCheck::OwnsView}},  // only the owner thinks
        {NetNames::kDeffendOnOwner, {SenderCheck::OwnsViewArgument}},  // the sender's own attacker
        {NetNames::kSendMessageToOthers, {SenderCheck::TextLimit}},
        // A hit: the victim's owner or the attacker's; the health record: its owner alone.
        {NetNames::kUpdateMyCurrentAttackerEverywhere, {SenderCheck::OwnsViewOrViewArgument}},
        {NetNames::kUpdateMyHealthRecordEverywhere, {SenderCheck::OwnsView}},
        {NetNames::kRemoveAIPlayerFromList, {SenderCheck::HostOnly}},
    };
    for (const Case& c : cases) {
        std::vector<SenderCheck> got;
        for (const RemoteRule& rule : RemoteRules::For(c.name)) got.push_back(rule.check);
        EXPECT_EQ(got, c.checks) << c.name;
    }
    // The names and the chat line are cut where the panels and the chat box would cut them.
    for (std::string_view name : {NetNames::kAddPlayerToList, NetNames::kEditPlayerListWithNameAndSkin}) {
        const std::vector<RemoteRule> rules = RemoteRules::For(name);
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_EQ(rules[1].argument, 1);
        EXPECT_EQ(rules[1].limit, NetNames::kMaxPlayerNameLength);
    }
    // Every message is relayed in its declared mode.
    for (const MessageSpec& spec : MessageSet()) EXPECT_EQ(RemoteRules::ModeOf(spec.name), spec.mode) << spec.name;
    // Declaring again adds nothing.
    DeclareMessageRules();
    EXPECT_EQ(RemoteRules::For(NetNames::kResetKills).size(), 1u);
}

}  // namespace
}  // namespace grell

namespace grell {
namespace {

// The menu scene's server-core object: its view, then ServerControl before PlayerDatabase (a
// leaver's records must still be there when the match manager hears of the leaver).
TEST(ServerCoreContentTest, TheMenuSceneCarriesTheServerCoreInItsOrder) {
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    Engine::Scope s(engine);
    Http::Of(engine).UseBackend<RecordingHttpBackend>().RefuseAll();  // offline
    ASSERT_TRUE(engine.LoadSceneNow(0));
    GameObject* core = engine.scene().FindWithTag(NetNames::kServerCoreTag);
    ASSERT_NE(core, nullptr);
    std::vector<std::string> classes;
    for (const auto& c : core->components()) classes.push_back(c->ClassName());
    EXPECT_EQ(classes,
              (std::vector<std::string>{"NetworkView", "ServerControl", "PlayerDatabase", "CommunicationWindow"}));
    EXPECT_EQ(core->GetComponent<NetworkView>()->viewID().id, 1u);
    EXPECT_TRUE(core->keepAcrossLoads());
}

}  // namespace
}  // namespace grell
