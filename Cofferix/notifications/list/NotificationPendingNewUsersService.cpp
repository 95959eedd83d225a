/*
 * Asks the share API for the shares made to the current user and maps them to list messages.
 * Deleted shares are left out, those that cannot be converted are logged and skipped, and the rest
 * are sorted by date.
 */
#include "notifications/list/NotificationPendingNewUsersService.h"

#include <QString>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "api/components/ShareApiComponent.h"
#include "api/records/JsonWriter.h"
#include "common/CommonError.h"
#include "sharing/records/ShareManagementRecords.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

// Throws failedToDecode when the id, date or sharer is absent or the date does not read; the
// caller turns that into a skipped share.
NotificationCenterMessage pendingShareMessage(const api::GetSharesResponseBody& share) {
    if (!share.itemId || !share.createdAt || !share.sharerEmail) {
        throw CommonError::failedToDecode();
    }
    const std::optional<QDateTime> date = readServiceTimestamp(*share.createdAt);
    if (!date) {
        throw CommonError::failedToDecode();
    }
    // The id is put in lower case so that ids differing only in case become the same text.
    return {.lockerName = std::nullopt,
            .itemUUID = QString::fromStdString(*share.itemId).toLower().toStdString(),
            .sharerEmail = *share.sharerEmail,
            .updatedAt = notificationDisplayText(*date),
            .updatedAtDate = *date,
            .shareStatus = NotificationCenterMessageType::waitingForShareSourceToLogin};
}

}  // namespace

NotificationPendingNewUsersService::NotificationPendingNewUsersService(
    std::shared_ptr<ShareApiComponentProtocol> shareApi,
    std::shared_ptr<PersistentStorage> persistanceStorage, vexo::Logger& logger)
    : m_shareApi(std::move(shareApi)),
      m_persistanceStorage(std::move(persistanceStorage)),
      m_logger(logger) {}

rx::Observable<std::vector<NotificationCenterMessage>>
NotificationPendingNewUsersService::newUserPendingSharesInvites() {
    api::GetSharesRequestBody body;
    // Without a current user the receiver stays unset, and the request is still made.
    if (const std::optional<User> user = currentUser(*m_persistanceStorage)) {
        body.receiverUserId = user->id;
    }
    body.withKeys = false;
    // The closure takes a pointer to the logger and not the service, so the service may be gone
    // when the response arrives. The logger must outlive the request.
    vexo::Logger* logger = &m_logger;
    return m_shareApi->getShares(api::writeValue(body))
        .map([logger](const std::vector<api::GetSharesResponseBody>& shares) {
            std::vector<NotificationCenterMessage> messages;
            for (const api::GetSharesResponseBody& share : shares) {
                if (share.deletedAt) {
                    continue;
                }
                // The try block is inside the loop so that one unreadable share costs only its own
                // message. Only CommonError is handled; other exceptions leave the loop.
                try {
                    messages.push_back(pendingShareMessage(share));
                } catch (const CommonError& error) {
                    logger->error("Unable to decode notification message from pending shares " +
                                      error.errorDescription().toStdString(),
                                  vexo::LogCall{.function = "newUserPendingSharesInvites()"});
                }
            }
            // Newest first; the stable sort keeps shares with equal dates in the order of the
            // response.
            std::stable_sort(messages.begin(), messages.end(), [](const auto& a, const auto& b) {
                return a.updatedAtDate > b.updatedAtDate;
            });
            return messages;
        });
}

}  // namespace cofferix
