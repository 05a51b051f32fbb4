#pragma once
// A child process of a test: the built executable with arguments, its standard output and error
// read together through a pipe, every wait bounded by a deadline on the wall clock (nothing here
// sleeps for timing: reads block in poll() until output comes or the deadline passes).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace grell::testing {

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChildProcess(const std::vector<std::string>& arguments) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && fd_ >= 0; }
    const std::string& output() const { return output_; }

    // The next whole line that contains `part`, read until the deadline; none when it did not come.
    std::optional<std::string> WaitForLine(const std::string& part, Clock::time_point deadline) {
        for (;;) {
            for (std::size_t end = output_.find('\n', scanned_); end != std::string::npos;
                 end = output_.find('\n', scanned_)) {
                std::string line = output_.substr(scanned_, end - scanned_);
                scanned_ = end + 1;
                if (line.find(part) != std::string::npos) return line;
            }
            if (!ReadSome(deadline)) return std::nullopt;
        }
    }

    // The exit code once the process has ended, reading its output meanwhile; none at the deadline.
    std::optional<int> WaitForExit(Clock::time_point deadline) {
        while (ReadSome(deadline)) {
        }
        if (!status_) {
            int status = 0;
            // The output is closed: the process has ended or is about to.
            while (Clock::now() < deadline) {
                const pid_t done = waitpid(pid_, &status, WNOHANG);
                if (done == pid_) {
                    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    break;
                }
                pollfd none{};
                poll(&none, 0, 10);
            }
        }
        return status_;
    }

private:
    // Reads what is there, waiting for output until the deadline; false at the end of the output
    // or at the deadline.
    bool ReadSome(Clock::time_point deadline) {
        if (fd_ < 0 || eof_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n == 0) {
            eof_ = true;
            return false;
        }
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool eof_ = false;
    std::string output_;
    std::size_t scanned_ = 0;
    std::optional<int> status_;
};

}  // namespace grell::testing
