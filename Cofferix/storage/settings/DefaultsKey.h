#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <cstdint>
#include <optional>

#include "storage/settings/StoredKey.h"

namespace cofferix {

// A map from a user's decimal id to that user's bytes.
using PerUserMap = QMap<QString, QByteArray>;

// A key together with the value type it is read and written as. The value types are the twelve
// of the store's typed accessors: bool, std::optional<bool>, std::int64_t,
// std::optional<double>, std::optional<std::int64_t>, std::optional<QDateTime>,
// std::optional<QByteArray>, std::optional<QString>, QStringList, QVariantMap,
// std::optional<QUrl> and PerUserMap.
template <class Value>
struct DefaultsKey {
    using ValueType = Value;
    StoredKey key;
};

// One constant per key, with the type its value is kept as.
namespace defaultsKeys {
inline constexpr DefaultsKey<std::optional<QByteArray>> currentUserData{StoredKey::currentUserData};
inline constexpr DefaultsKey<std::optional<QByteArray>> currentUserKeychainData{
    StoredKey::currentUserKeychainData};
inline constexpr DefaultsKey<std::optional<QByteArray>> currentUserServices{
    StoredKey::currentUserServices};
inline constexpr DefaultsKey<bool> allowChoosingOldLocker{StoredKey::allowChoosingOldLocker};
inline constexpr DefaultsKey<std::optional<bool>> removeOriginalFilesAfterAdding{
    StoredKey::removeOriginalFilesAfterAdding};
inline constexpr DefaultsKey<std::optional<QString>> instalationId{StoredKey::instalationId};
inline constexpr DefaultsKey<std::optional<QByteArray>> viewSettings{StoredKey::viewSettings};
inline constexpr DefaultsKey<PerUserMap> recentLockers{StoredKey::recentLockers};
inline constexpr DefaultsKey<bool> showPathBar{StoredKey::showPathBar};
inline constexpr DefaultsKey<bool> showListAsFiles{StoredKey::showListAsFiles};
inline constexpr DefaultsKey<PerUserMap> dropboxToken{StoredKey::dropboxToken};
inline constexpr DefaultsKey<bool> showOnboarding{StoredKey::showOnboarding};
inline constexpr DefaultsKey<bool> addFirstFileToolTipShown{StoredKey::addFirstFileToolTipShown};
inline constexpr DefaultsKey<PerUserMap> syncMetadata{StoredKey::syncMetadata};
inline constexpr DefaultsKey<PerUserMap> cloudStorage{StoredKey::cloudStorage};
inline constexpr DefaultsKey<std::optional<double>> autolockTime{StoredKey::autolockTime};
inline constexpr DefaultsKey<std::optional<double>> iconSize{StoredKey::iconSize};
inline constexpr DefaultsKey<std::optional<bool>> shouldUseAutolockTime{
    StoredKey::shouldUseAutolockTime};
inline constexpr DefaultsKey<bool> disableEvents{StoredKey::disableEvents};
inline constexpr DefaultsKey<std::optional<bool>> shouldLaunchAppOnStart{
    StoredKey::shouldLaunchAppOnStart};
inline constexpr DefaultsKey<bool> avoidRemindingAboutCloud{StoredKey::avoidRemindingAboutCloud};
inline constexpr DefaultsKey<std::optional<bool>> shouldShowFileExtension{
    StoredKey::shouldShowFileExtension};
inline constexpr DefaultsKey<std::optional<QByteArray>> verifier{StoredKey::verifier};
inline constexpr DefaultsKey<std::optional<QByteArray>> attemptId{StoredKey::attemptId};
// The sign-in attempt's callback value, sealed like the verifier.
inline constexpr DefaultsKey<std::optional<QByteArray>> attemptState{StoredKey::attemptState};
// Per user, the identity keys of the people shared with, pinned on first use (sealed per user).
inline constexpr DefaultsKey<PerUserMap> trustedIdentityKeys{StoredKey::trustedIdentityKeys};
inline constexpr DefaultsKey<PerUserMap> onloadedList{StoredKey::onloadedList};
inline constexpr DefaultsKey<PerUserMap> offloadedList{StoredKey::offloadedList};
inline constexpr DefaultsKey<std::optional<bool>> downloadOffloadFileInstantly{
    StoredKey::downloadOffloadFileInstantly};
inline constexpr DefaultsKey<std::optional<QByteArray>> currentUserIdentityData{
    StoredKey::currentUserIdentityData};
inline constexpr DefaultsKey<std::optional<bool>> userStartedMigrationFlow{
    StoredKey::userStartedMigrationFlow};
inline constexpr DefaultsKey<std::optional<bool>> showWelcomeToOrganization{
    StoredKey::showWelcomeToOrganization};
inline constexpr DefaultsKey<std::optional<bool>> showDeleteUserFromShareConfirmation{
    StoredKey::showDeleteUserFromShareConfirmation};
inline constexpr DefaultsKey<std::optional<QByteArray>> seenNotificationCenterMessages{
    StoredKey::seenNotificationCenterMessages};
inline constexpr DefaultsKey<std::optional<QDateTime>> seenNotificationCenterLastSeenDate{
    StoredKey::seenNotificationCenterLastSeenDate};
inline constexpr DefaultsKey<std::optional<QByteArray>> notificationCenterMessagesFilters{
    StoredKey::notificationCenterMessagesFilters};
inline constexpr DefaultsKey<QStringList> removedAccessLockersId{StoredKey::removedAccessLockersId};
inline constexpr DefaultsKey<std::optional<bool>> showOpenReadonlyConfirmation{
    StoredKey::showOpenReadonlyConfirmation};
// The service environment a tester chose with the QA switch: "production" or "staging".
inline constexpr DefaultsKey<std::optional<QString>> cofferixAppEnvironment{
    StoredKey::cofferixAppEnvironment};
// The saved frame of the windows named "MainWindow" (the separate master-password reset's).
inline constexpr DefaultsKey<std::optional<QByteArray>> mainWindowFrame{StoredKey::mainWindowFrame};
}  // namespace defaultsKeys

}  // namespace cofferix
