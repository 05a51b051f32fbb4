// Costs of the game's network, side by side with the raw ENet it stands on:
//  - a remote call's round trip host <-> client on loopback against a raw ENet round trip of the
//    same bytes (goal: at most 1.2x);
//  - encoding and decoding a movement update, and its size on the wire;
//  - the host relaying 20 characters' movement at 60 Hz to 9 clients (messages and host CPU per
//    second of play), over the in-process loop and over ENet;
//  - a deathmatch on Subway with 4 bots hosted for one joiner over ENet on the loopback: the bytes
//    host to joiner per second of play (payload by channel, and on the wire), beside the raw ENet
//    floor of the same messages (goal: movement updates at most 32 B each, on the unreliable channel).
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/match_session.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "platform/core/settings.h"
#include "platform/services/platform_services.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"

namespace grell {
namespace {

using net::SendMode;

int pongs = 0;

class BenchPeer : public Component {
    GRELL_COMPONENT(BenchPeer)
public:
    void Ping(const std::string& text) {
        Network::Of(engine()).Rpc(NetworkViewId{1}, "Pong", SendMode::Others, {text});
    }
    void Pong(const std::string&) { ++pongs; }
    void UpdateMovement(Vector3 position, Quaternion rotation) {
        transform().SetPosition(position);
        transform().SetRotation(rotation);
    }
};
GRELL_REGISTER(BenchPeer, Component) {
    b.Method("Ping", &BenchPeer::Ping).Remote();
    b.Method("Pong", &BenchPeer::Pong).Remote();
    b.Method("updateMovement", &BenchPeer::UpdateMovement).Remote();
}

const Json& BenchScene() {
    static const Json scene = Json::parse(R"({"name": "bench", "objects": [{"name": "ServerCore", "components": [
        {"class": "NetworkView", "fields": {"viewId": 1}}, {"class": "BenchPeer"}]}]})");
    return scene;
}

struct Machines {
    explicit Machines(bool enet) {
        auto loop = std::make_shared<net::LoopNetwork>();
        for (int i = 0; i < 10; ++i) {
            engines.push_back(std::make_unique<Engine>());
            Engine& e = *engines.back();
            Network& n = Network::Of(e);
            if (enet) {
                n.UseBackend<EnetNetworkBackend>();
                n.SetBindAddress("127.0.0.1");
            } else {
                n.UseBackend<LoopNetworkBackend>(loop);
            }
            e.resources().Add("Bench/Avatar", std::make_shared<Template>(Json::parse(
                                                  R"({"name": "Avatar", "components": [{"class": "NetworkView"},
                                                       {"class": "BenchPeer"}]})")));
            e.LoadSceneFromData(BenchScene(), 1);
        }
    }
    ~Machines() {
        while (!engines.empty()) engines.pop_back();
    }
    Network& Net(std::size_t i) { return Network::Of(*engines[i]); }
    void Start(std::size_t clients) {
        Net(0).StartHosting(static_cast<int>(clients), 0, false);
        for (std::size_t i = 1; i <= clients; ++i) Net(i).Connect("127.0.0.1", Net(0).serverPort());
        for (int spin = 0; spin < 100000; ++spin) {
            bool all = true;
            for (std::size_t i = 0; i <= clients; ++i) {
                Net(i).Poll();
                all = all && Net(i).isConnected();
            }
            if (all && Net(0).connectionCount() == static_cast<int>(clients)) return;
        }
    }
    std::vector<std::unique_ptr<Engine>> engines;
};

constexpr std::size_t kPayload = 16;

// A raw ENet round trip of the bytes a remote call carries.
void BM_RawEnetRoundTrip(benchmark::State& state) {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* toServer = enet_host_connect(client, &bound, 1, 0);
    ENetPeer* toClient = nullptr;
    ENetEvent event;
    while (!toClient) {
        while (enet_host_service(client, &event, 0) > 0) {
        }
        while (enet_host_service(server, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
    }
    while (enet_host_service(client, &event, 0) > 0) {
    }
    const net::RpcMessage sample{1, 1, "", SendMode::Host, 1, {Value(std::string(kPayload, 'p'))}};
    const net::Bytes bytes = net::Encode(sample).bytes;
    for (auto _ : state) {
        enet_peer_send(toServer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool echoed = false, back = false;
        while (!back) {
            while (!echoed && enet_host_service(server, &event, 0) > 0) {
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                enet_peer_send(
                    toClient, 0,
                    enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
                enet_packet_destroy(event.packet);
                enet_host_flush(server);
                echoed = true;
            }
            while (enet_host_service(client, &event, 0) > 0) {
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                enet_packet_destroy(event.packet);
                back = true;
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    enet_peer_disconnect_now(toServer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
}
BENCHMARK(BM_RawEnetRoundTrip)->Unit(benchmark::kMicrosecond);

// The same through the game's network: the client calls "Ping" on the host, whose handler answers
// with "Pong" to the client.
void BM_RpcRoundTrip(benchmark::State& state) {
    Machines m(true);
    m.Start(1);
    const Args args{Value(std::string(kPayload, 'p'))};
    for (auto _ : state) {
        const int before = pongs;
        m.Net(1).Rpc(NetworkViewId{1}, "Ping", SendMode::Host, args);
        m.Net(1).Flush();
        while (pongs == before) {
            m.Net(0).Poll();
            m.Net(1).Poll();
        }
    }
}
BENCHMARK(BM_RpcRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_MovementUpdateEncodeDecode(benchmark::State& state) {
    Vector3 position{12.5f, 1.0f, -40.25f};
    Quaternion rotation = Quat::Euler(0, 73, 0);
    std::size_t size = 0;
    for (auto _ : state) {
        net::StateStream writer = net::StateStream::Writer();
        writer.Serialize(position);
        writer.Serialize(rotation);
        net::Encoded encoded = net::Encode(net::StateMessage{2097153, writer.bytes()});
        size = encoded.bytes.size();
        net::Decoded decoded = net::Decode(encoded.bytes);
        net::StateStream reader = net::StateStream::Reader(std::get<net::StateMessage>(*decoded.message).state);
        Vector3 p;
        Quaternion q;
        reader.Serialize(p);
        reader.Serialize(q);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(q);
    }
    state.counters["wire_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_MovementUpdateEncodeDecode);

// The same pose as the remote call "updateMovement" (view id, method id, two arguments).
void BM_MovementCallEncodeDecode(benchmark::State& state) {
    const Args args{Value(Vector3{12.5f, 1.0f, -40.25f}), Value(Quat::Euler(0, 73, 0))};
    std::size_t size = 0;
    for (auto _ : state) {
        net::Encoded encoded = net::Encode(net::RpcMessage{2097153, 7, "", SendMode::Others, 3, args});
        size = encoded.bytes.size();
        net::Decoded decoded = net::Decode(encoded.bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["wire_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_MovementCallEncodeDecode);

// 20 characters (2 per machine) each sending "updateMovement" every frame; one iteration is one
// second of play (60 frames). Timed: the host's polls only.
void BM_HostRelay20Characters60HzTo9Clients(benchmark::State& state) {
    const bool enet = state.range(0) == 1;
    Machines m(enet);
    m.Start(9);
    std::vector<std::pair<std::size_t, NetworkViewId>> characters;
    for (std::size_t i = 0; i < 10; ++i)
        for (int k = 0; k < 2; ++k) {
            GameObject* avatar = m.Net(i).Instantiate("Bench/Avatar", {0, 0, 0}, Quat::Identity(), 1);
            characters.emplace_back(i, avatar->GetComponent<NetworkView>()->viewID());
        }
    for (int spin = 0; spin < 200; ++spin)
        for (std::size_t i = 0; i < 10; ++i) m.Net(i).Poll();
    double relayed = 0;
    float step = 0;
    for (auto _ : state) {
        double hostSeconds = 0;
        for (int frame = 0; frame < 60; ++frame) {
            step += 0.1f;
            const Args pose{Value(Vector3{step, 0, 1}), Value(Quat::Euler(0, step, 0))};
            for (auto& [machine, view] : characters)
                if (machine != 0) m.Net(machine).Rpc(view, "updateMovement", SendMode::Others, pose);
            for (std::size_t i = 1; i < 10; ++i) m.Net(i).Flush();
            const auto start = std::chrono::steady_clock::now();
            for (auto& [machine, view] : characters)
                if (machine == 0) m.Net(0).Rpc(view, "updateMovement", SendMode::Others, pose);
            m.Net(0).Poll();
            hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (std::size_t i = 1; i < 10; ++i) m.Net(i).Poll();
            relayed += 18 * 8 + 2 * 9;
        }
        state.SetIterationTime(hostSeconds);
    }
    state.counters["relayed_per_s"] = benchmark::Counter(relayed, benchmark::Counter::kIsRate);
    // Messages the host sends per second of play: 18 client characters to 8 others, 2 of its own to 9.
    state.counters["sent_per_play_s"] = (18 * 8 + 2 * 9) * 60.0;
}
BENCHMARK(BM_HostRelay20Characters60HzTo9Clients)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The messages of one frame, by channel: how many and their bytes.
struct FrameSends {
    std::uint64_t reliable = 0, reliableBytes = 0, movement = 0, movementBytes = 0;
};

// Raw ENet sending the recorded frames' messages (each channel's bytes split evenly over its
// messages), reliable on channel 0 and unsequenced on channel 1, one flush a frame, the other side
// taking them in: the bytes on the wire.
std::uint64_t RawEnetWireBytes(const std::vector<FrameSends>& frames) {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetHost* server = enet_host_create(&address, 4, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    enet_host_connect(client, &bound, 2, 0);
    ENetPeer* toClient = nullptr;
    ENetEvent event;
    while (!toClient) {
        while (enet_host_service(client, &event, 0) > 0) {
        }
        while (enet_host_service(server, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
    }
    const std::uint32_t before = server->totalSentData;
    std::vector<std::uint8_t> bytes(1 << 16, 0x5a);
    auto send = [&](std::uint64_t count, std::uint64_t total, enet_uint8 channel, enet_uint32 flags) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t size = static_cast<std::size_t>(total / count + (i < total % count ? 1 : 0));
            enet_peer_send(toClient, channel, enet_packet_create(bytes.data(), std::min(size, bytes.size()), flags));
        }
    };
    for (const FrameSends& f : frames) {
        send(f.reliable, f.reliableBytes, 0, ENET_PACKET_FLAG_RELIABLE);
        send(f.movement, f.movementBytes, 1, ENET_PACKET_FLAG_UNSEQUENCED);
        enet_host_flush(server);
        for (int k = 0; k < 2; ++k) {
            while (enet_host_service(client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            while (enet_host_service(server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    const std::uint64_t sent = server->totalSentData - before;
    enet_host_destroy(client);
    enet_host_destroy(server);
    return sent;
}

// One machine of the hosted game, made as `grell` makes it.
struct SessionMachine {
    explicit SessionMachine(std::uint64_t seed) : engine({GRELL_CONTENT_DIR, seed}) {
        Engine::Scope scope(engine);
        engine.SetSettings(&store);
        InstallPlatformServices(engine);
        ready = Helpers::CheckDataCont().ok() && engine.LoadSceneNow(0);
    }
    ~SessionMachine() {
        Engine::Scope scope(engine);
        session.reset();
        Helpers::SetDataCont(nullptr);
    }
    MemorySettingsStore store;
    Engine engine;
    bool ready = false;
    std::unique_ptr<MatchSession> session;
};

// A deathmatch on Subway, 4 bots, hosted over ENet on the loopback for one joiner; the host's
// sends to it during 60 s of play, then the same messages through raw ENet.
void BM_HostToJoinerSubwayFourBots(benchmark::State& state) {
    constexpr double kSeconds = 60;
    for (auto _ : state) {
        SessionMachine host(1), joiner(2);
        if (!host.ready || !joiner.ready) {
            state.SkipWithError("the content or the menu scene did not load");
            return;
        }
        SessionOptions hosting;
        hosting.role = SessionRole::Host;
        hosting.match = MatchOptions{"Subway", MatchMode::Deathmatch, 4, 0, kSeconds + 30};
        hosting.playerName = "Hosta";
        hosting.bind = "127.0.0.1";
        hosting.master = HostPort{"127.0.0.1", 9};
        hosting.players = 2;
        {
            Engine::Scope scope(host.engine);
            host.session = std::make_unique<MatchSession>(host.engine, hosting);
            if (Status started = host.session->Start(); !started) {
                state.SkipWithError(started.error().c_str());
                return;
            }
        }
        Network& hostNet = Network::Of(host.engine);
        SessionOptions joining;
        joining.role = SessionRole::Join;
        joining.match = MatchOptions{"Subway", MatchMode::Deathmatch, 0, 0, kSeconds + 30};
        joining.playerName = "Joiner";
        joining.address = HostPort{"127.0.0.1", static_cast<std::uint16_t>(hostNet.serverPort())};
        {
            Engine::Scope scope(joiner.engine);
            joiner.session = std::make_unique<MatchSession>(joiner.engine, joining);
            if (Status started = joiner.session->Start(); !started) {
                state.SkipWithError(started.error().c_str());
                return;
            }
        }
        auto step = [&] {
            bool going = true;
            {
                Engine::Scope scope(host.engine);
                going = host.session->Step() && going;
            }
            {
                Engine::Scope scope(joiner.engine);
                going = joiner.session->Step() && going;
            }
            return going;
        };
        // Until the joiner plays (its own character made), then 60 s of play measured.
        for (int frame = 0; frame < 60 * 30 && !joiner.session->inMatch(); ++frame)
            if (!step()) break;
        for (int frame = 0; frame < 120; ++frame) step();
        if (!joiner.session->inMatch()) {
            state.SkipWithError("the joiner did not get into the match");
            return;
        }
        std::vector<FrameSends> frames;
        const Network::SentTally start = hostNet.sent();
        const std::uint64_t wireStart = hostNet.wireBytesSent();
        Network::SentTally last = start;
        const double from = host.engine.clock().time();
        while (host.engine.clock().time() - from < kSeconds) {
            if (!step()) break;
            const Network::SentTally& now = hostNet.sent();
            frames.push_back({now.reliableMessages - last.reliableMessages, now.reliableBytes - last.reliableBytes,
                              now.movementMessages - last.movementMessages, now.movementBytes - last.movementBytes});
            last = now;
        }
        const double seconds = host.engine.clock().time() - from;
        const std::uint64_t wire = hostNet.wireBytesSent() - wireStart;
        const double movement = static_cast<double>(last.movementMessages - start.movementMessages);
        const double movementBytes = static_cast<double>(last.movementBytes - start.movementBytes);
        const double reliableBytes = static_cast<double>(last.reliableBytes - start.reliableBytes);
        state.counters["payload_B_per_s"] = (movementBytes + reliableBytes) / seconds;
        state.counters["movement_B_per_s"] = movementBytes / seconds;
        state.counters["reliable_B_per_s"] = reliableBytes / seconds;
        state.counters["movement_msgs_per_s"] = movement / seconds;
        state.counters["movement_B_per_msg"] = movement > 0 ? movementBytes / movement : 0;
        state.counters["wire_B_per_s"] = static_cast<double>(wire) / seconds;
        state.counters["raw_enet_wire_B_per_s"] = static_cast<double>(RawEnetWireBytes(frames)) / seconds;
    }
}
BENCHMARK(BM_HostToJoinerSubwayFourBots)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grell
