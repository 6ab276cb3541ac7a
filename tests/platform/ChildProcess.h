#pragma once

#include <functional>
#include <string>

namespace platform::testing {

// Runs a check in a forked child, for what a test must not do to its own
// process (file size limits, dropped privileges). The body returns "" when all
// is well, else what went wrong; the parent gets that text back.
std::string RunInChild(const std::function<std::string()>& body);

// As RunInChild, but as an unprivileged user when the tests run as root, so
// that folder permissions apply.
std::string RunInUnprivilegedChild(const std::function<std::string()>& body);

}  // namespace platform::testing
