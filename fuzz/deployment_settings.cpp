// Fuzzes the deployment settings file: the input is the text of deployment.json. Whatever it holds,
// every setting ends with a value of its form (the built-in one when the file's is refused), and no
// value changes the request paths.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/constants.h"
#include "platform/base/log.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("grell-fuzz-deployment-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

bool Plain(const std::string& text) {
    for (char c : text) {
        if (c == '?' || c == '#' || c == ' ' || c == '\n' || c == '"') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace grell;
    Log::SetStderrLevel(LogType::Error, true);
    {
        std::ofstream out(Folder() / "deployment.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Constants::LoadDeployment(Folder());
    if (Constants::SERVER_USER_AND_KEY.size() != std::string("/user//key/").size() + 12 + 16) __builtin_trap();
    if (Constants::ADS_ANDROID_APP_ID.size() != 32 || Constants::ADS_IOS_APP_ID.size() != 32 ||
        Constants::ADS_PUBLISHER_KEY.size() != 32)
        __builtin_trap();
    const std::string& login = Constants::URL_LOGIN;
    const std::string& server = Constants::URL_GET_SERVER;
    if (!login.ends_with(Constants::kLoginPath) || !server.ends_with(Constants::kServerPath)) __builtin_trap();
    if (!Plain(login.substr(0, login.size() - Constants::kLoginPath.size())) ||
        !Plain(server.substr(0, server.size() - Constants::kServerPath.size())))
        __builtin_trap();
    return 0;
}
