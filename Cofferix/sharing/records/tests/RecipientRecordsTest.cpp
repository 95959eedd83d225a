/*
 * Checks the texts and states behind the recipient lists: the invite type names in both
 * directions, the access texts, and the state computed for a recipient row. The inputs include
 * near misses such as a capital letter, because the matching is exact.
 */
#include <gmock/gmock.h>

#include "sharing/records/NoShareRecipient.h"
#include "sharing/records/ShareRecipient.h"

namespace api {
namespace {

TEST(RecipientRecords, InviteTypeReadsExactlyItsSixNames) {
    const std::pair<const char*, ShareInviteType> cases[] = {
        {"owner", ShareInviteType::owner},
        {"currentUserIsOwner", ShareInviteType::currentUserIsOwner},
        {"currentUser", ShareInviteType::currentUser},
        {"acceptedB2BorB2C", ShareInviteType::acceptedB2BorB2C},
        {"pendingExistingB2BorB2C", ShareInviteType::pendingExistingB2BorB2C},
        {"pendingNewB2CUser", ShareInviteType::pendingNewB2CUser},
    };
    for (const auto& [text, type] : cases) {
        EXPECT_EQ(enumFromRaw<ShareInviteType>(text), type) << text;
        // Checks the way back as well, so a name has to survive both directions.
        EXPECT_EQ(rawText(type), text);
    }
    // A wrong capital, a mere part of a longer name and an empty text all have to give nothing.
    for (const char* other : {"Owner", "pending", ""}) {
        EXPECT_EQ(enumFromRaw<ShareInviteType>(other), std::nullopt) << other;
    }
}

TEST(RecipientRecords, AclTypeOfKnownAndOtherTexts) {
    using Acl = NoShareRecipient::AclType;
    EXPECT_EQ(aclTypeFromString("admin"), Acl::admin);
    EXPECT_EQ(aclTypeFromString("x"), Acl::unknown);
    EXPECT_EQ(aclTypeFromString(""), Acl::unknown);
    // Case counts: "Owner" must not grant ownership.
    EXPECT_EQ(aclTypeFromString("Owner"), Acl::unknown);
}

TEST(RecipientRecords, RowNeedsEveryInputAndReadsItsState) {
    const std::optional<std::string> email = "a@example.com", key = "IK-A";
    const std::optional<std::vector<std::string>> rights = std::vector<std::string>{"user"};
    // These four calls leave out one input at a time, so a failure points to the input that was
    // not checked.
    EXPECT_FALSE(NoShareRecipient::make(std::nullopt, "accepted", rights, key, false));
    EXPECT_FALSE(NoShareRecipient::make(email, std::nullopt, rights, key, false));
    EXPECT_FALSE(NoShareRecipient::make(email, "accepted", std::nullopt, key, false));
    EXPECT_FALSE(NoShareRecipient::make(email, "accepted", rights, std::nullopt, false));

    using State = NoShareRecipientState;
    struct Case {
        std::vector<std::string> acls;
        std::string status;
        bool currentUser;
        State state;
    };
    // The first row shows ownership winning over "pending", and "owner-ish" shows that a partial
    // match does not count. The empty access list still makes a row. The last row shows that
    // currentUser matters only together with "accepted".
    const Case cases[] = {
        {{"user", "owner"}, "pending", false, State::owner},
        {{"user"}, "accepted", true, State::acceptedCurrentUser},
        {{"user"}, "accepted", false, State::accepted},
        {{}, "pending", false, State::pending},
        {{"owner-ish"}, "invited", false, State::invited},
        {{"user"}, "Accepted", false, State::unknown},
        {{"user"}, "removed", true, State::unknown},
    };
    for (const Case& c : cases) {
        const auto row = NoShareRecipient::make(email, c.status, c.acls, key, c.currentUser);
        // Stops before the dereference below if no row was made.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->recipientState(), c.state) << c.status;
    }
}

}  // namespace
}  // namespace api
