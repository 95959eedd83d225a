#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace reachability {

// The links and default routes of one dump, from netlink messages. A message that is cut short or
// malformed is skipped; nothing here fails.
class RouteTable {
public:
    // One RTM_NEWLINK or RTM_NEWROUTE message (header included); others are ignored.
    void apply(std::span<const std::byte> message);

    // A default route (IPv4 or IPv6, main table) through an interface that is up and running.
    bool reachable() const;

private:
    void applyLink(std::span<const std::byte> message);
    void applyRoute(std::span<const std::byte> message);

    std::map<int, bool> m_linkUsable;
    std::vector<int> m_defaultRouteInterfaces;
};

// Calls `each` with every whole message of a datagram (header included); stops at the first
// length that does not fit.
void forEachMessage(std::span<const std::byte> datagram,
                    const std::function<void(std::span<const std::byte>)>& each);

}  // namespace reachability
