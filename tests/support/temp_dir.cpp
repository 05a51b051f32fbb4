/*
 * Makes a uniquely named folder under the system's temporary directory, writes test files into it
 * and removes the whole tree when the owning object is destroyed.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace grell::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "grell-test-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so path_ is taken from the buffer only after
    // the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view text) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace grell::testing
