#pragma once
// Machines of a hosted game in one process: a host engine and client engines over the in-process
// loop (or ENet on 127.0.0.1), stepped alternately on their own clocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/network.h"

namespace grell::nettest {

// Everything the test components saw, across machines, in order: "<machine>:<what>".
std::vector<std::string>& Journal();
void Note(const Component& c, const std::string& what);
// The lines of one machine ("H", "C1", ...), without the prefix.
std::vector<std::string> LinesOf(const std::string& machine);

class NetMachines : public ::testing::Test {
protected:
    NetMachines();
    ~NetMachines() override;

    // A machine with the scene object "ServerCore" (scene view 1, a Recorder) and the templates
    // ("Net/Avatar", "Net/Announced", and "Net/Plain" without a view); on the loop its peers see
    // it at `address`.
    Engine& Make(const std::string& name, bool enet = false, const std::string& address = "127.0.0.1");
    Engine& Host(int connections = 8, bool enet = false);
    // A client engine that connects to the host; Pump until it is welcomed.
    Engine& Join(const std::string& name, bool enet = false);
    // Steps every machine once, in order, `frames` times.
    void Pump(int frames = 3);
    // Steps until `done` or the cap (ENet needs a few round trips; no sleeping).
    bool PumpUntil(const std::function<bool()>& done, int cap = 20000);
    void Remove(Engine& engine);
    Network& NetOf(Engine& engine) { return Network::Of(engine); }

    std::filesystem::path contentDir;  // scenes for engines made after it is set
    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    std::vector<std::unique_ptr<Engine>> engines;
    std::vector<std::string> names;
    Engine* host = nullptr;
    LogRecorder log;
};

}  // namespace grell::nettest
