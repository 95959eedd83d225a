/*
 * Raises the launch count by one and sets the file-added flag, both kept as text in the settings
 * storage. The count is read, checked by parseCount() and written back; a missing or unreadable
 * one is replaced by the start value given at construction.
 */
#include "storage/accountsettings/AppSettingsNetworkingService.h"

#include <QString>
#include <charconv>
#include <limits>
#include <utility>

#include "VexoLogger/Logger.h"
#include "storage/settings/TextReading.h"

namespace cofferix {

AppSettingsNetworkingService::AppSettingsNetworkingService(
    std::shared_ptr<SettingsStorageServiceProtocol> storage, std::string appLaunchCount,
    vexo::Logger& logger)
    : m_storage(std::move(storage)),
      m_appLaunchCount(std::move(appLaunchCount)),
      m_logger(logger) {}

// The sign is taken off first because an unsigned from_chars() accepts none. "+7" gives 7 and "-0"
// gives 0; "", "-", "--1" and "1 " give nothing.
std::optional<std::int64_t> AppSettingsNetworkingService::parseCount(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // Digits only from here; read the magnitude unsigned so that the smallest value fits.
    std::uint64_t magnitude = 0;
    // Digits beyond the unsigned 64-bit range are reported as an error here and give no count.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further: "-9223372036854775808" has the magnitude largest + 1.
    // It is returned as min() directly, since that magnitude has no positive signed form to
    // negate.
    if (negative) {
        if (magnitude > largest + 1) {
            return std::nullopt;
        }
        return magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > largest) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

void AppSettingsNetworkingService::incrementLaunchCount() {
    const auto stored = m_storage->value(api::StorageValueKey::launchedCount);
    const auto count = stored ? parseCount(*stored) : std::nullopt;
    // The start value is written as it is, without adding one.
    if (!count) {
        m_storage->setValue(m_appLaunchCount, api::StorageValueKey::launchedCount);
        return;
    }
    if (*count == std::numeric_limits<std::int64_t>::max()) {
        // Nothing larger can be written; the count stays as it is.
        m_logger.warning("Launch count is at its largest value, left unchanged");
        return;
    }
    // "41" becomes "42"; a sign is normalised on the way, so "+7" becomes "8".
    m_storage->setValue(std::to_string(*count + 1), api::StorageValueKey::launchedCount);
}

void AppSettingsNetworkingService::markFileAdded() {
    const auto stored = m_storage->value(api::StorageValueKey::isFileAdded);
    // Skips the write when already true, because setValue() tells the observers even if the value
    // is unchanged.
    if (stored && textMeansTrue(QString::fromStdString(*stored))) {
        return;
    }
    m_storage->setValue("true", api::StorageValueKey::isFileAdded);
}

}  // namespace cofferix
