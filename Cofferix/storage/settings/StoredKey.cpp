/*
 * Maps each StoredKey to its text in the settings file and back, through one table indexed by the
 * enumerator's value.
 */
#include "storage/settings/StoredKey.h"

#include <array>

namespace cofferix {
namespace {

// The order must be that of StoredKey: autolockTime has the value 15 and so finds
// "autolockTimeInterval" at index 15. Surplus strings do not compile, but missing ones leave null
// pointers at the end without an error. Changing a string cuts off the values already stored under
// the old one.
constexpr std::array<const char*, storedKeyCount> keyStrings = {
    "current_user_data",
    "current_user_keychain_data",
    "current_user_services",
    "allowChoosingOldLocker",
    "removeOriginalFilesAfterAdding",
    "instalation_id",
    "viewSettings",
    "recentLockers",
    "showPathBar",
    "showListAsFiles",
    "dropboxToken",
    "showOnboarding2020",
    "addFirstFileToolTipShown",
    "syncMetadataV2",
    "cloudStorage",
    "autolockTimeInterval",
    "iconSize",
    "shouldUseAutolockTimeInterval",
    "disableEvents",
    "shouldLaunchAppOnMacStart",
    "avoidRemindingAboutCloud",
    "shouldShowFileExtension",
    "verifier",
    "attemptId",
    "onloadedFilesList",
    "offloadedFilesList",
    "downloadOffloadFileInstantly",
    "currentUserIdentityData",
    "currentUserStartedMigrationFlow",
    "showWelcomeToOrganization",
    "showDeleteUserFromShareConfirmation",
    "seenNotificationCenterMessages",
    "seenNotificationCenterLastSeenDate",
    "notificationCenterMessagesFilters",
    "removedAccessLockersId",
    "showOpenReadonlyConfirmation",
    "cofferixAppEnvironment",
    "MainWindow",
    "attemptState",
    "trustedIdentityKeys",
};

}  // namespace

QString storedKeyString(StoredKey key) {
    return QString::fromLatin1(keyStrings[static_cast<std::size_t>(key)]);
}

// The index of the matching string is the enumerator's value, so this cast is right only while
// table and enum share their order.
std::optional<StoredKey> storedKeyFromString(const QString& text) {
    for (std::size_t index = 0; index < keyStrings.size(); ++index) {
        if (text == QLatin1String(keyStrings[index])) {
            return static_cast<StoredKey>(index);
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
