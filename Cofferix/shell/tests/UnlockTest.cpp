/*
 * Drives the view model through a harness that records its outgoing calls as strings, and compares
 * the recorded list with the expected one. The table fixes the precedence after an unlock: pending
 * invitations, then migration, then handing over the key. Each case unlocks twice on one view
 * model, because starting the storage observer is remembered between unlocks. The last test covers
 * a newly created identity.
 */
#include <gtest/gtest.h>

#include "MainViewModelHarness.h"
#include "cxinterface/CXSecretBytes.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;
using Harness = MainViewModelHarness;

struct UnlockCase {
    const char* name;
    // The table fills these flags by position, so a change of their order silently changes the
    // meaning of its rows.
    bool invitations, user, identity, migration, folderItems;
    QStringList events;
};

class UnlockPrecedence : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockPrecedence, TheFirstApplicableStepEndsTheUnlock) {
    const UnlockCase& c = GetParam();
    Harness h;
    h.account->pendingInvitations = c.invitations;
    h.account->currentUser = c.user;
    h.account->identity = c.identity;
    h.account->migrationStarted = c.migration;
    h.account->folderItems = c.folderItems;
    h.viewModel.unlocked(CXSecretBytes(), CXSecretBytes());
    // The whole list is compared, so an additional event or a different order fails too.
    EXPECT_EQ(h.events, c.events);
    h.events.clear();
    h.viewModel.unlocked(CXSecretBytes(), CXSecretBytes());
    // Only the row that hands over the key expects the observer. Its first unlock gives two events
    // and the second just handleKeyUnlock.
    if (c.events.contains("startStorageObserver")) {
        EXPECT_EQ(h.events, QStringList{"handleKeyUnlock"}) << "the observer starts once";
    }
}

// The first row also has no identity and a set migration flag, so it would end in a migration if
// the invitations were not looked at first. With an identity, the migration flag leads to a
// restart only when there are no folder items.
INSTANTIATE_TEST_SUITE_P(
    MainViewModel, UnlockPrecedence,
    ::testing::Values(UnlockCase{"InvitationsBeforeMigration",
                                 true,
                                 true,
                                 false,
                                 true,
                                 false,
                                 {"didChangeState:showOrganizationInviteScreen"}},
                      UnlockCase{"NoIdentityMigratesWithoutRestart",
                                 false,
                                 true,
                                 false,
                                 false,
                                 false,
                                 {"showLockerMigration:restart=false"}},
                      UnlockCase{"MigrationFlagWithoutItemsRestarts",
                                 false,
                                 true,
                                 true,
                                 true,
                                 false,
                                 {"showLockerMigration:restart=true"}},
                      UnlockCase{
                          "MigrationFlagWithItemsDoesNothing", false, true, true, true, true, {}},
                      UnlockCase{"OtherwiseTheKeyIsHandedOver",
                                 false,
                                 true,
                                 true,
                                 false,
                                 false,
                                 {"startStorageObserver", "handleKeyUnlock"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainViewModel, ANewIdentityShowsTheInvitationsOrUnlocksIntoTheMainScreen) {
    Harness invited;
    invited.account->pendingInvitations = true;
    invited.viewModel.identityCreated(CXSecretBytes());
    EXPECT_EQ(invited.events, QStringList{"didChangeState:showOrganizationInviteScreen"});

    Harness h;
    h.viewModel.identityCreated(CXSecretBytes());
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(h.events, (QStringList{"handleKeyUnlock", "didCompleteUnlock"}));
}

}  // namespace
