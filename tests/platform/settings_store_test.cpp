/*
 * Runs the settings stores through gtest, from plain value round trips to damaged files, failed
 * writes and a killed writer process. A parameterized suite puts the memory and SQLite stores
 * through the same checks, and the SQLite tests then close and reopen a file to see what reached
 * the disk. Tests that break the process itself fork a child, which answers through its exit code
 * or a pipe while the parent judges the result. The last tests cover when the engine checkpoints,
 * and how Prefs picks its store and the data folder follows the environment. Each test makes its
 * own folder or store, but Prefs and the environment belong to the process, so the tests that
 * change them put them back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "grell-settings-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so the pattern has to be a
        // writable string and not a literal.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

using testing::ReadFile;

void WriteFile(const fs::path& file, const std::string& content) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a caller can read or open it at once.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// Returns null after a failed open, with the failure already recorded. ASSERT macros need a void
// function, so this one uses EXPECT and callers check the pointer themselves before using it.
std::unique_ptr<SqliteSettingsStore> OpenOrFail(const fs::path& file) {
    auto opened = SqliteSettingsStore::Open(file);
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened ? std::move(opened).value() : nullptr;
}

// Both stores must behave the same; each test runs against both.
struct StoreKind {
    const char* name;
    // Receives the test's own folder; the memory store ignores it.
    std::function<std::unique_ptr<SettingsStore>(const fs::path& dir)> make;
};

// Test output names the store instead of dumping its bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class SettingsStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store_ = GetParam().make(dir_.path());
        ASSERT_NE(store_, nullptr);
    }
    // Declared before store_ so that it is destroyed after it: the store closes its file first,
    // then the folder is removed.
    TempDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreTest, ValuesRoundTripByType) {
    SettingsStore& s = *store_;
    // Each pass overwrites the same key, so INT_MIN, the last in the list, is what remains for the
    // check at the end of the test.
    for (int value : {0, -1, 7, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(s.SetInt("Coins", value).ok());
        // The default 99 is not among the values written, so a lost value cannot pass as a stored
        // one.
        EXPECT_EQ(s.GetInt("Coins", 99), value);
    }
    // The values sit at the edges of float: 1e-45f rounds to the smallest denormal, which is lost
    // if denormals are flushed to zero, and FLT_MAX is the largest finite value.
    for (float value : {0.7f, -0.0f, 1e-45f, FLT_MAX, -123.456f}) {
        ASSERT_TRUE(s.SetFloat("Sensitivity", value).ok());
        EXPECT_EQ(s.GetFloat("Sensitivity", 99.0f), value);
        // -0.0f == 0.0f is true, so the equality above cannot notice a lost sign; signbit can.
        EXPECT_EQ(std::signbit(s.GetFloat("Sensitivity")), std::signbit(value));
    }
    // The explicit length 3 keeps the zero byte inside the string; built from the bare literal it
    // would end after "a".
    const std::string texts[] = {"", "Igrač", std::string("a\0b", 3), std::string(100000, 'x'),
                                 "'); DROP TABLE settings; --"};
    for (const std::string& value : texts) {
        ASSERT_TRUE(s.SetString("playerName", value).ok());
        EXPECT_EQ(s.GetString("playerName", "none"), value);
    }
    // Keys are data too, whatever characters they hold.
    const std::string odd[] = {"it's \"quoted\"", "", "key;DELETE FROM settings", std::string("k\0z", 3)};
    // All keys are written before any is read, so keys that collide or delete one another would
    // show up in the second loop.
    for (const std::string& key : odd) ASSERT_TRUE(s.SetInt(key, 5).ok());
    for (const std::string& key : odd) EXPECT_EQ(s.GetInt(key), 5) << key;
    // The key written was "k\0z". If it were cut at the zero byte, "k" would exist.
    EXPECT_FALSE(s.HasKey("k"));
    // Coins was last set in the first loop, so finding INT_MIN here shows that none of the
    // SQL-like values and keys ran as statements.
    EXPECT_EQ(s.GetInt("Coins", 99), INT_MIN);
}

TEST_P(SettingsStoreTest, WrongTypeOrMissingGivesTheDefault) {
    SettingsStore& s = *store_;
    EXPECT_EQ(s.GetInt("missing", 3), 3);
    EXPECT_EQ(s.GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(s.GetString("missing", "d"), "d");
    EXPECT_EQ(s.GetInt("missing"), 0);

    ASSERT_TRUE(s.SetInt("a", 5).ok());
    // Types are not converted: the stored int 5 gives the float default 1.5, not 5.0.
    EXPECT_EQ(s.GetFloat("a", 1.5f), 1.5f);
    EXPECT_EQ(s.GetString("a", "d"), "d");
    ASSERT_TRUE(s.SetString("a", "5").ok());  // a set replaces the type too
    EXPECT_EQ(s.GetInt("a", 7), 7);
    EXPECT_EQ(s.GetString("a"), "5");
    ASSERT_TRUE(s.SetFloat("a", 2.0f).ok());
    EXPECT_EQ(s.GetInt("a", 7), 7);
    EXPECT_EQ(s.GetFloat("a"), 2.0f);
}

TEST_P(SettingsStoreTest, HasKeyDeleteKeyDeleteAll) {
    SettingsStore& s = *store_;
    ASSERT_TRUE(s.SetInt("Coins", 10).ok());
    ASSERT_TRUE(s.SetString("playerName", "Hunter").ok());
    ASSERT_TRUE(s.SetFloat("SoundEffects", 0.5f).ok());
    EXPECT_TRUE(s.HasKey("Coins"));
    EXPECT_FALSE(s.HasKey("coins"));  // keys are case-sensitive

    ASSERT_TRUE(s.DeleteKey("Coins").ok());
    EXPECT_FALSE(s.HasKey("Coins"));
    EXPECT_EQ(s.GetInt("Coins", -1), -1);
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(s.DeleteKey("never there").ok());
    EXPECT_TRUE(s.HasKey("playerName"));

    ASSERT_TRUE(s.DeleteAll().ok());
    EXPECT_FALSE(s.HasKey("playerName"));
    EXPECT_FALSE(s.HasKey("SoundEffects"));
    // The store has to stay usable after being emptied, not just report no keys.
    ASSERT_TRUE(s.SetInt("Coins", 1).ok());
    EXPECT_EQ(s.GetInt("Coins"), 1);
    EXPECT_TRUE(s.Save().ok());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsStoreTest,
    ::testing::Values(StoreKind{"Memory", [](const fs::path&) { return std::make_unique<MemorySettingsStore>(); }},
                      StoreKind{"Sqlite",
                                [](const fs::path& dir) -> std::unique_ptr<SettingsStore> {
                                    // The "data" folder does not exist yet, so opening also has to
                                    // create the parent folder.
                                    return OpenOrFail(dir / "data" / "settings.db");
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteSettingsStoreTest, ReopenKeepsValues) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetInt("Coins", 250).ok());
        ASSERT_TRUE(store->SetFloat("MusicInBackground", 0.25f).ok());
        ASSERT_TRUE(store->SetString("GunData", R"({"weapons":[]})").ok());
        ASSERT_TRUE(store->SetInt("gone", 1).ok());
        // A delete has to last as well: "gone" was written and removed before the close, and must
        // not come back on reopening.
        ASSERT_TRUE(store->DeleteKey("gone").ok());
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins"), 250);
    EXPECT_EQ(store->GetFloat("MusicInBackground"), 0.25f);
    EXPECT_EQ(store->GetString("GunData"), R"({"weapons":[]})");
    EXPECT_FALSE(store->HasKey("gone"));
}

// Damage of three kinds: bytes that are no database, a database with a scrambled page, and a
// database whose settings table has another shape.
TEST(SqliteSettingsStoreTest, DamagedFileIsMovedAsideAndPlayStartsEmpty) {
    struct Case {
        const char* what;
        // Prepares the file before the store under test opens it. An ASSERT that fails in one of
        // these lambdas leaves only the lambda, not the whole test.
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& file) { WriteFile(file, std::string(5000, 'G') + "garbage"); }},
        {"scrambled page",
         [](const fs::path& file) {
             {
                 // The inner scope closes the store before the raw bytes are read and rewritten,
                 // so no open connection works on the file meanwhile.
                 auto store = OpenOrFail(file);
                 for (int i = 0; i < 300; ++i) ASSERT_TRUE(store->SetString("key" + std::to_string(i), "v").ok());
             }
             std::string bytes = ReadFile(file);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Overwrites bytes 4096 to 4295, the start of the second 4096-byte page. The first
             // page with the file header stays intact, so the file still looks like a database
             // until its content is checked.
             for (std::size_t i = 4096; i < 4096 + 200; ++i) bytes[i] = static_cast<char>(0xA5);
             WriteFile(file, bytes);
         }},
        {"foreign table",
         [](const fs::path& file) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             // This file is valid SQLite, so an integrity check alone would accept it; only
             // looking at the table's columns tells it apart.
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings (name, data)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path() / "settings.db";
        c.damage(file);
        // Read before the store opens the file, to compare with the copy moved aside.
        const std::string damaged = ReadFile(file);

        // Has to exist before the open, because the errors are logged during it.
        LogRecorder log;
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        EXPECT_TRUE(log.Contains(file.string(), LogType::Error));
        EXPECT_TRUE(log.Contains(file.string() + ".corrupt-1", LogType::Error));
        EXPECT_TRUE(log.ContainsTagged("store", file.string() + ".corrupt-1"));
        const fs::path aside = file.string() + ".corrupt-1";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadFile(aside), damaged);

        // In the scrambled case key0 was in the old file; the new store must not salvage part of
        // it.
        EXPECT_FALSE(store->HasKey("key0"));
        ASSERT_TRUE(store->SetInt("Coins", 5).ok());
        // Closes the replacement file so that the next line reads from disk what was written to
        // it.
        store.reset();
        EXPECT_EQ(OpenOrFail(file)->GetInt("Coins"), 5);
    }
}

TEST(SqliteSettingsStoreTest, SecondDamageTakesTheNextFreeName) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    for (int round = 1; round <= 2; ++round) {
        // The round number goes into the content so that the two files set aside can be told apart
        // later. The second round overwrites the database that the first one created in its place.
        WriteFile(file, "not a database at all, round " + std::to_string(round) + std::string(600, '.'));
        LogRecorder log;
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        EXPECT_TRUE(fs::exists(file.string() + ".corrupt-" + std::to_string(round)));
        EXPECT_TRUE(log.Contains(".corrupt-" + std::to_string(round), LogType::Error));
    }
    // The second round must not have overwritten the first file set aside.
    EXPECT_TRUE(ReadFile(file.string() + ".corrupt-1").find("round 1") != std::string::npos);
}

TEST(SqliteSettingsStoreTest, UnusableLocationIsAnErrorNotACrash) {
    TempDir dir;
    WriteFile(dir.path() / "plain-file", "x");
    // A regular file stands where a folder is needed, so the database cannot be created below it.
    const auto opened = SqliteSettingsStore::Open(dir.path() / "plain-file" / "settings.db");
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("plain-file"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "plain-file"));
}

// Writes that fail (here: a file-size limit the process may not pass, as a full disk does) are
// each logged; the player is told once, until a write succeeds again. A child process carries the
// limit and answers in its exit code.
TEST(SqliteSettingsStoreTest, WritesThatFailAreToldToThePlayerOnce) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, each check with its own code. A gtest ASSERT would
    // return from the test body and let the child run on as a second test process, removing the
    // parent's folder on the way.
    if (child == 0) {
        auto opened = SqliteSettingsStore::Open(file);
        if (!opened) _exit(2);
        SqliteSettingsStore& store = *opened.value();
        if (!store.SetInt("before", 1).ok()) _exit(3);
        // The default action of SIGXFSZ ends the process. Ignored, the write that passes the limit
        // fails with an error the store can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256 * 1024, 256 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
        LogRecorder log;
        // Counts the records meant for the player that hold both phrases; each match adds 1.
        auto told = [&] {
            std::size_t n = 0;
            for (const LogRecord& r : log.Records())
                n += r.forPlayer && r.message.find("cannot be written") != std::string::npos &&
                     r.message.find("progress is not kept") != std::string::npos;
            return n;
        };
        // 1 MiB against a limit of 256 KiB, so this value cannot fit, while the small ints still
        // do.
        const std::string big(1024 * 1024, 'x');
        for (int i = 0; i < 3; ++i)
            if (store.SetString("big", big).ok()) _exit(5);
        if (told() != 1 || log.Count(LogType::Error) != 4) _exit(6);  // three failures and one telling
        // This success ends the run of failures, so the next failure is told to the player again.
        if (!store.SetInt("after", 2).ok()) _exit(7);
        if (store.SetString("big", big).ok()) _exit(8);
        if (told() != 2) _exit(9);  // a new run of failures is told again
        // The failed writes must leave the values before and between them untouched.
        if (store.GetInt("before") != 1 || store.GetInt("after") != 2) _exit(10);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A code other than 0 names the check that failed, such as 5 when an oversized write was
    // accepted.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A child process writes keys in a loop and reports each completed write on a pipe; it is killed
// after a random number of reports. Every reported write must be in the file afterwards, and the
// file must be intact.
TEST(SqliteSettingsStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
    constexpr int kMaxWrites = 4000;
    // A store that commits only every second write loses the last acknowledged one in about 3 kill
    // rounds of 10 (5 rounds let such a store through about 1 run in 6, so 0.7 per round). With 40
    // rounds it gets through 0.7^40, under one run in a million.
    constexpr int kRounds = 40;
    // The fixed seed gives the same kill counts on every run; only the timing of the kill varies.
    Rng rng(20240611);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const fs::path file = dir.path() / "settings.db";
        // At least 1 and below kMaxWrites, so the child always has enough reports to give.
        const int killAfter = rng.Range(1, kMaxWrites - 1);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto opened = SqliteSettingsStore::Open(file);
            if (!opened) _exit(2);
            SqliteSettingsStore& store = *opened.value();
            for (int i = 0; i < kMaxWrites; ++i) {
                if (!store.SetInt("k" + std::to_string(i), i).ok()) _exit(3);
                // Every seventh index also writes a string, and the report comes only after both.
                // For i = 14 that is k14 = 14 and s14 = 300 times 'o', as 14 % 26 is 14.
                if (i % 7 == 0 && !store.SetString("s" + std::to_string(i), std::string(300, 'a' + i % 26)).ok())
                    _exit(3);
                // A write this small to a pipe is atomic, so the kill cannot leave half an int for
                // the parent to read.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            // Done before the parent has read its count: wait to be killed like every round.
            while (true) pause();
        }
        // The parent has to drop its own write end: otherwise the pipe never reaches end of file
        // after the child's death, and the draining loop below would block forever.
        close(fds[1]);
        std::set<int> reported;
        int index = 0;
        // The size is tested first, so no read happens once the count is reached. If the child
        // ends early, read returns 0 and the status check below shows its exit code.
        while (static_cast<int>(reported.size()) < killAfter && read(fds[0], &index, sizeof index) == sizeof index)
            reported.insert(index);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended early with " << WEXITSTATUS(status);
        // Reports written after the count was reached but before the kill count as well.
        while (read(fds[0], &index, sizeof index) == sizeof index) reported.insert(index);
        close(fds[0]);
        ASSERT_GE(static_cast<int>(reported.size()), killAfter);

        // The raw file is checked before a store opens it, because a store would move a damaged
        // file aside and start empty, hiding the damage.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        // integrity_check gives the single row "ok" when it finds nothing wrong, and a description
        // of the damage otherwise.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);

        LogRecorder log;
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        // No error logged means that the store took the file as it was and did not replace it.
        EXPECT_EQ(log.Count(LogType::Error), 0u);
        int missing = 0;
        for (int i : reported) {
            // Each comparison adds 1 when the value is wrong or absent; -1 is never a written
            // index. Writes without a report are not checked, since the kill may fall between a
            // commit and its report.
            missing += store->GetInt("k" + std::to_string(i), -1) != i;
            if (i % 7 == 0) missing += store->GetString("s" + std::to_string(i)).size() != 300;
        }
        EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported writes";
    }
}

// A file that is missing or cannot be read counts as 0 bytes, so the log can be measured even when
// it does not exist.
std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// Writes never fold the log back (that stall would land in a frame); Checkpoint does, and past its
// threshold the checkpointer thread does, so the log stays bounded while every value is kept.
TEST(SqliteSettingsStoreTest, CheckpointsHappenOutsideWritesAndKeepTheLogBounded) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    const fs::path wal = file.string() + "-wal";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->BackgroundCheckpointPages(), SqliteSettingsStore::kDefaultBackgroundCheckpointPages);
    // More commits than SQLite's own automatic checkpoint would let pass.
    store->SetBackgroundCheckpointPages(1 << 20);
    const std::uintmax_t fileBefore = SizeOf(file);
    // Writes k0 to k39 in turn. 1100 commits pass SQLite's default automatic checkpoint of 1000
    // pages, while the threshold of 1,048,576 set above stays out of reach.
    for (int i = 0; i < 1100; ++i) ASSERT_TRUE(store->SetInt("k" + std::to_string(i % 40), i).ok());
    // Without the wait, a fold still running in the background could be missed by the checks
    // below.
    store->WaitForCheckpointer();
    EXPECT_EQ(store->BackgroundCheckpoints(), 0u);
    EXPECT_EQ(SizeOf(file), fileBefore) << "a write folded the log back";
    // Each commit appends at least one 4096-byte page plus a frame header, so 1100 unfolded
    // commits exceed 4,505,600 bytes.
    EXPECT_GT(SizeOf(wal), 1100u * 4096u);

    ASSERT_TRUE(store->Checkpoint().ok());
    EXPECT_GT(SizeOf(file), fileBefore);

    // Each round below makes 30 commits, which passes 20 pages, so every round causes at least one
    // background fold and 30 rounds at least 30.
    store->SetBackgroundCheckpointPages(20);
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(store->SetInt("k" + std::to_string(i), round * 100 + i).ok());
        store->WaitForCheckpointer();
    }
    EXPECT_GE(store->BackgroundCheckpoints(), 30u);
    // 900 commits of a page each; restarted after each fold, the log holds a few rounds at most
    // (it stays at the largest size it reached: the 1100 pages above, cut to 4 MiB at most).
    EXPECT_LE(SizeOf(wal), 4u * 1024u * 1024u + 64u * 1024u);
    ASSERT_TRUE(store->Save().ok());
    store.reset();
    auto reopened = OpenOrFail(file);
    // The last round is 29, so key i holds 29 * 100 + i.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(reopened->GetInt("k" + std::to_string(i)), 2900 + i);
    // The later rounds touch only k0 to k29, so k39 keeps its value from the first loop: 1079 is
    // the last i below 1100 with i % 40 == 39.
    EXPECT_EQ(reopened->GetInt("k39"), 1079);
}

// Counts the engine's checkpoints.
class CountingStore final : public SettingsStore {
public:
    int GetInt(std::string_view key, int defaultValue) const override { return memory.GetInt(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) const override {
        return memory.GetFloat(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        return memory.GetString(key, defaultValue);
    }
    bool HasKey(std::string_view key) const override { return memory.HasKey(key); }
    Status SetInt(std::string_view key, int value) override { return memory.SetInt(key, value); }
    Status SetFloat(std::string_view key, float value) override { return memory.SetFloat(key, value); }
    Status SetString(std::string_view key, std::string_view value) override { return memory.SetString(key, value); }
    Status DeleteKey(std::string_view key) override { return memory.DeleteKey(key); }
    Status DeleteAll() override { return memory.DeleteAll(); }
    // Not counted, so a save in place of a checkpoint leaves the counter unchanged.
    Status Save() override { return {}; }
    Status Checkpoint() override {
        ++checkpoints;
        return {};
    }
    MemorySettingsStore memory;
    int checkpoints = 0;
};

TEST(EngineSettingsTest, CheckpointsAfterSceneLoadsOnPauseAndOnQuitOnly) {
    CountingStore store;
    Engine engine;
    engine.SetSettings(&store);
    (void)Prefs::SetInt("Coins", 3);
    engine.StepFrames(3, 0.02f);
    // Frames alone must not checkpoint, even with a write just made.
    EXPECT_EQ(store.checkpoints, 0);
    engine.LoadSceneFromData(Json::parse(R"({"name": "A", "objects": [{"name": "x"}]})"), 0);
    EXPECT_EQ(store.checkpoints, 1);
    engine.Pause(true);
    EXPECT_EQ(store.checkpoints, 2);
    engine.Pause(false);
    // Resuming adds nothing; only going into pause does.
    EXPECT_EQ(store.checkpoints, 2);
    engine.Quit();
    EXPECT_EQ(store.checkpoints, 3);
    // Detaches the local store before it goes out of scope.
    engine.SetSettings(nullptr);
}

TEST(PrefsTest, ForwardsToTheStoreInUseAndFallsBackToMemory) {
    MemorySettingsStore mine;
    Prefs::Use(&mine);
    ASSERT_TRUE(Prefs::SetInt("Coins", 40).ok());
    Prefs::SetFloat("Sensitivity", 0.3f);
    Prefs::SetString("playerName", "Lovac");
    EXPECT_EQ(mine.GetInt("Coins"), 40);
    EXPECT_EQ(Prefs::GetFloat("Sensitivity"), 0.3f);
    EXPECT_EQ(Prefs::GetString("playerName"), "Lovac");
    EXPECT_TRUE(Prefs::HasKey("Coins"));
    Prefs::DeleteKey("Coins");
    EXPECT_FALSE(mine.HasKey("Coins"));

    // Ends the use of the local store, which is about to be destroyed, and switches to the
    // fallback.
    Prefs::Use(nullptr);
    EXPECT_NE(&Prefs::Store(), &mine);
    EXPECT_FALSE(Prefs::HasKey("playerName"));
    Prefs::SetInt("fallback", 1);
    EXPECT_EQ(Prefs::GetInt("fallback"), 1);
    // The fallback is emptied so that its keys do not reach other tests in this process.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("fallback"));
    // Deleting everything in the fallback must not touch the store used before.
    EXPECT_TRUE(mine.HasKey("playerName"));
}

TEST(PrefsTest, DefaultDataDirFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv may invalidate what getenv returned. The old pointers are used later
    // only to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    setenv("HOME", "/home/hunter", 1);
    EXPECT_EQ(DefaultDataDir(), fs::path("/data/xdg/grell"));
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(DefaultDataDir(), fs::path("/home/hunter/.local/share/grell"));
    // A relative path is ignored, and the folder falls back to the one under HOME.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(DefaultDataDir(), fs::path("/home/hunter/.local/share/grell"));

    // A variable that was unset is removed again instead of being left behind as an empty one.
    oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace grell
