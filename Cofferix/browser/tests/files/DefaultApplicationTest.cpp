/*
 * Checks where opening an item leads: a folder becomes a ShowFolders call to the file manager, and
 * a file goes to the desktop's URL handler. A test desktop with its own bus records the file
 * manager calls, and a QObject registered for "file" URLs records the rest.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "browser/files/DefaultApplication.h"
#include "browser/files/FileUtilities.h"
#include "desktop/FileManager.h"
#include "desktop/testing/FileManagerDesktop.h"

namespace cofferix {
namespace {

// The desktop's "file" handler in the test: what would go to the default application.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so the string must match the slot below.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration is global to the process and must not outlive this object.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(DefaultApplicationTest, FolderGoesToTheFileManagerAndAFileToItsApplication) {
    desktoptest::FileManagerDesktop desktop;
    ASSERT_TRUE(desktop.isReady());
    ASSERT_TRUE(desktop.startFileManager());
    desktop::FileManager fileManager(desktop.bus());
    QTemporaryDir scratch;
    const std::filesystem::path root = scratch.path().toStdString();
    std::filesystem::create_directory(root / "folder");
    std::ofstream(root / "paper.pdf") << "%PDF-1.4\n";

    openWithDefaultApplication(fileUrl(root / "folder"), fileManager);
    EXPECT_EQ(desktop.nextFileManagerCall(),
              ("ShowFolders " + desktop::FileManager::fileURI(scratch.path() + "/folder")).toUtf8());

    // Registered only after the folder was opened, so the list can hold nothing but the PDF.
    OpenedFiles files;
    openWithDefaultApplication(fileUrl(root / "paper.pdf"), fileManager);
    EXPECT_EQ(files.opened, QList<QUrl>({fileUrl(root / "paper.pdf")}));
    EXPECT_FALSE(desktop.hasUnreadFileManagerCall());
    EXPECT_TRUE(desktop.xdgOpenRuns().isEmpty());
}

}  // namespace
}  // namespace cofferix

#include "DefaultApplicationTest.moc"
