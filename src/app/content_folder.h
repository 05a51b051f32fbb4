#pragma once
// Where `grell content` writes: the content folder of the checkout it is run from, so a binary
// built from one checkout never writes into another's.
#include <filesystem>

#include "platform/base/result.h"

namespace grell {

// The content folder of the checkout that `from` lies in: the nearest folder, `from` itself or
// one above it, that holds content/scenes.json and src/app/main.cpp. An error says that `from`
// is in no checkout.
Result<std::filesystem::path> CheckoutContentFolder(const std::filesystem::path& from);

}  // namespace grell
