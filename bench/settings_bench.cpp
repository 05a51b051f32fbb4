// Settings store speed: a durable set (committed to the write-ahead log before it returns) should
// stay well under 50 us, since the game writes progress at the moment it changes, sometimes several
// keys in one frame. Each benchmark also reports the median of single calls ("median_us"), which
// hides the occasional checkpoint that the mean includes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/settings_store.h"

namespace grell {
namespace {

namespace fs = std::filesystem;

class BenchStore {
public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "grell-settings-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        auto opened = SqliteSettingsStore::Open(dir_ / "settings.db");
        if (opened) store_ = std::move(opened).value();
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    SqliteSettingsStore* get() { return store_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<SqliteSettingsStore> store_;
};

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("GunData" + std::to_string(i));
    return keys;
}

// Runs `op` once per iteration, timing each call, and reports the median of the calls.
template <typename Op>
void TimeEachCall(benchmark::State& state, Op op) {
    std::vector<double> micros;
    micros.reserve(1 << 16);
    long i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op(i++);
        const auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (micros.empty()) return;
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}

void BM_SqliteSetIntDurable(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    const auto keys = Keys(64);
    TimeEachCall(state, [&](long i) {
        benchmark::DoNotOptimize(bench.get()->SetInt(keys[static_cast<std::size_t>(i % 64)], static_cast<int>(i)));
    });
}
BENCHMARK(BM_SqliteSetIntDurable);

void BM_SqliteSetStringDurable(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    const auto keys = Keys(64);
    const std::string value(static_cast<std::size_t>(state.range(0)), 'x');
    TimeEachCall(state, [&](long i) {
        benchmark::DoNotOptimize(bench.get()->SetString(keys[static_cast<std::size_t>(i % 64)], value));
    });
}
BENCHMARK(BM_SqliteSetStringDurable)->Arg(200)->Arg(20000);

void BM_SqliteGetInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    const auto keys = Keys(256);
    for (std::size_t k = 0; k < keys.size(); ++k) (void)bench.get()->SetInt(keys[k], static_cast<int>(k));
    TimeEachCall(state, [&](long i) {
        benchmark::DoNotOptimize(bench.get()->GetInt(keys[static_cast<std::size_t>(i % 256)], -1));
    });
}
BENCHMARK(BM_SqliteGetInt);

void BM_SqliteGetString(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    const auto keys = Keys(256);
    const std::string value(200, 'x');
    for (const std::string& key : keys) (void)bench.get()->SetString(key, value);
    TimeEachCall(state, [&](long i) {
        benchmark::DoNotOptimize(bench.get()->GetString(keys[static_cast<std::size_t>(i % 256)]));
    });
}
BENCHMARK(BM_SqliteGetString);

void BM_SqliteGetMissing(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    TimeEachCall(state, [&](long) { benchmark::DoNotOptimize(bench.get()->GetInt("TimesDied", 0)); });
}
BENCHMARK(BM_SqliteGetMissing);

void BM_MemoryGetInt(benchmark::State& state) {
    MemorySettingsStore store;
    const auto keys = Keys(256);
    for (std::size_t k = 0; k < keys.size(); ++k) (void)store.SetInt(keys[k], static_cast<int>(k));
    long i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(keys[static_cast<std::size_t>(i++ % 256)], -1));
}
BENCHMARK(BM_MemoryGetInt);

}  // namespace
}  // namespace grell
