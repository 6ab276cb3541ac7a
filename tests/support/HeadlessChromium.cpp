/*
 * Runs the browser as a child process with both its output streams piped back, and reads the
 * dimensions out of a PNG header. RunHeadlessChromium builds the argument list and forks, Drain
 * collects both pipes, then the child's process group is killed, the child is reaped and its wait
 * status becomes either an error text or an exit status. DumpDom and Screenshot only add their
 * switches and leave the timeout at its default. ReadPngSize needs no process; it works on bytes
 * already in memory.
 */
#include "support/HeadlessChromium.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace testing_support {

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

std::string Describe(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "";
}

// Reads both pipes until they close or the deadline passes; false on the deadline.
bool Drain(std::array<int, 2> fds, std::array<std::string*, 2> into,
           std::chrono::steady_clock::time_point deadline) {
    std::array<bool, 2> open{true, true};
    char buffer[4096];
    while (open[0] || open[1]) {
        // Worked out anew each round, so steady output cannot push the deadline back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        std::array<pollfd, 2> polls{};
        // poll skips a negative descriptor and leaves its revents at 0. A closed pipe left in the
        // set would report a hang-up at once every time, and the loop would spin.
        for (std::size_t i = 0; i < 2; ++i) polls[i] = {open[i] ? fds[i] : -1, POLLIN, 0};
        const int ready = ::poll(polls.data(), polls.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        for (std::size_t i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up too: what is still in the pipe comes first, and
            // only then the 0 that marks its end.
            if (!open[i] || polls[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                open[i] = false;
            } else {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    return true;
}

}  // namespace

ChromiumRun RunHeadlessChromium(const std::vector<std::string>& arguments,
                                const std::filesystem::path& page,
                                std::chrono::milliseconds timeout) {
    ChromiumRun run;
    // Checked before the fork, so a missing browser gives this message and not a bare exit status
    // of 127.
    if (::access(kChromium, X_OK) != 0) {
        run.error = std::string(kChromium) +
                    " is not installed or not executable; scripts/install-deps installs it";
        return run;
    }
    TempDir profile;
    std::vector<std::string> words = {
        kChromium, "--headless", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
        "--no-default-browser-check", "--disable-extensions", "--disable-sync",
        "--disable-background-networking", "--disable-component-update",
        // The page must need nothing from outside.
        "--host-resolver-rules=MAP * ~NOTFOUND", "--user-data-dir=" + profile.Path().string()};
    // Its sandbox refuses to start as root.
    if (::geteuid() == 0) words.push_back("--no-sandbox");
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.push_back("file://" + std::filesystem::absolute(page).string());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change from here until execv.
    // The list is built before the fork, so the child allocates nothing.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    // Close-on-exec drops the four pipe ends in the browser; the copies dup2 makes lack the flag
    // and stay open as its output and error streams.
    if (::pipe2(out, O_CLOEXEC) != 0) return {"pipe failed", -1, "", ""};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {"pipe failed", -1, "", ""};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, so that its helper processes end with it.
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        ::execv(kChromium, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Looked at after the write ends are closed, so a failed fork leaves just the two read ends to
    // close.
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return {"fork failed", -1, "", ""};
    }
    ::setpgid(pid, pid);
    // The pipes end only when no process holds a write end, which is why the parent closed its own
    // first.
    const bool finished =
        Drain({out[0], err[0]}, {&run.out, &run.err}, std::chrono::steady_clock::now() + timeout);
    ::close(out[0]);
    ::close(err[0]);
    ::kill(-pid, SIGKILL);
    // The kill comes before this wait: a browser that is still running would block it, and until
    // it is reaped its process id cannot pass to another process.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the wait status, since a browser killed at the deadline would otherwise be
    // reported as ended by signal 9.
    if (!finished) {
        run.error = "chromium did not finish in " + std::to_string(timeout.count()) + " ms";
    } else if (WIFEXITED(status)) {
        // A failed execv arrives here too, as status 127 with an empty error.
        run.status = WEXITSTATUS(status);
    } else {
        run.error = "chromium " + Describe(status);
    }
    return run;
}

ChromiumRun DumpDom(const std::filesystem::path& page) {
    return RunHeadlessChromium({"--dump-dom"}, page);
}

ChromiumRun Screenshot(const std::filesystem::path& page, const std::filesystem::path& png,
                       int width, int height) {
    return RunHeadlessChromium(
        {"--hide-scrollbars", "--screenshot=" + png.string(),
         "--window-size=" + std::to_string(width) + "," + std::to_string(height)},
        page);
}

PngSize ReadPngSize(const std::string& bytes) {
    static const std::string kSignature = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4).
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {};
    // Reads four bytes, highest first: 0, 0, 1, 64 give 1 * 256 + 64 = 320. The cast keeps bytes
    // above 127 from counting as negative where char is signed, and a value above 2^30 becomes 0,
    // so the result fits an int.
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value > 1u << 30 ? 0 : static_cast<int>(value);
    };
    return {word(16), word(20)};
}

}  // namespace testing_support
