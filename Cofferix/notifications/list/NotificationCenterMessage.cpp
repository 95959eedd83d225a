/*
 * Joins and orders the notification lists, and converts between the service's UTC time stamps and
 * the local text shown to the user.
 */
#include "notifications/list/NotificationCenterMessage.h"

#include <QLocale>
#include <algorithm>

namespace cofferix {

std::vector<NotificationCenterMessage> Notifications::allMessages() const {
    std::vector<NotificationCenterMessage> all;
    all.reserve(shareInvites.size() + pendingShares.size() + removedSharedLockerMessages.size());
    for (const auto* list : {&shareInvites, &pendingShares, &removedSharedLockerMessages}) {
        all.insert(all.end(), list->begin(), list->end());
    }
    // A stable sort is needed for equal dates to keep the joined order: invites, then pending
    // shares, then removed lockers.
    std::stable_sort(all.begin(), all.end(),
                     [](const NotificationCenterMessage& a, const NotificationCenterMessage& b) {
                         return a.updatedAtDate > b.updatedAtDate;
                     });
    return all;
}

std::optional<QDateTime> readServiceTimestamp(std::string_view text) {
    const QString whole = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // 10 characters of date, a blank and 8 of time make 19. The size is tested first, so index 10
    // exists when it is read.
    if (whole.size() != 19 || whole[10] != QLatin1Char(' ')) {
        return std::nullopt;
    }
    const QString datePart = whole.left(10);
    const QString timePart = whole.mid(11);
    const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
    // Written back the same: Qt's parser alone takes signs and blanks in places.
    if (!date.isValid() || !time.isValid() ||
        date.toString(QStringLiteral("yyyy-MM-dd")) != datePart ||
        time.toString(QStringLiteral("HH:mm:ss")) != timePart) {
        return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

std::string notificationDisplayText(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    const QLocale locale = QLocale::system();
    // Taken from the local hour, not the UTC one: hour 0 gives the AM text, 12 the PM text, and
    // 13:05 stays "13:05" followed by PM.
    const QString marker = local.time().hour() < 12 ? locale.amText() : locale.pmText();
    return (local.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QLatin1Char(' ') + marker)
        .toStdString();
}

}  // namespace cofferix
