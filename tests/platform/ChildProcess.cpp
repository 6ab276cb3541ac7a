/*
 * Runs a function in a forked child and carries its text back to the parent through a pipe.
 * Exceptions and death by a signal are turned into text too, so a non-empty result means that
 * something went wrong.
 */
#include "platform/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace platform::testing {

namespace {

constexpr uid_t kNobody = 65534;

std::string Run(const std::function<std::string()>& body, bool dropPrivileges) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(channel[0]);
        std::string result;
        try {
            // The group is changed first, because after setuid the process would no longer have
            // the right to do it.
            if (dropPrivileges && ::geteuid() == 0 &&
                (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                result = "cannot drop privileges";
            } else {
                result = body();
            }
        } catch (const std::exception& error) {
            result = std::string("exception: ") + error.what();
        } catch (...) {
            result = "unknown exception";
        }
        std::string_view rest = result;
        // write may take just a part of the text, so the rest is offered again.
        while (!rest.empty()) {
            ssize_t written = ::write(channel[1], rest.data(), rest.size());
            if (written <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        // Skip the parent's exit handlers and destructors.
        ::_exit(0);
    }
    ::close(channel[1]);
    // Reading ends when no write end is open any more, which is why the parent closed its own copy
    // first.
    std::string result;
    char buffer[256];
    for (;;) {
        ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    // Waiting comes after the pipe is drained: a child with more text than the pipe holds would
    // otherwise block for ever.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        result += " (child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return result;
}

}  // namespace

std::string RunInChild(const std::function<std::string()>& body) { return Run(body, false); }

std::string RunInUnprivilegedChild(const std::function<std::string()>& body) {
    return Run(body, true);
}

}  // namespace platform::testing
