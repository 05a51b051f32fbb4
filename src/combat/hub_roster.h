#pragma once
// What the character hub reads of the replicated roster (the `PlayerDatabase` of the scene object
// "ServerCore"): how many records the live list holds and the two look-ups by view id text. The
// roster component implements it; `FindHubRoster` answers with the first component of
// "ServerCore" that does, unless a source was set for the engine (tests give a plain roster).
#include <cstddef>
#include <functional>
#include <string_view>

namespace grell {

class Engine;
class PlayerDataClass;

class HubRoster {
public:
    virtual ~HubRoster() = default;
    // Records of the live list (players, bots and creatures).
    virtual std::size_t PlayerCount() const = 0;
    // The record of that view id in the live list, else in the list of destroyed creatures.
    virtual const PlayerDataClass* FindCharacter(std::string_view netViewID) const = 0;
    // The record of that view id in the live list only.
    virtual const PlayerDataClass* GetSkinForSpecifiedPlayer(std::string_view networkViewId) const = 0;
};

using HubRosterSource = std::function<HubRoster*(Engine&)>;
// Replaces how the engine's hubs find the roster; an empty source puts back the default.
void SetHubRosterSource(Engine& engine, HubRosterSource source);
// The roster of the engine's match, or none.
HubRoster* FindHubRoster(Engine& engine);

}  // namespace grell
