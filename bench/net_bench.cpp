// Costs of the game's network, side by side with the raw ENet it stands on:
//  - a remote call's round trip host <-> client on loopback against a raw ENet round trip of the
//    same bytes (goal: at most 1.2x);
//  - encoding and decoding a movement update, and its size on the wire;
//  - the host relaying 20 characters' movement at 60 Hz to 9 clients (messages and host CPU per
//    second of play), over the in-process loop and over ENet.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <memory>
#include <vector>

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

}  // namespace
}  // namespace grell
