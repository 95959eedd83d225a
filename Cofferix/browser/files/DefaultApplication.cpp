/*
 * Sends directories to the file manager and everything else to the desktop's URL handler, deciding
 * by the local path.
 */
#include "browser/files/DefaultApplication.h"

#include <QDesktopServices>
#include <QFile>

#include <sys/stat.h>

#include "browser/files/FileUtilities.h"
#include "desktop/FileManager.h"

namespace cofferix {

void openWithDefaultApplication(const QUrl& url, desktop::FileManager& fileManager) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder; when stat fails, the
    // URL still goes to openUrl.
    if (::stat(localPath(url).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        fileManager.showFolder(url.toLocalFile());
        return;
    }
    QDesktopServices::openUrl(url);
}

}  // namespace cofferix
