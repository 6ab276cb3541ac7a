#pragma once

#include "apps/nearmiss/CommandLine.h"

#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;

    // Each line of the output read as one JSON document.
    std::vector<nlohmann::json> JsonLines() const {
        // The parser throws on a line that is not JSON, an empty one included, which fails the
        // calling test.
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

inline CommandRun RunNearmiss(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandRun run;
    run.status = cli::RunCommandLine(args, in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// RunNearmiss in a child process, for what must stay out of the test's own
// (a signal sent to it, a limit that `prepare` sets there first).
class ChildRun {
public:
    explicit ChildRun(const std::vector<std::string>& args,
                      const std::function<void()>& prepare = {}) {
        if (::pipe(out_) != 0 || ::pipe(err_) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("no fork");
        if (pid_ == 0) {
            ::close(out_[0]);
            ::close(err_[0]);
            if (prepare) prepare();
            const CommandRun run = RunNearmiss(args);
            Send(out_[1], run.out);
            ::close(out_[1]);
            Send(err_[1], run.err);
            ::_exit(run.status);
        }
        ::close(out_[1]);
        ::close(err_[1]);
    }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    pid_t Pid() const { return pid_; }
    // Once it ended: its status, or minus the signal that ended it, and what it wrote.
    CommandRun Wait() {
        CommandRun run;
        run.out = Receive(out_[0]);
        run.err = Receive(err_[0]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return run;
    }

private:
    static void Send(int fd, std::string_view text) {
        while (!text.empty()) {
            const ssize_t written = ::write(fd, text.data(), text.size());
            if (written <= 0) return;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    static std::string Receive(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return text;
    }

    pid_t pid_ = -1;
    int out_[2] = {-1, -1};
    int err_[2] = {-1, -1};
};

}  // namespace testing_support
