#pragma once

#include <QString>
#include <QUrl>

namespace cofferix {

// A locker found on disk: its folder and the identifier its configuration file holds.
struct LockerInfo {
    QUrl containerURL;
    QString uuid;

    bool operator==(const LockerInfo&) const = default;
};

}  // namespace cofferix
