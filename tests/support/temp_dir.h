#pragma once
// A scratch folder removed when the test ends, and reading a file whole.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace grell::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to a file under the folder, making folders as needed.
    std::filesystem::path Write(std::string_view relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// The bytes of `file`, or an empty text when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace grell::testing
