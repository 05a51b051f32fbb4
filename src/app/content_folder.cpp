/*
 * Climbs from the starting folder towards the root until one folder holds both marker files, then
 * returns the content folder in it.
 */
#include "app/content_folder.h"

#include <fmt/format.h>

namespace grell {

Result<std::filesystem::path> CheckoutContentFolder(const std::filesystem::path& from) {
    std::error_code ec;
    // Made absolute first, because the parents of a relative path run out before the folders above
    // the current one.
    std::filesystem::path folder = std::filesystem::absolute(from, ec).lexically_normal();
    if (ec) return Error{fmt::format("{}: {}", from.string(), ec.message())};
    for (;;) {
        if (std::filesystem::is_regular_file(folder / "content" / "scenes.json", ec) &&
            std::filesystem::is_regular_file(folder / "src" / "app" / "main.cpp", ec))
            return folder / "content";
        const std::filesystem::path parent = folder.parent_path();
        // The root is its own parent, so the climb ends there.
        if (parent == folder || parent.empty()) break;
        folder = parent;
    }
    return Error{
        fmt::format("{} is in no checkout of the game (no folder above it holds content/scenes.json "
                    "and src/app/main.cpp); run it from a checkout or name the folder with --content",
                    from.string())};
}

}  // namespace grell
