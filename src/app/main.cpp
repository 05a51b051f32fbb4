#include <CLI/CLI.hpp>

#include "app/game_info.h"

int main(int argc, char** argv) {
    CLI::App app{"grell"};
    app.set_version_flag("--version", std::string(grell::GameVersion()));
    CLI11_PARSE(app, argc, argv);
    return 0;
}
