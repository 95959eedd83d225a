#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

namespace reachability {

// The monitor's side of a NETLINK_ROUTE socket; a seam, so a test can make creating or
// subscribing fail. Used by one reader at a time; interrupt() is safe from any thread.
class RouteSocket {
public:
    virtual ~RouteSocket() = default;
    // Joins the multicast groups (RTMGRP_* bits).
    virtual std::error_code subscribe(std::uint32_t groups) = 0;
    virtual std::error_code send(std::span<const std::byte> message) = 0;
    // Blocks until messages arrive, then reads one datagram into `into` (resized to it). After
    // interrupt() it returns at once with an empty `into`. ENOBUFS: messages were lost.
    virtual std::error_code receive(std::vector<std::byte>& into) = 0;
    virtual void interrupt() = 0;
};

// Makes a socket, or sets the error and returns none.
using RouteSocketFactory = std::function<std::unique_ptr<RouteSocket>(std::error_code& error)>;

// The kernel's NETLINK_ROUTE socket.
std::unique_ptr<RouteSocket> openNetlinkRouteSocket(std::error_code& error);

}  // namespace reachability
