// The class index: `grell classes` prints what docs/classes.md holds, and `--write` writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_grell.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::RunGrell;

using testing::ReadFile;

constexpr const char* kRegenerate =
    "docs/classes.md is out of date: regenerate it with `make classes` (or "
    "`build/dev/src/app/grell classes --write docs/classes.md`) and commit it";

TEST(ClassIndexTest, CommittedIndexIsWhatTheGameRegisters) {
    testing::GrellRun run = RunGrell("classes");
    ASSERT_EQ(run.status, 0) << run.output;
    // The path starts at the source folder, so the working directory of the test does not matter.
    const std::string committed = ReadFile(std::filesystem::path(GRELL_SOURCE_DIR) / "docs" / "classes.md");
    // Comparing inside EXPECT_TRUE makes a mismatch print the regenerate hint instead of both
    // whole texts.
    EXPECT_TRUE(run.output == committed) << kRegenerate;
    // Equality alone would also hold for two empty texts; this pins one real entry and its layout,
    // heading, base, then file.
    EXPECT_NE(run.output.find("\n## UiButton\n\n- base: UiSelectable\n- file: `src/platform/ui/ui_widgets.cpp`\n"),
              std::string::npos);
}

TEST(ClassIndexTest, WriteGivesTheSameText) {
    testing::TempDir out;
    const std::filesystem::path file = out.path() / "classes.md";
    testing::GrellRun run = RunGrell("classes --write " + file.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    // A second run without the option supplies the expected text, so this holds even while the
    // committed index is stale.
    EXPECT_TRUE(ReadFile(file) == RunGrell("classes").output);
}

}  // namespace
}  // namespace grell
