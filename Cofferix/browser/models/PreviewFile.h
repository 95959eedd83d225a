#pragma once

#include <QUrl>

namespace cofferix {

// A file or folder of the loader window's pile; `isDirectory` is read from the disk by whoever
// builds the list.
struct PreviewFile {
    QUrl url;
    bool isDirectory = false;
};

}  // namespace cofferix
