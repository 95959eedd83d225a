#pragma once

#include <QList>
#include <QUrl>

namespace cofferix {

// What one run of the progress window does: files go into a locker, or decrypted copies out of
// one.
enum class LoaderActionType { encrypt = 0, decrypt = 1 };

// One run of the progress window.
struct LoaderDTO {
    QList<QUrl> filesToLoad;
    QUrl destination;
    LoaderActionType action = LoaderActionType::encrypt;
};

}  // namespace cofferix
