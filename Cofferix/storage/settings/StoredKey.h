#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace cofferix {

// The keys of the settings file, in their fixed order; each stands for its key string.
enum class StoredKey : std::uint8_t {
    currentUserData,
    currentUserKeychainData,
    currentUserServices,
    allowChoosingOldLocker,
    removeOriginalFilesAfterAdding,
    instalationId,
    viewSettings,
    recentLockers,
    showPathBar,
    showListAsFiles,
    dropboxToken,
    showOnboarding,
    addFirstFileToolTipShown,
    syncMetadata,
    cloudStorage,
    autolockTime,
    iconSize,
    shouldUseAutolockTime,
    disableEvents,
    shouldLaunchAppOnStart,
    avoidRemindingAboutCloud,
    shouldShowFileExtension,
    verifier,
    attemptId,
    onloadedList,
    offloadedList,
    downloadOffloadFileInstantly,
    currentUserIdentityData,
    userStartedMigrationFlow,
    showWelcomeToOrganization,
    showDeleteUserFromShareConfirmation,
    seenNotificationCenterMessages,
    seenNotificationCenterLastSeenDate,
    notificationCenterMessagesFilters,
    removedAccessLockersId,
    showOpenReadonlyConfirmation,
    cofferixAppEnvironment,
    mainWindowFrame,
    attemptState,
    trustedIdentityKeys,
};

inline constexpr int storedKeyCount = 40;

// The text under which the key's value is stored.
QString storedKeyString(StoredKey key);
// The key whose text is exactly this one (letter case included), or none.
std::optional<StoredKey> storedKeyFromString(const QString& text);

}  // namespace cofferix
