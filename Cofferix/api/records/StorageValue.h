/*
 * Pairs the known setting keys with their JSON text and holds one setting as plain strings. The
 * record keeps its key as text and not as the enum, so a setting whose key is absent from the
 * table can still be read and written back unchanged.
 */
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records/EnumText.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The raw keys of the user's server-side settings and key-value entries.
enum class StorageValueKey {
    cloudKeys,
    cloudKeysV2,
    isFileAdded,
    launchedCount,
    applicationId,
    feedbackClosedCount,
    nextFeedbackTimestamp,
    lastFeedbackTimestamp,
    indexKeys,
    dropboxAuthToken,
    googleDriveRefreshToken,
    isOnboardingPassed,
    isWelcomeScreenPassed,
    viewedOnboardingTips,
    shareStats,
    viewMode,
    isGrid,
    cofferixCloudUserKeys,
    cloudUri,
    // Not the same setting as googleDriveRefreshToken: the texts are
    // googledrive_auth_refresh_token and google_drive_refresh_token, so the two must stay
    // separate.
    googledriveAuthRefreshToken,
};

template <>
struct EnumText<StorageValueKey> {
    using K = StorageValueKey;
    // A new enumerator needs its own row here. The compiler does not notice a missing one, since
    // the array takes its length from the rows.
    static constexpr std::pair<K, std::string_view> cases[] = {
        {K::cloudKeys, "cloud_keys"},
        {K::cloudKeysV2, "cloud_keys_v2"},
        {K::isFileAdded, "is_file_added"},
        {K::launchedCount, "launched_count"},
        {K::applicationId, "application_id"},
        {K::feedbackClosedCount, "feedback_closed_count"},
        {K::nextFeedbackTimestamp, "next_feedback_timestamp"},
        {K::lastFeedbackTimestamp, "last_feedback_timestamp"},
        {K::indexKeys, "index_keys"},
        {K::dropboxAuthToken, "dropbox_auth_token"},
        {K::googleDriveRefreshToken, "google_drive_refresh_token"},
        {K::isOnboardingPassed, "is_onboarding_passed"},
        {K::isWelcomeScreenPassed, "is_welcome_screen_passed"},
        {K::viewedOnboardingTips, "viewed_onboarding_tips"},
        {K::shareStats, "share_stats"},
        {K::viewMode, "view_mode"},
        {K::isGrid, "is_grid"},
        {K::cofferixCloudUserKeys, "cofferix_cloud_user_keys"},
        {K::cloudUri, "cloud_uri"},
        {K::googledriveAuthRefreshToken, "googledrive_auth_refresh_token"},
    };
};

// One server-side setting: a raw key and its text value.
struct StorageValue {
    std::string key;
    // Required as JSON text whatever the setting means, so a count must arrive as "12"; the number
    // 12 is refused.
    std::string value;

    static StorageValue read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

using StorageValues = std::vector<StorageValue>;

}  // namespace api
