/*
 * Reduces rtnetlink messages to one answer: whether a default route leads through a usable link.
 * forEachMessage splits a datagram, and RouteTable::apply sorts each message by type into a map of
 * link states or a list of default-route interfaces. The two are joined only in reachable(), so
 * links and routes may arrive in either order. Routes are only ever added, so a table describes a
 * single dump and a new dump needs a new table.
 */
#include "reachability/RouteTable.h"

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace reachability {

namespace {

// Copies the value out instead of casting, because the bytes need not be aligned for T. The offset
// is compared first: the unsigned subtraction would wrap if it lay past the end.
template <class T>
std::optional<T> read(std::span<const std::byte> bytes, std::size_t offset = 0) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Calls `each(type, payload)` for the attributes that follow a fixed header of `offset` bytes.
template <class Each>
void forEachAttribute(std::span<const std::byte> message, std::size_t offset, Each each) {
    while (const auto attribute = read<rtattr>(message, offset)) {
        // A length below the header size would make the payload size wrap, and a length of 0 would
        // keep the loop in place for ever.
        if (attribute->rta_len < sizeof(rtattr) || attribute->rta_len > message.size() - offset) {
            return;
        }
        // The mask removes the flag bits that share the type field with the attribute number.
        each(attribute->rta_type & NLA_TYPE_MASK,
             message.subspan(offset + RTA_LENGTH(0), attribute->rta_len - RTA_LENGTH(0)));
        // The step may pass the end when the last attribute has no padding; read() then finds
        // nothing and the loop ends.
        offset += RTA_ALIGN(attribute->rta_len);
    }
}

constexpr std::size_t kHeader = NLMSG_LENGTH(0);

}  // namespace

void forEachMessage(std::span<const std::byte> datagram,
                    const std::function<void(std::span<const std::byte>)>& each) {
    std::size_t offset = 0;
    while (const auto header = read<nlmsghdr>(datagram, offset)) {
        if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > datagram.size() - offset) {
            return;
        }
        each(datagram.subspan(offset, header->nlmsg_len));
        // Messages start on 4-byte boundaries, so one of 33 bytes is followed by the next at 36.
        offset += NLMSG_ALIGN(header->nlmsg_len);
    }
}

void RouteTable::apply(std::span<const std::byte> message) {
    const auto header = read<nlmsghdr>(message);
    if (!header) {
        return;
    }
    if (header->nlmsg_type == RTM_NEWLINK) {
        applyLink(message);
    } else if (header->nlmsg_type == RTM_NEWROUTE) {
        applyRoute(message);
    }
}

void RouteTable::applyLink(std::span<const std::byte> message) {
    const auto link = read<ifinfomsg>(message, kHeader);
    if (!link) {
        return;
    }
    // A later message for the same index replaces the earlier state.
    m_linkUsable[link->ifi_index] = (link->ifi_flags & IFF_UP) && (link->ifi_flags & IFF_RUNNING);
}

void RouteTable::applyRoute(std::span<const std::byte> message) {
    const auto route = read<rtmsg>(message, kHeader);
    // A destination prefix of length 0 matches every address, which is what makes a route the
    // default one.
    if (!route || (route->rtm_family != AF_INET && route->rtm_family != AF_INET6) ||
        route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) {
        return;
    }
    // This field has only 8 bits; RTA_TABLE carries the full number and overrides it. The table is
    // therefore judged only after all attributes are read.
    unsigned table = route->rtm_table;
    std::vector<int> interfaces;
    forEachAttribute(message, kHeader + NLMSG_ALIGN(sizeof(rtmsg)), [&](int type, auto payload) {
        if (type == RTA_TABLE) {
            table = read<std::uint32_t>(payload).value_or(table);
        } else if (type == RTA_OIF) {
            if (const auto index = read<int>(payload)) {
                interfaces.push_back(*index);
            }
        } else if (type == RTA_MULTIPATH) {
            // A multipath route lists its interfaces as a run of hops, each with its own length.
            std::size_t offset = 0;
            while (const auto hop = read<rtnexthop>(payload, offset)) {
                if (hop->rtnh_len < sizeof(rtnexthop) || hop->rtnh_len > payload.size() - offset) {
                    break;
                }
                interfaces.push_back(hop->rtnh_ifindex);
                offset += RTNH_ALIGN(hop->rtnh_len);
            }
        }
    });
    if (table == RT_TABLE_MAIN) {
        m_defaultRouteInterfaces.insert(m_defaultRouteInterfaces.end(), interfaces.begin(),
                                        interfaces.end());
    }
}

bool RouteTable::reachable() const {
    return std::any_of(m_defaultRouteInterfaces.begin(), m_defaultRouteInterfaces.end(),
                       [&](int index) {
                           // An interface with no link message counts as unusable.
                           const auto link = m_linkUsable.find(index);
                           return link != m_linkUsable.end() && link->second;
                       });
}

}  // namespace reachability
