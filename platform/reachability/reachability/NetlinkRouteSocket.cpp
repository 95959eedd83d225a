/*
 * Implements the route socket on a netlink socket plus an eventfd, so that a thread blocked in
 * receive() can be woken from another. subscribe() joins the multicast groups, send() puts a
 * request to the kernel, and both answers and notifications then come through receive(). An empty
 * result without an error means that nothing was read.
 */
#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "posix/UniqueFd.h"
#include "reachability/RouteSocket.h"

namespace reachability {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

class NetlinkRouteSocket final : public RouteSocket {
public:
    NetlinkRouteSocket(int socket, int wake) : m_socket(socket), m_wake(wake) {}

    std::error_code subscribe(std::uint32_t groups) override {
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = groups;
        if (::bind(m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return lastError();
        }
        return {};
    }

    std::error_code send(std::span<const std::byte> message) override {
        // The port id stays 0, which addresses the kernel.
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(m_socket.get(), message.data(), message.size(), 0,
                     reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
            return lastError();
        }
        return {};
    }

    std::error_code receive(std::vector<std::byte>& into) override {
        into.clear();
        pollfd watched[2] = {{m_socket.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
        while (::poll(watched, 2, -1) < 0) {
            if (errno != EINTR) {
                return lastError();
            }
        }
        // Checked before the socket, so an interrupt wins over datagrams that are still queued.
        if (watched[1].revents != 0) {
            return {};
        }
        into.resize(kBufferSize);
        // poll() can report a datagram that is then gone; MSG_DONTWAIT keeps recv() from blocking
        // where the eventfd is not watched. Other errors, such as ENOBUFS for lost messages, go to
        // the caller.
        const ssize_t length = ::recv(m_socket.get(), into.data(), into.size(), MSG_DONTWAIT);
        if (length < 0) {
            const auto error = lastError();
            into.clear();
            return error == std::errc::resource_unavailable_try_again ? std::error_code{} : error;
        }
        into.resize(static_cast<std::size_t>(length));
        return {};
    }

    // Nothing reads the eventfd back to 0, so it stays readable: one call also ends every later
    // receive(), even one that had not begun to wait.
    void interrupt() override {
        const std::uint64_t one = 1;
        (void)!::write(m_wake.get(), &one, sizeof one);
    }

private:
    // Large enough for a dump's datagrams (the kernel sizes them to the page).
    static constexpr std::size_t kBufferSize = 64 * 1024;

    posix::UniqueFd m_socket;
    posix::UniqueFd m_wake;
};

}  // namespace

std::unique_ptr<RouteSocket> openNetlinkRouteSocket(std::error_code& error) {
    posix::UniqueFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.get() < 0) {
        error = lastError();
        return nullptr;
    }
    posix::UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
    if (wake.get() < 0) {
        error = lastError();
        return nullptr;
    }
    error.clear();
    return std::make_unique<NetlinkRouteSocket>(socket.release(), wake.release());
}

}  // namespace reachability
