#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <map>

#include "identity/screens/SecretText.h"
#include "lockers/screens/LockerImages.h"

namespace {

// Linked as the program links its resources: every library of the application, each holding its
// own resource files, which its screens register as they do in the program.
TEST(ProgramResources, EveryPictureOfTheLockersScreensResolves) {
    cofferix::loadLockerScreenImages();
    cofferix::loadCreationPanelImages();
    for (const QString& path : cofferix::lockerimages::all()) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QIcon(path).pixmap(48, 48).isNull());
    }
    // Their neighbours in the program stay whole too: this loader ends the process when the
    // identity screens' table is missing.
    cofferix::loadIdentityScreenResources();
    EXPECT_TRUE(
        QFile::exists(QStringLiteral(":/cofferix/identityscreens/strings/IdentityScreens.json")));
}

// A resource file's registration is named after the file's base name: of two files with one
// name only one reaches the program, and the other's pictures are missing.
TEST(ProgramResources, EveryResourceFileOfTheApplicationHasABaseNameOfItsOwn) {
    std::map<QString, QStringList> byName;
    QDirIterator files(QStringLiteral(COFFERIX_SOURCE_DIR), {QStringLiteral("*.qrc")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        byName[QFileInfo(path).completeBaseName()].append(path);
    }
    EXPECT_GT(byName.size(), 1u);
    for (const auto& [name, paths] : byName) {
        EXPECT_EQ(paths.size(), 1)
            << name.toStdString() << ": " << paths.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
