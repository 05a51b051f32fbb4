// `grell master`: listed in the help, refuses a bad port, and serves registrations and host lists
// over ENet on 127.0.0.1 until it is told to stop.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/net/transport.h"
#include "run_grell.h"

namespace grell::testing {
namespace {

// These tests run the built executable as a child process and judge it by its exit code and
// output. The second one also speaks to the running master over ENet: it reads the process id and
// the port from the pipe, connects, registers a game, asks for the host list, and stops the master
// before it checks the replies.
TEST(MasterCommandTest, IsListedAndChecksItsPort) {
    GrellRun help = RunGrell("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("master"), std::string::npos) << help.output;
    GrellRun bad = RunGrell("master --port 70000");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("out of range"), std::string::npos) << bad.output;
}

TEST(MasterCommandTest, ServesRegistrationsAndHostLists) {
    // The shell prints its own process id and then `exec` puts the master in its place under that
    // same id, so the SIGTERM below reaches the master itself. Port 0 lets the system choose a
    // free port.
    const std::string command =
        std::string("sh -c 'echo $$; exec ") + GRELL_EXE + " --log-level none master --port 0 --bind 127.0.0.1'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    const int pid = std::stoi(line);
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    const std::string listening = line;
    // The port is the text after the last space of the listening line.
    const auto at = listening.rfind(' ');
    const auto port = static_cast<std::uint16_t>(std::stoi(listening.substr(at + 1)));

    net::EnetTransport host;
    const net::PeerId master = host.Connect("127.0.0.1", port).value();
    std::vector<net::TransportEvent> events;
    std::vector<net::Message> replies;
    auto pumpUntil = [&](std::size_t count) {
        for (int i = 0; i < 500 && replies.size() < count; ++i) {
            host.Wait(10);
            events.clear();
            host.Poll(events);
            for (auto& e : events) {
                if (e.kind == net::TransportEvent::Kind::Connected) {
                    net::HostEntry entry{"Kelvo153", "Ana's room", "Kelvo15coorporate", 0, 3, {}, 25002, false, 0};
                    // The registration goes first: the list must already hold the game, and the
                    // replies are checked in this order.
                    host.Send(master, net::Encode(net::RegisterMessage{entry}).bytes);
                    host.Send(master, net::Encode(net::RequestHostListMessage{"Kelvo153"}).bytes);
                    host.Flush();
                }
                if (e.kind == net::TransportEvent::Kind::Received)
                    if (auto d = net::Decode(e.data); d.message) replies.push_back(*d.message);
            }
        }
    };
    pumpUntil(2);
    // The signal comes before `pclose`, which waits for the process to end, and before the
    // assertions, which could return and leave the master running.
    kill(pid, SIGTERM);
    const int status = pclose(pipe);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<net::RegisteredMessage>(replies[0]));
    const auto& list = std::get<net::HostListMessage>(replies[1]);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].gameName, "Ana's room");
    // The master adds the address it sees the host at.
    EXPECT_EQ(list.entries[0].addresses, std::vector<std::string>{"127.0.0.1"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace grell::testing
