#pragma once
// The lasting settings store: one SQLite file in the user's data folder.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/base/result.h"
#include "platform/core/settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace grell {

struct SettingsStatements;
class SettingsCheckpointer;

// One SQLite file, one table (key primary key, type, value). Every Set, Delete and DeleteAll is
// committed before it returns.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL. A commit is in the write-ahead log
// (handed to the operating system) when the call returns, so a game process killed at any moment
// loses no write that returned. A power cut or kernel crash may lose the last commits before the
// next checkpoint; that is accepted for settings and not guarded against (it would cost an fsync
// per write).
//
// Checkpoints (folding the log back into the file, with its fsyncs) never run inside a write:
// SQLite's automatic checkpoint is off. The engine calls Checkpoint() after scene loads, on pause
// and on quit; and once the log passes BackgroundCheckpointPages() pages, a checkpointer thread on
// its own connection folds it back while the game goes on writing, so the log stays bounded. The
// thread touches only its own connection; what it fails at is logged by the next Save or
// Checkpoint on the game's thread.
class SqliteSettingsStore final : public SettingsStore {
public:
    // Opens or creates the file (and its folder). A file that is not a database, or that fails
    // SQLite's quick check, is renamed to "<file>.corrupt-<n>" with an error for the player
    // (Log::Tell) and a new empty store is made in its place. Other failures (no permission, a
    // read-only file or folder, disk full, a damaged file that cannot be moved aside) are returned
    // and not logged: the caller reports them once.
    //
    // A write that fails is logged; the first of a run of failures also tells the player, once,
    // that progress is not kept.
    static Result<std::unique_ptr<SqliteSettingsStore>> Open(const std::filesystem::path& file);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    bool HasKey(std::string_view key) const override;
    Status SetInt(std::string_view key, int value) override;
    Status SetFloat(std::string_view key, float value) override;
    Status SetString(std::string_view key, std::string_view value) override;
    Status DeleteKey(std::string_view key) override;
    Status DeleteAll() override;
    // Wakes the checkpointer and returns at once.
    Status Save() override;
    // Folds the log back now (after any checkpoint the thread is running).
    Status Checkpoint() override;

    const std::filesystem::path& File() const { return file_; }

    // Log pages (4 KiB each) after which a commit wakes the checkpointer; SQLite's automatic
    // checkpoint uses the same 1000 by default.
    static constexpr int kDefaultBackgroundCheckpointPages = 1000;
    int BackgroundCheckpointPages() const;
    void SetBackgroundCheckpointPages(int pages);
    // Blocks until the checkpointer has nothing asked of it (tests; Checkpoint and closing use it).
    void WaitForCheckpointer();
    // Checkpoints the thread has finished.
    std::size_t BackgroundCheckpoints() const;

private:
    SqliteSettingsStore(std::filesystem::path file, sqlite3* db, std::unique_ptr<SettingsStatements> statements);

    // Steps the bound select of `key`; the row holds (type, value) when it returns true.
    bool SelectRow(std::string_view key) const;
    // Runs `statement` (already bound) to completion and resets it; logs and returns a failure.
    Status Run(sqlite3_stmt* statement, std::string_view what, std::string_view key);
    Status Write(std::string_view key, int type, const std::variant<int, float, std::string_view>& value);
    // Logs (on the game's thread) a failure of the checkpointer since the last report.
    Status ReportCheckpointer();
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);

    std::filesystem::path file_;
    sqlite3* db_;
    std::unique_ptr<SettingsStatements> statements_;
    std::unique_ptr<SettingsCheckpointer> checkpointer_;
    bool unwritableTold_ = false;  // the player was told that writes fail
};

// The folder of the game's own files: $XDG_DATA_HOME/grell/, else $HOME/.local/share/grell/.
std::filesystem::path DefaultDataDir();

}  // namespace grell
