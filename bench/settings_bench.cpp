// Settings store speed: a durable set (committed to the write-ahead log before it returns) should
// stay well under 50 us, since the game writes progress at the moment it changes, sometimes several
// keys in one frame. Each benchmark times single calls and reports their median ("median_us"), the
// 99th percentile ("p99_us") and the worst call ("max_us"): a write that folds the write-ahead log
// back into the file stalls the frame it happens in, and only the tail shows it. BM_RawSqlite* does
// the same insert on SQLite directly (prepared statement, WAL, synchronous=NORMAL, SQLite's own
// automatic checkpoint), side by side.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

// Runs `op` once per iteration, timing each call, and reports the median, the 99th percentile and
// the worst of the calls.
// `between` runs after each call, untimed.
template <typename Op, typename Between = void (*)(long)>
void TimeEachCall(
    benchmark::State& state, Op op, Between between = [](long) {}) {
    std::vector<double> micros;
    micros.reserve(1 << 16);
    long i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op(i);
        const auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        state.PauseTiming();
        between(i++);
        state.ResumeTiming();
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
    state.counters["calls"] = static_cast<double>(micros.size());
}

// SQLite alone, set up the way the store is: one table (key primary key, type, value), WAL,
// synchronous=NORMAL, one prepared INSERT OR REPLACE per write.
class RawSqlite {
public:
    RawSqlite() {
        std::string pattern = (fs::temp_directory_path() / "grell-raw-sqlite-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        if (sqlite3_open((dir_ / "raw.db").c_str(), &db_) != SQLITE_OK) return;
        const char* setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
        if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return;
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1, &insert_,
                           nullptr);
    }
    ~RawSqlite() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool ok() const { return insert_ != nullptr; }
    int Insert(const std::string& key, int type, int value) {
        sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert_, 2, type);
        sqlite3_bind_int(insert_, 3, value);
        return Finish();
    }
    int Insert(const std::string& key, int type, const std::string& value) {
        sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert_, 2, type);
        sqlite3_bind_text(insert_, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return Finish();
    }

private:
    int Finish() {
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        return rc;
    }
    fs::path dir_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

void BM_SqliteSetIntDurable(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    const auto keys = Keys(64);
    TimeEachCall(state, [&](long i) {
        benchmark::DoNotOptimize(bench.get()->SetInt(keys[static_cast<std::size_t>(i % 64)], static_cast<int>(i)));
    });
}
BENCHMARK(BM_SqliteSetIntDurable);

void BM_RawSqliteSetInt(benchmark::State& state) {
    RawSqlite raw;
    if (!raw.ok()) return state.SkipWithError("cannot open the raw SQLite file");
    const auto keys = Keys(64);
    TimeEachCall(state, [&](long i) {
        benchmark::DoNotOptimize(raw.Insert(keys[static_cast<std::size_t>(i % 64)], 0, static_cast<int>(i)));
    });
}
BENCHMARK(BM_RawSqliteSetInt);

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

void BM_RawSqliteSetString(benchmark::State& state) {
    RawSqlite raw;
    if (!raw.ok()) return state.SkipWithError("cannot open the raw SQLite file");
    const auto keys = Keys(64);
    const std::string value(static_cast<std::size_t>(state.range(0)), 'x');
    TimeEachCall(
        state, [&](long i) { benchmark::DoNotOptimize(raw.Insert(keys[static_cast<std::size_t>(i % 64)], 2, value)); });
}
BENCHMARK(BM_RawSqliteSetString)->Arg(200)->Arg(20000);

// As the game writes: a few keys in a frame, then a pause (1 ms here, outside the timed calls)
// in which a checkpoint off the game's thread can catch up.
constexpr int kWritesPerFrame = 8;

void Pause(long i) {
    if (i % kWritesPerFrame == kWritesPerFrame - 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_SqliteSetIntPerFrame(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) return state.SkipWithError("cannot open the settings file");
    const auto keys = Keys(64);
    TimeEachCall(
        state,
        [&](long i) {
            benchmark::DoNotOptimize(bench.get()->SetInt(keys[static_cast<std::size_t>(i % 64)], static_cast<int>(i)));
        },
        Pause);
}
BENCHMARK(BM_SqliteSetIntPerFrame)->Iterations(24000);

void BM_RawSqliteSetIntPerFrame(benchmark::State& state) {
    RawSqlite raw;
    if (!raw.ok()) return state.SkipWithError("cannot open the raw SQLite file");
    const auto keys = Keys(64);
    TimeEachCall(
        state,
        [&](long i) {
            benchmark::DoNotOptimize(raw.Insert(keys[static_cast<std::size_t>(i % 64)], 0, static_cast<int>(i)));
        },
        Pause);
}
BENCHMARK(BM_RawSqliteSetIntPerFrame)->Iterations(24000);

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
