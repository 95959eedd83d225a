#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>
#include <vector>

#include "reachability/RouteTable.h"

using reachability::RouteTable;

namespace {

using Bytes = std::vector<std::byte>;

template <class T>
void append(Bytes& bytes, const T& value, std::size_t padTo = 0) {
    const auto at = bytes.size();
    bytes.resize(at + std::max(sizeof(T), padTo));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

void attribute(Bytes& bytes, unsigned short type, const Bytes& payload) {
    rtattr header{static_cast<unsigned short>(RTA_LENGTH(payload.size())), type};
    append(bytes, header);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.resize(RTA_ALIGN(bytes.size()));
}

template <class T>
Bytes of(const T& value) {
    Bytes bytes;
    append(bytes, value);
    return bytes;
}

Bytes message(std::uint16_t type, const Bytes& body) {
    Bytes bytes;
    nlmsghdr header{static_cast<std::uint32_t>(NLMSG_LENGTH(body.size())), type, 0, 0, 0};
    append(bytes, header);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes link(int index, unsigned flags) {
    ifinfomsg body{};
    body.ifi_family = AF_UNSPEC;
    body.ifi_index = index;
    body.ifi_flags = flags;
    return message(RTM_NEWLINK, of(body));
}

struct Route {
    unsigned char family = AF_INET;
    unsigned char dstLen = 0;
    unsigned char type = RTN_UNICAST;
    unsigned char table = RT_TABLE_MAIN;
    std::optional<std::uint32_t> tableAttribute;
    std::optional<int> oif = 2;
    std::vector<int> nexthops;
};

Bytes route(const Route& route) {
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
            hop.rtnh_len = sizeof(rtnexthop);
            hop.rtnh_ifindex = index;
            append(hops, hop);
        }
        attribute(body, RTA_MULTIPATH, hops);
    }
    return message(RTM_NEWROUTE, body);
}

struct TableCase {
    const char* name;
    std::vector<Bytes> messages;
    bool reachable;
};

class RouteTableCases : public testing::TestWithParam<TableCase> {};

TEST_P(RouteTableCases, FindsADefaultRouteThroughAUsableLink) {
    RouteTable table;
    for (const auto& bytes : GetParam().messages) {
        table.apply(bytes);
    }
    EXPECT_EQ(table.reachable(), GetParam().reachable);
}

const unsigned kUsable = IFF_UP | IFF_RUNNING;

Bytes cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RouteTableCases,
    testing::Values(
        TableCase{"DefaultRouteOnUsableLink", {link(2, kUsable), route({})}, true},
        TableCase{"IPv6DefaultRoute", {link(2, kUsable), route({.family = AF_INET6})}, true},
        TableCase{"LinkUpNotRunning", {link(2, IFF_UP), route({})}, false},
        TableCase{"LinkUnknown", {link(3, kUsable), route({})}, false},
        TableCase{"NoDefaultRoute", {link(2, kUsable), route({.dstLen = 24})}, false},
        TableCase{"OtherTableByAttribute",
                  {link(2, kUsable), route({.table = RT_TABLE_UNSPEC, .tableAttribute = 100})},
                  false},
        TableCase{
            "MainTableByAttribute",
            {link(2, kUsable), route({.table = RT_TABLE_UNSPEC, .tableAttribute = RT_TABLE_MAIN})},
            true},
        TableCase{"UnreachableType", {link(2, kUsable), route({.type = RTN_UNREACHABLE})}, false},
        TableCase{"MultipathHop",
                  {link(2, 0), link(4, kUsable), route({.oif = std::nullopt, .nexthops = {2, 4}})},
                  true},
        TableCase{"TruncatedRouteSkipped", {link(2, kUsable), cut(route({}), 20)}, false},
        TableCase{"TruncatedAttributeSkipped",
                  {link(2, kUsable), cut(route({}), NLMSG_LENGTH(sizeof(rtmsg)) + 6)},
                  false},
        TableCase{"EmptyMessage", {Bytes{}, link(2, kUsable), route({})}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForEachMessage, StopsAtALengthThatDoesNotFitAndSkipsNothingBefore) {
    Bytes datagram = link(2, kUsable);
    const auto second = route({});
    datagram.insert(datagram.end(), second.begin(), second.end());
    Bytes broken = message(RTM_NEWLINK, of(ifinfomsg{}));
    nlmsghdr header;
    std::memcpy(&header, broken.data(), sizeof header);
    header.nlmsg_len = 4096;
    std::memcpy(broken.data(), &header, sizeof header);
    datagram.insert(datagram.end(), broken.begin(), broken.end());

    int seen = 0;
    reachability::forEachMessage(datagram, [&](auto) { ++seen; });
    EXPECT_EQ(seen, 2);
    reachability::forEachMessage(Bytes(3), [&](auto) { ++seen; });
    EXPECT_EQ(seen, 2);
}

}  // namespace
