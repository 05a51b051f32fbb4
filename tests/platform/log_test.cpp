// The log: every line goes to the log file at every level, in its own words; the terminal shows
// the player's lines alone by default, one short line each, and more when asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::ReadFile;

// Standard error goes to a file while it lives.
class StderrCapture {
public:
    explicit StderrCapture(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        std::FILE* out = std::fopen(file_.c_str(), "w");
        dup2(fileno(out), STDERR_FILENO);
        std::fclose(out);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    std::string Text() const {
        std::fflush(stderr);
        return ReadFile(file_);
    }

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines = Split(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class LogFileTest : public ::testing::Test {
protected:
    ~LogFileTest() override {
        Log::CloseFile();
        // Back to what the test binary runs with (tests/support/main.cpp).
        const char* level = std::getenv("GRELL_LOG_LEVEL");
        if (!level || !Log::SetStderrLevel(level)) Log::SetStderrLevel(LogType::Error, true);
    }
    testing::TempDir dir;
};

TEST_F(LogFileTest, TheFileKeepsEveryLineAndTheTerminalOnlyThePlayers) {
    ASSERT_EQ(Log::OpenFile(dir.path() / "data" / "grell.log"), "");
    EXPECT_EQ(Log::FilePath(), dir.path() / "data" / "grell.log");
    ASSERT_TRUE(Log::SetStderrLevel("notice"));
    std::string shown;
    {
        StderrCapture capture(dir.path() / "stderr.txt");
        LogRecorder recorder;
        Log::Info("Dodat assist za 7", "health");
        Log::Error("animate gun xp");
        Log::Tell(LogType::Error, "Settings file x is damaged\nand moved \xFF aside", "store");
        shown = capture.Text();
        ASSERT_EQ(recorder.Records().size(), 3u);
        EXPECT_FALSE(recorder.Records()[0].forPlayer);
        EXPECT_TRUE(recorder.Records()[2].forPlayer);
        EXPECT_EQ(recorder.Records()[2].type, LogType::Error);
    }
    // The terminal: the player's line alone, short, on one line, never raw bytes.
    EXPECT_EQ(shown, "grell: Settings file x is damaged?and moved ? aside\n");

    // The file: every line at its level in its words, with its tag and place.
    const std::vector<std::string> lines = Lines(ReadFile(dir.path() / "data" / "grell.log"));
    ASSERT_EQ(lines.size(), 3u) << ReadFile(dir.path() / "data" / "grell.log");
    EXPECT_NE(lines[0].find(" [log] Dodat assist za 7  (health, log_test.cpp:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" [error] animate gun xp  (log_test.cpp:"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" [error] Settings file x is damaged?and moved ? aside  (store, log_test.cpp:"),
              std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[0].find(':'), 2u) << "each line starts with the time of day";
}

TEST_F(LogFileTest, ALevelAsksForTheGamesOwnTextsAndNoneForNothing) {
    struct Case {
        const char* level;
        std::vector<std::string> shown;  // the start of each line on the terminal
    };
    const std::vector<Case> cases = {
        {"notice", {"grell: the store is full"}},
        {"error", {"[error] animate gun xp", "[warning] the store is full"}},
        {"warning", {"[warning] no view 5", "[error] animate gun xp", "[warning] the store is full"}},
        {"log",
         {"[log] Dodat assist za 7", "[warning] no view 5", "[error] animate gun xp", "[warning] the store is full"}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(Log::SetStderrLevel(c.level));
        StderrCapture capture(dir.path() / "stderr.txt");
        Log::Info("Dodat assist za 7");
        Log::Warning("no view 5");
        Log::Error("animate gun xp");
        Log::Tell(LogType::Warning, "the store is full");
        const std::vector<std::string> lines = Lines(capture.Text());
        ASSERT_EQ(lines.size(), c.shown.size()) << capture.Text();
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.shown[i])) << lines[i];
    }
    EXPECT_FALSE(Log::SetStderrLevel("loud"));
}

TEST_F(LogFileTest, AFileThatCannotBeMadeSaysWhyAndWritesNothing) {
    dir.Write("taken", "a file, not a folder");
    const std::string problem = Log::OpenFile(dir.path() / "taken" / "grell.log");
    EXPECT_NE(problem, "");
    EXPECT_EQ(Log::FilePath(), std::filesystem::path());
    Log::Error("goes nowhere but the listeners");
}

}  // namespace
}  // namespace grell
