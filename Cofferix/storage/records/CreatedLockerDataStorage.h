#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

namespace cofferix {

// The locker made during a Dropbox transfer, kept in memory only.
struct CreatedLockerDataStorage {
    QString lockerId;
    QUrl lockerPathUrl;  // a file URL
    std::int64_t currentUserId = 0;
    QString tempLockerAndUserId;

    bool operator==(const CreatedLockerDataStorage&) const = default;
};

}  // namespace cofferix
