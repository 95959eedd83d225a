/*
 * Checks how a locker item becomes the ordered list of people who have access to it. Small
 * builders make items with chosen rights, statuses and addresses, and a table pairs each item with
 * the rows expected from it. rowsOf() flattens the resulting recipients to text, so order, type
 * and owner context are compared together. A separate test covers finding the locker by id in a
 * list of items.
 */
#include <gmock/gmock.h>

#include "common/CommonError.h"
#include "sharing/services/ShareUserListService.h"

namespace cofferix {
namespace {

using api::LockerItemAcls;
using api::LockerStatus;
using Acls = std::optional<std::vector<LockerItemAcls>>;

api::LockerKey holderKey(std::optional<std::string> email, Acls acls,
                         std::optional<LockerStatus> status) {
    api::LockerKey key;
    // The key id is built while `email` still holds its text, because the next line moves it away.
    key.identityKeyID = "IK-" + email.value_or("none");
    key.email = std::move(email);
    key.itemAcls = std::move(acls);
    key.status = status;
    return key;
}

api::PendingShare invitation(std::string email) {
    api::PendingShare share;
    share.identityKeyID = "IK-" + email;
    share.email = std::move(email);
    return share;
}

// `ownEmail` and `ownAcls` describe the current user's own key, while `keys` and `pending`
// describe the other people. Leaving `keys` none stands for a locker that carries no key list at
// all, which differs from an empty list.
api::LockerItem lockerItem(std::optional<std::string> ownEmail, Acls ownAcls,
                           std::optional<std::vector<api::LockerKey>> keys,
                           std::optional<std::vector<api::PendingShare>> pending = {}) {
    api::LockerItem item;
    item.id = "7d5e0a4c-locker";
    item.itemKey.identityKeyId = "IK-me";
    item.itemKey.email = std::move(ownEmail);
    item.itemKey.itemAcls = std::move(ownAcls);
    item.keys = std::move(keys);
    item.pendingShares = std::move(pending);
    return item;
}

// "address type" per row, then "owner context" when the list carries it (on every row alike).
std::vector<std::string> rowsOf(const std::vector<api::ShareRecipient>& recipients) {
    std::vector<std::string> rows;
    for (const api::ShareRecipient& r : recipients) {
        rows.push_back(r.recipientEmail + " " + std::string(api::rawText(r.shareUserType)));
        EXPECT_EQ(r.ownerContextActive, recipients.front().ownerContextActive);
    }
    // The flag is checked to be equal on every row above, so the first row can speak for the whole
    // list.
    if (!recipients.empty() && recipients.front().ownerContextActive) {
        rows.push_back("owner context");
    }
    return rows;
}

struct RecipientsCase {
    std::string name;
    api::LockerItem item;
    std::vector<std::string> rows;  // empty: shareErrorCouldNotCreateAccessList
};

const Acls kOwner = std::vector{LockerItemAcls::owner};
const Acls kUser = std::vector{LockerItemAcls::user};

std::vector<RecipientsCase> recipientsCases() {
    // Groups come in a fixed order: owners, the current user, accepted, pending with an account,
    // pending without one. Within a group, numbers compare by value and case is ignored: a9, a10,
    // Anna, bob. Plain byte order would give Anna, a10, a9, bob. One key without an address, the
    // user's own or a listed one, makes the whole list fail instead of dropping a row.
    return {
        {"UnsharedOwnedLocker",
         lockerItem("me@x.com", kOwner, {}),
         {"me@x.com currentUserIsOwner", "owner context"}},
        {"UnsharedReceivedLocker",
         lockerItem("me@x.com", kUser, std::vector<api::LockerKey>{}),
         {"me@x.com currentUser"}},
        {"PendingOwnerKeyListedTwice",
         lockerItem("me@x.com", kUser,
                    std::vector{holderKey("o@x.com", kOwner, LockerStatus::pending)}),
         {"o@x.com owner", "me@x.com currentUser", "o@x.com pendingExistingB2BorB2C"}},
        {"AcceptedKeyWithoutRightsLeftOut",
         lockerItem("me@x.com", kOwner,
                    std::vector{holderKey("a@x.com", std::nullopt, LockerStatus::accepted),
                                holderKey("s@x.com", kUser, std::nullopt)}),
         {"me@x.com currentUserIsOwner", "owner context"}},
        {"GroupsSortedCaseAndDigitsAware",
         lockerItem("me@x.com", kOwner,
                    std::vector{holderKey("bob@x.com", kUser, LockerStatus::accepted),
                                holderKey("a10@x.com", kUser, LockerStatus::accepted),
                                holderKey("Anna@x.com", kUser, LockerStatus::accepted),
                                holderKey("a9@x.com", kUser, LockerStatus::accepted),
                                holderKey("w@x.com", std::nullopt, LockerStatus::pending)},
                    std::vector{invitation("z@x.com"), invitation("i@x.com")}),
         {"me@x.com currentUserIsOwner", "a9@x.com acceptedB2BorB2C", "a10@x.com acceptedB2BorB2C",
          "Anna@x.com acceptedB2BorB2C", "bob@x.com acceptedB2BorB2C",
          "w@x.com pendingExistingB2BorB2C", "i@x.com pendingNewB2CUser",
          "z@x.com pendingNewB2CUser", "owner context"}},
        {"OwnersSortedBeforeTheUser",
         lockerItem("me@x.com", std::nullopt,
                    std::vector{holderKey("bob@x.com", kOwner, LockerStatus::accepted),
                                holderKey("Anna@x.com", kOwner, LockerStatus::accepted)}),
         {"Anna@x.com owner", "bob@x.com owner", "me@x.com currentUser"}},
        {"OwnKeyWithoutAddress", lockerItem(std::nullopt, kOwner, {}), {}},
        {"ListedKeyWithoutAddress",
         lockerItem("me@x.com", kOwner,
                    std::vector{holderKey(std::nullopt, kUser, LockerStatus::pending)}),
         {}},
    };
}

class ShareUserListRecipients : public testing::TestWithParam<RecipientsCase> {};

TEST_P(ShareUserListRecipients, MakesTheOrderedList) {
    const RecipientsCase& c = GetParam();
    // No rows means the call must throw. ADD_FAILURE is reached only when it returned normally,
    // and an exception of another type passes this handler and fails the test through gtest.
    if (c.rows.empty()) {
        try {
            ShareUserListService::makeRecipients(c.item);
            ADD_FAILURE() << "a list without an address";
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), CommonError::Case::shareErrorCouldNotCreateAccessList);
        }
        return;
    }
    EXPECT_EQ(rowsOf(ShareUserListService::makeRecipients(c.item)), c.rows);
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, ShareUserListRecipients, testing::ValuesIn(recipientsCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ShareUserListRecipientsLookup, FindsTheLockerWhateverItsIdCase) {
    // The first item has another id and only user rights. Taking the first item instead of the
    // matching one would give a currentUser row without the owner context.
    api::LockerItem other = lockerItem("me@x.com", kUser, {});
    other.id = "another";
    const std::vector items{other, lockerItem("me@x.com", kOwner, {})};
    // The stored id is in lower case, so this upper-case spelling is found only by a comparison
    // that ignores case.
    EXPECT_EQ(rowsOf(ShareUserListService::recipientsForLocker(items, "7D5E0A4C-LOCKER")),
              (std::vector<std::string>{"me@x.com currentUserIsOwner", "owner context"}));
    try {
        ShareUserListService::recipientsForLocker(items, "missing");
        ADD_FAILURE() << "a list of a locker that is not there";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::noItems);
    }
}

}  // namespace
}  // namespace cofferix
