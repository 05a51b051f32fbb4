// The shop's templates are committed as generated.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/content_generator.h"
#include "progression/shop_content.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

TEST(ShopContentTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the shop's templates: grell content
    const std::filesystem::path resources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";
    for (const auto& [path, json] : MakeShopContent())
        EXPECT_TRUE(testing::ReadFile(resources / path) == AssetText(json))
            << "content/resources/" << path << " is out of date";
}

}  // namespace
}  // namespace grell
