/*
 * Assembles rtnetlink messages as byte vectors, so that tests need no kernel to produce them.
 * Bodies and attributes are built with append and attribute, and message puts the netlink header
 * in front; link, route and done return complete messages. withSequence stamps a finished message
 * so that it can pass as the answer to a given request.
 */
#pragma once

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// Netlink messages built by hand, as the kernel would send them.
namespace netlinktest {

using Bytes = std::vector<std::byte>;

// Room beyond the value, up to `padTo` bytes, is filled with zeros. T must be trivially copyable.
template <class T>
inline void append(Bytes& bytes, const T& value, std::size_t padTo = 0) {
    const auto at = bytes.size();
    bytes.resize(at + std::max(sizeof(T), padTo));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

inline void attribute(Bytes& bytes, unsigned short type, const Bytes& payload) {
    // The length counts header and payload but not the padding: a 4-byte payload gives 8, a 5-byte
    // one gives 9 and occupies 12.
    rtattr header{static_cast<unsigned short>(RTA_LENGTH(payload.size())), type};
    append(bytes, header);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // Rounding the whole buffer pads this attribute correctly only because it began on an aligned
    // offset.
    bytes.resize(RTA_ALIGN(bytes.size()));
}

template <class T>
Bytes of(const T& value) {
    Bytes bytes;
    append(bytes, value);
    return bytes;
}

inline Bytes message(std::uint16_t type, const Bytes& body) {
    Bytes bytes;
    nlmsghdr header{static_cast<std::uint32_t>(NLMSG_LENGTH(body.size())), type, 0, 0, 0};
    append(bytes, header);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

inline Bytes link(int index, unsigned flags) {
    ifinfomsg body{};
    body.ifi_family = AF_UNSPEC;
    body.ifi_index = index;
    body.ifi_flags = flags;
    return message(RTM_NEWLINK, of(body));
}

// The defaults describe an IPv4 default route in the main table through interface 2; a case names
// just the fields in which it differs.
struct Route {
    unsigned char family = AF_INET;
    unsigned char dstLen = 0;
    unsigned char type = RTN_UNICAST;
    unsigned char table = RT_TABLE_MAIN;
    std::optional<std::uint32_t> tableAttribute;
    std::optional<int> oif = 2;
    std::vector<int> nexthops;
};

inline Bytes route(const Route& route) {
    rtmsg header{};
    header.rtm_family = route.family;
    header.rtm_dst_len = route.dstLen;
    header.rtm_type = route.type;
    header.rtm_table = route.table;
    Bytes body;
    append(body, header, NLMSG_ALIGN(sizeof(rtmsg)));
    if (route.tableAttribute) {
        attribute(body, RTA_TABLE, of(*route.tableAttribute));
    }
    if (route.oif) {
        attribute(body, RTA_OIF, of(*route.oif));
    }
    if (!route.nexthops.empty()) {
        Bytes hops;
        for (int index : route.nexthops) {
            rtnexthop hop{};
            // The hop carries no attributes of its own, so its length is the bare structure.
            hop.rtnh_len = sizeof(rtnexthop);
            hop.rtnh_ifindex = index;
            append(hops, hop);
        }
        attribute(body, RTA_MULTIPATH, hops);
    }
    return message(RTM_NEWROUTE, body);
}

// Works on its own copy and needs at least a whole nlmsghdr; only the first message in the bytes
// is stamped.
inline Bytes withSequence(Bytes bytes, std::uint32_t sequence) {
    nlmsghdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    header.nlmsg_seq = sequence;
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

inline Bytes done(std::uint32_t sequence) {
    return withSequence(message(NLMSG_DONE, of(0)), sequence);
}

}  // namespace netlinktest
