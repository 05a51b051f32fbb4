#include "platform/storage/settings_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "platform/base/log.h"

namespace grell {

// ---------------------------------------------------------------------------------------------
// SQLite store

namespace {

// The `type` column.
enum StoredType { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What went wrong while opening: `damaged` says the file itself is bad and may be moved aside.
struct OpenFailure {
    std::string reason;
    bool damaged = false;
};

std::string DbMessage(sqlite3* db, int code) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

// Runs a statement without parameters; the first column of the first row goes to `firstValue`.
int Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void BindKey(sqlite3_stmt* statement, std::string_view key) {
    // SQLITE_STATIC: every statement is reset and its bindings cleared before the key goes away.
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Resets a kept statement when the reading or writing function leaves.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path out = file;
    out += suffix;
    return out;
}

// Renames a damaged file (and the journal files beside it) to the first free "<file>.corrupt-<n>".
Result<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = WithSuffix(file, ".corrupt-" + std::to_string(n));
        if (!std::filesystem::exists(target, ec) && !std::filesystem::exists(WithSuffix(target, "-wal"), ec)) break;
    }
    std::filesystem::rename(file, target, ec);
    if (ec) return Error{fmt::format("could not rename {} to {}: {}", file.string(), target.string(), ec.message())};
    // A log left from the damaged file must not be replayed into the new one.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path from = WithSuffix(file, journal);
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, WithSuffix(target, journal), ec);
        if (ec) return Error{fmt::format("could not rename {}: {}", from.string(), ec.message())};
    }
    return target;
}

}  // namespace

struct SettingsStatements {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~SettingsStatements() {
        for (sqlite3_stmt* statement : {select, upsert, remove, removeAll}) sqlite3_finalize(statement);
    }

    int Prepare(sqlite3* db) {
        int rc = sqlite3_prepare_v3(db, "SELECT type, value FROM settings WHERE key = ?1", -1,
                                    SQLITE_PREPARE_PERSISTENT, &select, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1,
                                    SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove,
                                    nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "DELETE FROM settings", -1, SQLITE_PREPARE_PERSISTENT, &removeAll, nullptr);
        return rc;
    }
};

namespace {

struct Opened {
    sqlite3* db = nullptr;
    std::unique_ptr<SettingsStatements> statements;
};

}  // namespace

// Opens the file, checks it and sets it up. On failure nothing stays open.
namespace {

std::variant<Opened, OpenFailure> OpenDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const std::string& step) -> OpenFailure {
        OpenFailure failure{step + ": " + DbMessage(db, rc), IsDamage(rc)};
        sqlite3_close_v2(db);
        return failure;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db, 1);
    // Another game process holding the file waits a little instead of failing at once.
    sqlite3_busy_timeout(db, 2000);

    std::string check;
    if ((rc = Exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail("quick check");
    if (check != "ok") {
        sqlite3_close_v2(db);
        return OpenFailure{"quick check: " + check, true};
    }
    // A settings table of another shape is not ours to read: the file counts as damaged and is moved
    // aside (kept whole under its new name) like any other damaged file.
    std::string tables;
    if ((rc = Exec(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", &tables)) !=
        SQLITE_OK)
        return fail("schema");
    if (tables != "0" && (rc = Exec(db, "SELECT key, type, value FROM settings LIMIT 0")) != SQLITE_OK) {
        OpenFailure failure{"settings table of another shape: " + DbMessage(db, rc), true};
        sqlite3_close_v2(db);
        return failure;
    }
    // A sound file this process may not write (SQLite then opens it for reading) would take every
    // write and keep none: refused like a folder it may not write. (A damaged one was moved aside
    // above, where the folder allows.)
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        return OpenFailure{"the file is read-only", false};
    }
    std::string journal;
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL", &journal)) != SQLITE_OK) return fail("journal mode");
    if (journal != "wal") {
        sqlite3_close_v2(db);
        return OpenFailure{"journal mode: the file stays in " + journal + " mode", false};
    }
    if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail("synchronous");
    // No checkpoint inside a commit: the store's checkpointer and the engine's chosen moments do it.
    if ((rc = Exec(db, "PRAGMA wal_autocheckpoint=0")) != SQLITE_OK) return fail("checkpoints");
    // A log folded back is cut down to 4 MiB when it starts over.
    if ((rc = Exec(db, "PRAGMA journal_size_limit=4194304")) != SQLITE_OK) return fail("checkpoints");
    if ((rc = Exec(db, kSchema)) != SQLITE_OK) return fail("schema");

    auto statements = std::make_unique<SettingsStatements>();
    if ((rc = statements->Prepare(db)) != SQLITE_OK) {
        OpenFailure failure{"statements: " + DbMessage(db, rc), IsDamage(rc)};
        statements.reset();
        sqlite3_close_v2(db);
        return failure;
    }
    return Opened{db, std::move(statements)};
}

}  // namespace

Result<std::unique_ptr<SqliteSettingsStore>> SqliteSettingsStore::Open(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return Error{fmt::format("Cannot create the folder of settings file {}: {}", file.string(), ec.message())};

    auto opened = OpenDatabase(file);
    if (auto* failure = std::get_if<OpenFailure>(&opened)) {
        if (!failure->damaged)
            return Error{fmt::format("Cannot open settings file {}: {}", file.string(), failure->reason)};
        const Result<std::filesystem::path> moved = MoveAside(file);
        // Returned, not logged: the caller reports a failed open once.
        if (!moved)
            return Error{
                fmt::format("Settings file {} is damaged ({}) and {}", file.string(), failure->reason, moved.error())};
        Log::Tell(LogType::Error,
                  fmt::format("Settings file {} is damaged ({}); moved it to {} and started with empty settings",
                              file.string(), failure->reason, moved.value().string()),
                  "store");
        opened = OpenDatabase(file);
        if (auto* again = std::get_if<OpenFailure>(&opened))
            return Error{fmt::format("Cannot open settings file {}: {}", file.string(), again->reason)};
    }
    Opened& ready = std::get<Opened>(opened);
    return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(file, ready.db, std::move(ready.statements)));
}

// The thread that folds the log back while the game writes on. It opens its own connection on
// first use and touches nothing else of the store; a failure is kept for the game's thread to log.
class SettingsCheckpointer {
public:
    explicit SettingsCheckpointer(std::filesystem::path file) : file_(std::move(file)), thread_([this] { Run(); }) {}
    ~SettingsCheckpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    SettingsCheckpointer(const SettingsCheckpointer&) = delete;
    SettingsCheckpointer& operator=(const SettingsCheckpointer&) = delete;

    // Cheap enough for every commit past the threshold: a flag and a notify.
    void Ask() {
        {
            std::lock_guard lock(mutex_);
            if (asked_) return;
            asked_ = true;
        }
        wake_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !asked_ && !working_; });
    }
    std::size_t Done() const { return done_.load(); }
    // The failure since the last call, or empty.
    std::string TakeFailure() {
        std::lock_guard lock(mutex_);
        return std::exchange(failure_, {});
    }

    std::atomic<int> pages{SqliteSettingsStore::kDefaultBackgroundCheckpointPages};
    int askedAt = 0;  // log pages at the last ask (the game's thread only)

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) break;
            asked_ = false;
            working_ = true;
            lock.unlock();
            std::string failure = CheckpointOnce();
            lock.lock();
            working_ = false;
            if (!failure.empty()) failure_ = std::move(failure);
            ++done_;
            idle_.notify_all();
        }
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
        idle_.notify_all();
    }

    std::string CheckpointOnce() {
        if (!db_) {
            const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) {
                std::string failure = DbMessage(db_, rc);
                sqlite3_close_v2(db_);
                db_ = nullptr;
                return failure;
            }
        }
        int logPages = 0;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, nullptr);
        // A passive pass never waits for the writer, so the log starts over only once the game
        // pauses its writes for a whole pass. Should it write on until the log is four times the
        // threshold long, the rest (what came in during the pass) is folded back with the writer
        // held off, and the log starts over: the writer waits once, a few milliseconds, and the
        // log stays bounded.
        if (rc == SQLITE_OK && logPages >= 4 * pages.load()) {
            sqlite3_busy_timeout(db_, 2000);
            rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            sqlite3_busy_timeout(db_, 0);
        }
        // Busy: another checkpoint is running, or the writer held on; the next pass does the work.
        if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return {};
        return sqlite3_errmsg(db_);
    }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool stop_ = false;
    bool asked_ = false;
    bool working_ = false;
    std::string failure_;
    std::atomic<std::size_t> done_{0};
    std::thread thread_;  // last: starts once everything above is made
};

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path file, sqlite3* db,
                                         std::unique_ptr<SettingsStatements> statements)
    : file_(std::move(file)),
      db_(db),
      statements_(std::move(statements)),
      checkpointer_(std::make_unique<SettingsCheckpointer>(file_)) {
    sqlite3_wal_hook(db_, &SqliteSettingsStore::OnCommit, this);
}

SqliteSettingsStore::~SqliteSettingsStore() {
    checkpointer_.reset();
    statements_.reset();
    // The last connection to close folds the log back and removes it.
    sqlite3_close_v2(db_);
}

int SqliteSettingsStore::OnCommit(void* self, sqlite3*, const char*, int pages) {
    // Once per threshold of new pages: a pass folds back all the log holds when it starts, and asking
    // on every commit would keep the thread busy beside a game that writes without a pause.
    SettingsCheckpointer& checkpointer = *static_cast<SqliteSettingsStore*>(self)->checkpointer_;
    const int threshold = checkpointer.pages.load(std::memory_order_relaxed);
    if (pages < checkpointer.askedAt) checkpointer.askedAt = 0;  // the log started over
    if (pages - checkpointer.askedAt >= threshold) {
        checkpointer.askedAt = pages;
        checkpointer.Ask();
    }
    return SQLITE_OK;
}

int SqliteSettingsStore::BackgroundCheckpointPages() const {
    return checkpointer_->pages.load();
}

void SqliteSettingsStore::SetBackgroundCheckpointPages(int pages) {
    checkpointer_->pages.store(std::max(pages, 1));
}

void SqliteSettingsStore::WaitForCheckpointer() {
    checkpointer_->WaitIdle();
}

std::size_t SqliteSettingsStore::BackgroundCheckpoints() const {
    return checkpointer_->Done();
}

Status SqliteSettingsStore::ReportCheckpointer() {
    const std::string failure = checkpointer_->TakeFailure();
    if (failure.empty()) return {};
    const std::string message = fmt::format("Cannot checkpoint settings file {}: {}", file_.string(), failure);
    Log::Error(message, "store");
    return Error{message};
}

bool SqliteSettingsStore::SelectRow(std::string_view key) const {
    BindKey(statements_->select, key);
    const int rc = sqlite3_step(statements_->select);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        Log::Error(fmt::format("Cannot read setting \"{}\" from {}: {}", key, file_.string(), sqlite3_errmsg(db_)),
                   "store");
    return false;
}

namespace {

// The stored value of a row whose type column matched, or nothing (logged) when the value itself
// does not have that type: a damaged row reads as the caller's default.
void LogBadValue(std::string_view key, const std::filesystem::path& file) {
    Log::Error(
        fmt::format("Setting \"{}\" in {} holds a value of the wrong kind; using the default", key, file.string()),
        "store");
}

}  // namespace

int SqliteSettingsStore::GetInt(std::string_view key, int defaultValue) const {
    sqlite3_stmt* s = statements_->select;
    ResetOnExit reset(s);
    if (!SelectRow(key) || sqlite3_column_int(s, 0) != kInt) return defaultValue;
    const sqlite3_int64 value = sqlite3_column_int64(s, 1);
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        LogBadValue(key, file_);
        return defaultValue;
    }
    return static_cast<int>(value);
}

float SqliteSettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* s = statements_->select;
    ResetOnExit reset(s);
    if (!SelectRow(key) || sqlite3_column_int(s, 0) != kFloat) return defaultValue;
    const double value = sqlite3_column_double(s, 1);
    if (sqlite3_column_type(s, 1) != SQLITE_FLOAT || std::abs(value) > std::numeric_limits<float>::max()) {
        LogBadValue(key, file_);
        return defaultValue;
    }
    return static_cast<float>(value);
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* s = statements_->select;
    ResetOnExit reset(s);
    if (!SelectRow(key) || sqlite3_column_int(s, 0) != kString) return std::string(defaultValue);
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) {
        LogBadValue(key, file_);
        return std::string(defaultValue);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
}

bool SqliteSettingsStore::HasKey(std::string_view key) const {
    ResetOnExit reset(statements_->select);
    return SelectRow(key);
}

Status SqliteSettingsStore::Run(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    ResetOnExit reset(statement);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        unwritableTold_ = false;
        return {};
    }
    const std::string reason = sqlite3_errmsg(db_);
    const std::string message = fmt::format("Cannot {} setting \"{}\" in {}: {}", what, key, file_.string(), reason);
    Log::Error(message, "store");
    // The player hears of it once, until a write succeeds again.
    if (!unwritableTold_) {
        unwritableTold_ = true;
        Log::Tell(
            LogType::Error,
            fmt::format("The settings file {} cannot be written ({}): progress is not kept", file_.string(), reason),
            "store");
    }
    return Error{message};
}

Status SqliteSettingsStore::Write(std::string_view key, int type,
                                  const std::variant<int, float, std::string_view>& value) {
    sqlite3_stmt* s = statements_->upsert;
    BindKey(s, key);
    sqlite3_bind_int(s, 2, type);
    if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int(s, 3, *i);
    if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(s, 3, *f);
    if (const std::string_view* t = std::get_if<std::string_view>(&value))
        sqlite3_bind_text(s, 3, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
    return Run(s, "store", key);
}

Status SqliteSettingsStore::SetInt(std::string_view key, int value) {
    return Write(key, kInt, value);
}

Status SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    return Write(key, kFloat, value);
}

Status SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, kString, value);
}

Status SqliteSettingsStore::DeleteKey(std::string_view key) {
    BindKey(statements_->remove, key);
    return Run(statements_->remove, "delete", key);
}

Status SqliteSettingsStore::DeleteAll() {
    return Run(statements_->removeAll, "delete", "*");
}

Status SqliteSettingsStore::Save() {
    checkpointer_->Ask();
    return ReportCheckpointer();
}

Status SqliteSettingsStore::Checkpoint() {
    checkpointer_->WaitIdle();
    if (Status background = ReportCheckpointer(); !background) return background;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    const std::string message =
        fmt::format("Cannot checkpoint settings file {}: {}", file_.string(), sqlite3_errmsg(db_));
    Log::Error(message, "store");
    return Error{message};
}

// ---------------------------------------------------------------------------------------------

std::filesystem::path DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG_DATA_HOME and are ignored.
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "grell";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (home && home[0]) return std::filesystem::path(home) / ".local" / "share" / "grell";
    return std::filesystem::path("grell");
}

}  // namespace grell
