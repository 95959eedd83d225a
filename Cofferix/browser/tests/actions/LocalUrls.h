#pragma once

#include <QString>
#include <QUrl>

namespace cofferix::actionstest {

// The file URL of a path written in UTF-8.
inline QUrl localUrl(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

}  // namespace cofferix::actionstest
