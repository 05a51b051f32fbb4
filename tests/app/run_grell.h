#pragma once
// Runs the built executable with arguments and collects what it printed (both streams).
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace grell::testing {

struct GrellRun {
    int status;  // the exit code; -1 when the process did not exit normally
    std::string output;
};

// Runs `command` in the shell.
inline GrellRun RunCommand(const std::string& commandLine) {
    std::string command = commandLine + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline GrellRun RunGrell(const std::string& arguments) {
    return RunCommand(std::string(GRELL_EXE) + " " + arguments);
}

// The same with these environment variables unset.
inline GrellRun RunGrellWithout(std::initializer_list<const char*> variables, const std::string& arguments) {
    std::string command = "env";
    for (const char* variable : variables) command += std::string(" -u ") + variable;
    return RunCommand(command + " " + GRELL_EXE + " " + arguments);
}

}  // namespace grell::testing
