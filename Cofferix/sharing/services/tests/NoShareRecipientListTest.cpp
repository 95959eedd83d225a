/*
 * Checks the rows that NoShareUserListService::makeRecipientList builds from one locker item,
 * using a table of cases. Small builders fill in the item, listCases() pairs each item with its
 * expected rows, and a single parameterized test compares them as text or expects an error.
 */
#include <gmock/gmock.h>

#include "common/CommonError.h"
#include "sharing/services/NoShareUserListService.h"

namespace cofferix {
namespace {

using Texts = std::optional<std::vector<std::string>>;

api::NoShareLockerKey listedKey(std::optional<std::string> email, Texts acls,
                                std::optional<std::string> status) {
    api::NoShareLockerKey key;
    // Has to come before the move below, since it reads the address. A key without one gets
    // "IK-none".
    key.identityKeyID = "IK-" + email.value_or("none");
    key.email = std::move(email);
    key.itemAcls = std::move(acls);
    key.status = std::move(status);
    return key;
}

api::NoSharePendingShare invited(std::string email, std::vector<std::string> acls) {
    api::NoSharePendingShare share;
    // Built before the address is moved away.
    share.identityKeyID = "IK-" + email;
    share.email = std::move(email);
    share.acls = std::move(acls);
    return share;
}

// The signed-in user's own key is complete by default, with an address, the accepted status and
// the "user" right, so a case varies only what it passes. An explicit std::nullopt as the last
// argument takes the user's rights away.
api::NoShareLockerItem itemOf(std::optional<std::vector<api::NoShareLockerKey>> keys,
                              std::optional<std::vector<api::NoSharePendingShare>> pending = {},
                              Texts ownAcls = std::vector<std::string>{"user"}) {
    api::NoShareLockerItem item;
    item.id = "item-1";
    item.itemKey.identityKeyId = "IK-me";
    item.itemKey.email = "me@x.com";
    item.itemKey.status = "accepted";
    item.itemKey.itemAcls = std::move(ownAcls);
    item.keys = std::move(keys);
    item.pendingShares = std::move(pending);
    return item;
}

// "address status", and "*" after the signed-in user's row.
std::vector<std::string> listRowsOf(const std::vector<api::NoShareRecipient>& list) {
    std::vector<std::string> rows;
    for (const api::NoShareRecipient& r : list) {
        rows.push_back(r.recipientEmail + " " + r.recipientStatus + (r.currentUser ? " *" : ""));
    }
    return rows;
}

// An empty `rows` can stand for a failure because every list expected to succeed has at least the
// signed-in user's row.
struct ListCase {
    std::string name;
    api::NoShareLockerItem item;
    std::vector<std::string> rows;  // empty: CommonError unknown
};

const Texts kOwnerText = std::vector<std::string>{"owner"};
const Texts kUserText = std::vector<std::string>{"user"};

// The expected order is owner, signed-in user, accepted, pending, invited, sorted by address
// within a group. Numbers compare by value: a9 comes before a10, which a plain character order
// would reverse. Only the first owner is listed; the second gets no row even though its key is
// pending. Statuses match exactly, so "Accepted" is left out, and an invitation with the "owner"
// right stays among the invited.
std::vector<ListCase> listCases() {
    // An unknown right such as "x" is accepted, but missing rights are not: a single listed key
    // without them fails the whole list, as does a key without an address or the user's own key
    // without rights.
    return {
        {"SharedByNobody", itemOf(std::nullopt), {"me@x.com accepted *"}},
        {"RecipientsView",
         itemOf(std::vector{listedKey("z@x.com", kUserText, "accepted"),
                            listedKey("o@x.com", kOwnerText, "accepted"),
                            listedKey("b@x.com", kUserText, "accepted")}),
         {"o@x.com accepted", "me@x.com accepted *", "b@x.com accepted", "z@x.com accepted"}},
        {"OnlyTheFirstOwner",
         itemOf(std::vector{listedKey("o1@x.com", kOwnerText, "accepted"),
                            listedKey("o2@x.com", kOwnerText, "pending")}),
         {"o1@x.com accepted", "me@x.com accepted *"}},
        {"OtherStatusLeftOut",
         itemOf(std::vector{listedKey("r@x.com", kUserText, "removed"),
                            listedKey("c@x.com", kUserText, "Accepted")}),
         {"me@x.com accepted *"}},
        {"CaseAndDigitsAwareOrder",
         itemOf(std::vector{listedKey("b@x.com", kUserText, "pending"),
                            listedKey("A@x.com", kUserText, "pending"),
                            listedKey("a10@x.com", kUserText, "accepted"),
                            listedKey("a9@x.com", kUserText, "accepted")}),
         {"me@x.com accepted *", "a9@x.com accepted", "a10@x.com accepted", "A@x.com pending",
          "b@x.com pending"}},
        {"InvitedLastEvenAsOwner",
         itemOf(std::vector{listedKey("p@x.com", kUserText, "pending")},
                std::vector{invited("y@x.com", {"owner"}), invited("i@x.com", {"user"})}),
         {"me@x.com accepted *", "p@x.com pending", "i@x.com invited", "y@x.com invited"}},
        {"UnknownRightKept",
         itemOf(std::vector{listedKey("u@x.com", std::vector<std::string>{"x"}, "accepted")}),
         {"me@x.com accepted *", "u@x.com accepted"}},
        {"KeyWithoutRights",
         itemOf(std::vector{listedKey("o@x.com", kOwnerText, "accepted"),
                            listedKey("n@x.com", std::nullopt, "accepted")}),
         {}},
        {"KeyWithoutAddress",
         itemOf(std::vector{listedKey(std::nullopt, kUserText, "pending")}),
         {}},
        {"OwnKeyWithoutRights", itemOf(std::nullopt, std::nullopt, std::nullopt), {}},
    };
}

class NoShareRecipientList : public testing::TestWithParam<ListCase> {};

TEST_P(NoShareRecipientList, GroupsAndOrdersTheRows) {
    const ListCase& c = GetParam();
    if (c.rows.empty()) {
        // A try block instead of a plain throw assertion, because the error's kind is checked as
        // well. ADD_FAILURE reports a call that returns normally.
        try {
            NoShareUserListService::makeRecipientList(c.item);
            ADD_FAILURE() << "a list from an incomplete key";
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), CommonError::Case::unknown);
        }
        // Keeps a failing case from calling makeRecipientList again below, where the exception
        // would escape the test.
        return;
    }
    // Comparing the whole vector checks order, number of rows, statuses and the user's mark at
    // once.
    EXPECT_EQ(listRowsOf(NoShareUserListService::makeRecipientList(c.item)), c.rows);
}

// The case name becomes part of the test name, so GoogleTest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NoShareRecipientList, testing::ValuesIn(listCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace cofferix
