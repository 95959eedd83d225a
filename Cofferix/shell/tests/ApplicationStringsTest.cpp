/*
 * Checks the application's string table against the kit's, then the rule for file names. Both
 * tables are read from Qt resources compiled into the test. A key found in both fails, and so does
 * one whose lookup through the kit gives another text than the application's table.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "shell/KitBridges.h"
#include "uikit/strings/Localization.h"

namespace {

QJsonObject table(const QString& resource) {
    QFile file(resource);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << resource.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(ApplicationStrings, NoKeyIsInBothTables) {
    const QJsonObject kit = table(QStringLiteral(":/uikit/strings/Localizable.json"));
    const QJsonObject application = table(QStringLiteral(":/cofferix/strings/Localizable.json"));
    // With an empty table the loop would check nothing and still pass, so a resource that did not
    // load stops the test here.
    ASSERT_FALSE(application.isEmpty());
    for (const QString& key : application.keys()) {
        EXPECT_FALSE(kit.contains(key)) << key.toStdString();
        EXPECT_EQ(uikit::localizedString(key), application.value(key).toString());
    }
}

TEST(FileNameRules, NineCharactersAreForbidden) {
    for (const QChar character : QStringLiteral("<>:\"/\\|?*")) {
        EXPECT_TRUE(cofferix::hasForbiddenFileNameCharacters(QStringLiteral("a") + character));
    }
    EXPECT_FALSE(cofferix::hasForbiddenFileNameCharacters(QString()));
    EXPECT_FALSE(cofferix::hasForbiddenFileNameCharacters(QStringLiteral("Photos 2020.album")));
}

}  // namespace
