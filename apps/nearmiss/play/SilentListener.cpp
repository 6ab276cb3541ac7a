/*
 * Opens a TCP port on the loopback address that listens but accepts nothing. Open either hands
 * back an object that owns the listening socket, or sets the error and returns null with no
 * descriptor left open.
 */
#include "apps/nearmiss/play/SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

std::unique_ptr<SilentListener> SilentListener::Open(std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket for the silent port: ") + std::strerror(errno);
        return nullptr;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, which asks the kernel for a free one; getsockname then writes the
    // chosen port into the same struct.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Connections wait in the backlog, never accepted; the kernel takes what they send.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The error text is taken before close, which may change errno.
        error = std::string("no silent loopback port: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SilentListener>(new SilentListener(fd, ntohs(address.sin_port)));
}

SilentListener::~SilentListener() { ::close(fd_); }

std::string SilentListener::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace cli
