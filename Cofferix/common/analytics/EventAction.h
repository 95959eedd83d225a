/*
 * Defines the vocabulary of analytics actions once, as a macro table, and generates from it both
 * the EventAction enum and a compile-time array of EventActionRow values. CX_EVENT_ACTIONS applies
 * the macro it is given to each row, so the enum and the array have the same entries in the same
 * order. The StringEnumTable specialization holds the array, and category() and isScreen() each
 * read one field of the row that stringEnumRow() gives for an action. The data is constant, so
 * this header needs no set-up call. A new action takes one new table row and no other edit here.
 */
#pragma once

#include "common/analytics/EventCategory.h"
#include "common/analytics/StringEnum.h"

namespace cofferix {

// Every action of the vocabulary, one row each, grouped by default category:
// X(case, raw value when it differs from the case name, default category, screen action)
#define CX_EVENT_ACTIONS(X)                                                                       \
    X(loginScreen, , userOnboarding, false)                                                       \
    X(masterPassFirstScreen, "masterPassCreateScreen1", userOnboarding, true)                     \
    X(masterPassSecondScreen, "masterPassCreateScreen2", userOnboarding, true)                    \
    X(upgradeToFullVersionScreen, , userOnboarding, true)                                         \
    X(masterPassCreateSuccess, , userOnboarding, false)                                           \
    X(upgradeToFullVersionResults, , userOnboarding, false)                                       \
    X(skipOnboardingScreenAction, , userOnboarding, false)                                        \
    X(doneOnboardingFlowClickAction, , userOnboarding, false)                                     \
    X(registerSuccess, , userOnboarding, false)                                                   \
    X(loginSuccess, , userOnboarding, false)                                                      \
                                                                                                  \
    X(enterRecoveryKeyScreen, , manageSettings, true)                                             \
    X(recoveryKeyScreen, , manageSettings, true)                                                  \
    X(enterRecoveryKeySuccess, , manageSettings, false)                                           \
    X(resetRecoveryKeySuccess, , manageSettings, false)                                           \
    X(resetMasterPassSuccess, , manageSettings, false)                                            \
    X(resetRecoveryKeyIntent, , manageSettings, false)                                            \
    X(resetMasterPassIntent, , manageSettings, false)                                             \
    X(recoveryKeySelectAllAction, , manageSettings, false)                                        \
    X(cloudUnlinkAction, , manageSettings, false)                                                 \
    X(autoLockAction, , manageSettings, false)                                                    \
    X(launchAppOnStartup, , manageSettings, false)                                                \
    X(anonymousData, , manageSettings, false)                                                     \
    X(downloadOnDoubleClick, , manageSettings, false)                                             \
                                                                                                  \
    X(searchScreen, , fileManagement, true)                                                       \
    X(masterPasswordEntryScreen, , fileManagement, true)                                          \
    X(createLockerIntent, , fileManagement, false)                                                \
    X(createLockerSuccess, , fileManagement, false)                                               \
    X(addFileSuccess, , fileManagement, false)                                                    \
    X(newFolderSuccess, , fileManagement, false)                                                  \
    X(openLocker, , fileManagement, false)                                                        \
    X(openLockerNoAccess, , fileManagement, false)                                                \
    X(addFileButtonClick, , fileManagement, false)                                                \
    X(addFileIntent, , fileManagement, false)                                                     \
    X(keepOriginalOptionSelected, "keepOriginal", fileManagement, false)                          \
    X(exportDecryptedIntent, , fileManagement, false)                                             \
    X(exportDecryptedSuccess, , fileManagement, false)                                            \
    X(deleteFileIntent, , fileManagement, false)                                                  \
    X(deleteFileSuccess, , fileManagement, false)                                                 \
    X(showFilesAsListClickAction, , fileManagement, false)                                        \
    X(showFilesAsIconsClickAction, , fileManagement, false)                                       \
    X(viewModeSelection, , fileManagement, false)                                                 \
    X(searchAction, , fileManagement, false)                                                      \
    X(openAction, , fileManagement, false)                                                        \
    X(masterPassUnlockSuccess, , fileManagement, false)                                           \
    X(masterPassUnlockFail, , fileManagement, false)                                              \
    X(logoutAction, , fileManagement, false)                                                      \
    X(renameLockerSuccess, , fileManagement, false)                                               \
    X(removeLockerSuccess, , fileManagement, false)                                               \
    X(deleteLockerIntent, , fileManagement, false)                                                \
    X(deleteLockerSuccess, , fileManagement, false)                                               \
    X(subscriptionStatus, , fileManagement, false)                                                \
    X(lockButtonClick, , fileManagement, false)                                                   \
    X(createNewTextDocument, , fileManagement, false)                                             \
    X(openApp, , fileManagement, false)                                                           \
    X(quitApp, , fileManagement, false)                                                           \
                                                                                                  \
    X(loadLockers, , cloudFileManagement, false)                                                  \
    X(syncLockerStart, , cloudFileManagement, false)                                              \
    X(syncLockerSuccess, , cloudFileManagement, false)                                            \
    X(syncLockerFail, , cloudFileManagement, false)                                               \
    X(syncLockerInterrupted, , cloudFileManagement, false)                                        \
    X(syncSettings, , cloudFileManagement, false)                                                 \
    X(syncFileFail, , cloudFileManagement, false)                                                 \
    X(convertToLocalLockerIntent, , cloudFileManagement, false)                                   \
    X(convertToLocalLockerSuccess, , cloudFileManagement, false)                                  \
    X(convertToCloudLockerIntent, , cloudFileManagement, false)                                   \
    X(convertToCloudLockerSuccess, , cloudFileManagement, false)                                  \
                                                                                                  \
    X(feedbackScreen, , feedback, false)                                                          \
    X(sendFeedbackSuccess, , feedback, false)                                                     \
    X(sendFeedbackFail, , feedback, false)                                                        \
    X(askMeLater, , feedback, false)                                                              \
    X(feedbackScreenClose, , feedback, false)                                                     \
                                                                                                  \
    X(recoveryKeyUpdatedScreen, "updatedKeyScreen", keychainIdentityItemsMigration, false)        \
    X(migrationSetUpScreen, "setUpScreen", keychainIdentityItemsMigration, false)                 \
    X(migrationSuccess, , keychainIdentityItemsMigration, false)                                  \
    X(migrationToIdentityFailed, "migrationFailIdentity", keychainIdentityItemsMigration, false)  \
    X(migrationToItemsFailed, "migrationFailItems", keychainIdentityItemsMigration, false)        \
    X(migrationTryAgain, "tryAgain", keychainIdentityItemsMigration, false)                       \
    X(migrationQuitApp, , keychainIdentityItemsMigration, false)                                  \
    X(contactSupport, , keychainIdentityItemsMigration, false)                                    \
                                                                                                  \
    X(forceUpdateStartScreen, "startScreen", forceUpdate, true)                                   \
    X(forceUpdateUpdatingScreen, "updatingScreen", forceUpdate, true)                             \
    X(forceUpdateFailedScreen, "failedScreen", forceUpdate, true)                                 \
    X(forceUpdateRestartAppScreen, "restartAppScreen", forceUpdate, true)                         \
    X(forceUpdateQuitApp, , forceUpdate, false)                                                   \
                                                                                                  \
    X(lockersMigrationLockersOutdatedScreenV2, "lockersOutdatedScreenV2", lockersMigration, true) \
    X(lockersMigrationLockersOutdatedScreenV2V1, "lockersOutdatedScreenV2V1", lockersMigration,   \
      true)                                                                                       \
    X(lockersMigrationUpdateLockers, "updateLockers", lockersMigration, false)                    \
    X(lockersMigrationLockersUpdatingToast, "lockersUpdatingToast", lockersMigration, false)      \
    X(lockersMigrationMigrationSuccessPerLocker, "migrationSuccessPerLocker", lockersMigration,   \
      false)                                                                                      \
    X(lockersMigrationUpdateLockersTooltip, "updateLockersTooltip", lockersMigration, false)      \
    X(lockersMigrationMigrationSuccess, "lockersMigrationSuccess", lockersMigration, false)       \
    X(lockersMigrationMigrationFail, "migrationFail", lockersMigration, false)                    \
    X(lockersMigrationTryAgainToast, "tryAgainToast", lockersMigration, false)                    \
    X(lockersMigrationUpdateLockersAfterFail, "updateLockersAfterFail", lockersMigration, false)  \
    X(lockersMigrationLockersOutdatedScreenV1, "lockersOutdatedScreenV1", lockersMigration, true) \
    X(lockersMigrationDownloadV1Button, "downloadV1Button", lockersMigration, false)              \
    X(lockersMigrationSuccessfulV1Download, "successfulV1Download", lockersMigration, false)      \
    X(lockersMigrationFailedV1Download, "failedV1Download", lockersMigration, false)              \
    X(lockersMigrationSuccessfulV1Delete, "successfulV1Delete", lockersMigration, false)          \
    X(lockersMigrationFailedV1Delete, "failedV1Delete", lockersMigration, false)                  \
                                                                                                  \
    X(inviteScreen, , businessInvite, true)                                                       \
    X(inviteAccept, , businessInvite, false)                                                      \
    X(inviteFailed, , businessInvite, false)                                                      \
    X(inviteAcceptSuccess, , businessInvite, false)                                               \
    X(declineInvitation, , businessInvite, false)                                                 \
    X(inviteDeclineFailed, , businessInvite, false)                                               \
                                                                                                  \
    X(loadSharedLockers, , lockerShare, false)                                                    \
    X(emailValidated, , lockerShare, false)                                                       \
    X(emailDeleted, , lockerShare, false)                                                         \
    X(shareSuccess, , lockerShare, false)                                                         \
    X(shareFail, , lockerShare, false)                                                            \
    X(usersCountPerTime, , lockerShare, false)                                                    \
    X(manageShareDone, , lockerShare, false)                                                      \
    X(manageShare, , lockerShare, false)                                                          \
    X(manageShareScreen, , lockerShare, true)                                                     \
    X(ownerRemoveAccessSuccess, , lockerShare, false)                                             \
    X(ownerRemoveAccessFail, , lockerShare, false)                                                \
    X(acceptSuccess, , lockerShare, false)                                                        \
    X(acceptFail, , lockerShare, false)                                                           \
    X(declineSuccess, , lockerShare, false)                                                       \
    X(declineFail, , lockerShare, false)                                                          \
    X(removeFromSideBarSuccess, , lockerShare, false)                                             \
    X(removeFromSideBarFail, , lockerShare, false)                                                \
    X(viewOnlyNotificationClose, , lockerShare, false)                                            \
    X(syncFailExportAndSync, , lockerShare, false)                                                \
    X(syncFailSyncWithoutSaving, , lockerShare, false)                                            \
    X(syncFailCancel, , lockerShare, false)                                                       \
    X(manageLeaveLocker, , lockerShare, true)                                                     \
    X(leaveLockerSuccess, , lockerShare, false)                                                   \
    X(leaveLockerFail, , lockerShare, false)

// Keeps the first cell of a row and drops the other three: X(openApp, , fileManagement, false)
// becomes the enumerator openApp and a comma. The empty second cell is a valid macro argument, but
// its comma has to stay, or the row has three arguments and does not compile. A // comment inside
// the table would swallow the rows after it, because the backslashes join the lines before
// comments are removed. This helper macro is undefined right after use, while CX_EVENT_ACTIONS
// stays defined for the array below.
#define CX_EVENT_ACTION_CASE(name, raw, category, screen) name,
// The enumerators are numbered from 0 in row order: loginScreen is 0, masterPassFirstScreen 1,
// masterPassSecondScreen 2. Inserting or moving a row shifts the numbers of the cases after it, so
// a number should not be stored or sent in place of the raw text. A case name used twice fails to
// compile here, but this header does not itself compare raw texts, so check a new one against the
// table. The comma left after the last case is allowed in an enum.
enum class EventAction { CX_EVENT_ACTIONS(CX_EVENT_ACTION_CASE) };
#undef CX_EVENT_ACTION_CASE

// One table row in typed form. It is an aggregate that CX_EVENT_ACTION_ROW fills by position, so
// the order of the fields has to match the order of the values in that macro. A field added here
// also needs a value there, and a fifth cell in the table if it differs by action.
struct EventActionRow {
    // The row's own case: row 0 holds loginScreen, whose value is 0. Enum and array come from the
    // same table, so position and value agree as long as no case is given an explicit number.
    EventAction value;
    // A view that owns no characters. The rows below build it from string literals, which live as
    // long as the program, so copies of a row stay valid; a view of a temporary string would
    // dangle.
    std::string_view raw;
    // The table cell has to name an enumerator of EventCategory, or the row does not compile.
    // Similar case names can differ here: resetMasterPassIntent is in manageSettings, while
    // masterPassUnlockFail is in fileManagement.
    EventCategory category;
    // Set by hand in the table and not derivable from the case name: loginScreen, feedbackScreen
    // and migrationSetUpScreen have false, while manageLeaveLocker has true.
    bool isScreen;
};

// Specializes the StringEnumTable template for EventAction. It has to be declared before any code
// that makes the compiler instantiate the template for this enum, so keep it above category() and
// isScreen(), which look rows up. Its one member is static, so no object of the struct is needed.
template <>
struct StringEnumTable<EventAction> {
// Turns one table row into one EventActionRow. #name makes a string of the case name as spelled,
// and the "" before raw keeps the second argument a valid literal for both forms of the cell: an
// empty cell leaves just "", while "tryAgain" gives two adjacent literals that the compiler joins
// into "tryAgain". So the migrationTryAgain row passes "migrationTryAgain" and "tryAgain" to
// rawOrCaseName(). Renaming a case whose raw cell is empty therefore also changes its text; to
// keep the text, write the old name in the raw cell.
#define CX_EVENT_ACTION_ROW(name, raw, category, screen)                                     \
    EventActionRow{EventAction::name, rawOrCaseName(#name, "" raw), EventCategory::category, \
                   screen},
    // The element type and the length are deduced from the initializers, so a new row needs no
    // count to be updated; the elements all have to be of one type, and an empty table would leave
    // nothing to deduce from. constexpr makes the compiler evaluate the rows, so rawOrCaseName()
    // has to be usable in a constant expression. It also makes the static member implicitly
    // inline, so several source files can include this header without duplicate definitions.
    static constexpr std::array rows{CX_EVENT_ACTIONS(CX_EVENT_ACTION_ROW)};
#undef CX_EVENT_ACTION_ROW
};

// The category an action is reported under when its caller names none.
constexpr EventCategory category(EventAction action) {
    // Gives the third cell of the action's table row: for inviteScreen the result is
    // EventCategory::businessInvite. The .category here is the field of EventActionRow, not a call
    // of this function.
    return stringEnumRow(action).category;
}

// A screen action is reported as a screen view.
constexpr bool isScreen(EventAction action) {
    // Gives the last cell of the row: true for searchScreen, false for searchAction. To change how
    // an action is classed, edit its table row and leave this function alone.
    return stringEnumRow(action).isScreen;
}

}  // namespace cofferix
