/*
 * Checks the message parsing with hand-built bytes, without a socket or a kernel. Each row of the
 * case table is a list of messages applied in order to a fresh RouteTable, with the answer
 * expected at the end. A separate test covers splitting a datagram into messages.
 */
#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>
#include <vector>

#include "NetlinkMessages.h"
#include "reachability/RouteTable.h"

using reachability::RouteTable;

namespace {

using namespace netlinktest;

struct TableCase {
    const char* name;
    std::vector<Bytes> messages;
    bool reachable;
};

void PrintTo(const TableCase& row, std::ostream* out) {
    *out << row.name;
}

class RouteTableCases : public testing::TestWithParam<TableCase> {};

TEST_P(RouteTableCases, FindsADefaultRouteThroughAUsableLink) {
    RouteTable table;
    for (const auto& bytes : GetParam().messages) {
        table.apply(bytes);
    }
    EXPECT_EQ(table.reachable(), GetParam().reachable);
}

const unsigned kUsableFlags = IFF_UP | IFF_RUNNING;

// Only the bytes are shortened; the length in the message header keeps its old value, as in a
// message that was cut off.
Bytes cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// The default route message has 36 bytes: 16 of netlink header, 12 of rtmsg and 8 for the
// interface attribute. Keeping 20 leaves 4 bytes of the rtmsg, so the route is dropped. Keeping 28
// + 6 = 34 leaves 6 bytes of an attribute that claims 8, so the route has no interface. In the
// multipath case link 2 is down and link 4 is up: one usable hop is enough.
INSTANTIATE_TEST_SUITE_P(
    Messages, RouteTableCases,
    testing::Values(
        TableCase{"DefaultRouteOnUsableLink", {link(2, kUsableFlags), route({})}, true},
        TableCase{"IPv6DefaultRoute", {link(2, kUsableFlags), route({.family = AF_INET6})}, true},
        TableCase{"LinkUpNotRunning", {link(2, IFF_UP), route({})}, false},
        TableCase{"LinkUnknown", {link(3, kUsableFlags), route({})}, false},
        TableCase{"NoDefaultRoute", {link(2, kUsableFlags), route({.dstLen = 24})}, false},
        TableCase{"OtherTableByAttribute",
                  {link(2, kUsableFlags), route({.table = RT_TABLE_UNSPEC, .tableAttribute = 100})},
                  false},
        TableCase{"MainTableByAttribute",
                  {link(2, kUsableFlags),
                   route({.table = RT_TABLE_UNSPEC, .tableAttribute = RT_TABLE_MAIN})},
                  true},
        TableCase{
            "UnreachableType", {link(2, kUsableFlags), route({.type = RTN_UNREACHABLE})}, false},
        TableCase{
            "MultipathHop",
            {link(2, 0), link(4, kUsableFlags), route({.oif = std::nullopt, .nexthops = {2, 4}})},
            true},
        TableCase{"TruncatedRouteSkipped", {link(2, kUsableFlags), cut(route({}), 20)}, false},
        TableCase{"TruncatedAttributeSkipped",
                  {link(2, kUsableFlags), cut(route({}), NLMSG_LENGTH(sizeof(rtmsg)) + 6)},
                  false},
        TableCase{"EmptyMessage", {Bytes{}, link(2, kUsableFlags), route({})}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForEachMessage, StopsAtALengthThatDoesNotFitAndSkipsNothingBefore) {
    Bytes datagram = link(2, kUsableFlags);
    const auto second = route({});
    datagram.insert(datagram.end(), second.begin(), second.end());
    Bytes broken = message(RTM_NEWLINK, of(ifinfomsg{}));
    nlmsghdr header;
    std::memcpy(&header, broken.data(), sizeof header);
    // The broken message begins at 32 + 36 = 68 and has 32 bytes left, so a claimed 4096 cannot
    // fit.
    header.nlmsg_len = 4096;
    std::memcpy(broken.data(), &header, sizeof header);
    datagram.insert(datagram.end(), broken.begin(), broken.end());

    int seen = 0;
    reachability::forEachMessage(datagram, [&](auto) { ++seen; });
    // The two whole messages before the broken one are still delivered.
    EXPECT_EQ(seen, 2);
    // Three bytes cannot hold a header, so the count stays at 2.
    reachability::forEachMessage(Bytes(3), [&](auto) { ++seen; });
    EXPECT_EQ(seen, 2);
}

}  // namespace
