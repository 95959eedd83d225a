#pragma once

#include <QUrl>

namespace desktop {
class FileManager;
}

namespace cofferix {

// Opens the item as the desktop would: a folder in the file manager (the desktop's default
// application for folders is not always one), anything else with its default application
// (QDesktopServices). No result, no error. GUI thread.
void openWithDefaultApplication(const QUrl& url, desktop::FileManager& fileManager);

}  // namespace cofferix
