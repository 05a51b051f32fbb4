/*
 * Starts Xvfb as a child process, reads the display number it reports through a pipe, and points
 * DISPLAY at it until the object is destroyed. The object takes the child's process id before the
 * wait, so giving up on the wait also stops the child. DISPLAY belongs to the whole process, so
 * overlapping instances have to end in the reverse order of their start.
 */
#include "support/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace grell::testing {
namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        std::error_code error;
        // Empty entries are skipped, and the error_code keeps a folder that cannot be examined
        // from throwing.
        if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / program, error)) return true;
        if (colon == std::string::npos) break;
        rest = rest.substr(colon + 1);
    }
    return false;
}

}  // namespace

std::unique_ptr<Xvfb> Xvfb::Start(std::string& why, int width, int height) {
    if (!OnPath("Xvfb")) {
        why = "Xvfb is not installed (scripts/install-deps installs the xvfb package): the window tests need a display";
        return nullptr;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        why = "no pipe for Xvfb";
        return nullptr;
    }
    // The pipe's write end stays open across exec, so the child only needs its number as text.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        // Quiet: its start-up lines are not the test's.
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit ends the child without running the exit handlers it
        // shares with the test process.
        _exit(127);
    }
    // The parent has to close its copy of the write end: if the child dies, the read below then
    // meets the end of the pipe at once and does not wait for the time-out.
    close(ready[1]);
    std::unique_ptr<Xvfb> xvfb(new Xvfb());
    xvfb->pid_ = pid;
    // Xvfb writes the display number once it takes connections; wait for that, 20 s at most.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    // Reads one byte at a time up to the newline, so "99" and a newline become display ":99".
    while (poll(&wait, 1, 20000) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        why = "Xvfb did not come up";
        return nullptr;
    }
    xvfb->display_ = ":" + number;
    if (const char* previous = std::getenv("DISPLAY")) {
        xvfb->hadPrevious_ = true;
        xvfb->previous_ = previous;
    }
    setenv("DISPLAY", xvfb->display_.c_str(), 1);
    return xvfb;
}

Xvfb::~Xvfb() {
    if (hadPrevious_)
        setenv("DISPLAY", previous_.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting for the child after the signal collects its exit status, so no zombie process is
        // left.
        waitpid(pid_, &status, 0);
    }
}

}  // namespace grell::testing
