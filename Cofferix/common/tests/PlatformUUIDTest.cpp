#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <cerrno>

#include "common/device/PlatformUUID.h"

namespace cofferix {
namespace {

// The machine's own id, which must never be handed out; empty when the machine has none.
QString machineId() {
    QFile file("/etc/machine-id");
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).trimmed().toLower();
}

TEST(PlatformUUID, IsTheMachinesIdForThisApplicationInUpperCaseGroups) {
    if (machineId().isEmpty()) {
        GTEST_SKIP() << "this machine has no machine id";
    }
    const std::optional<QString> id = readPlatformUUID();
    ASSERT_TRUE(id);
    const QRegularExpression format(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(format.match(*id).hasMatch()) << id->toStdString();
    EXPECT_EQ(readPlatformUUID(), id);
    const QString bare = QString(*id).remove('-').toLower();
    EXPECT_NE(bare, machineId());
}

TEST(PlatformUUID, FormatsTheDerivedBytesOfTheFixedApplicationId) {
    Id128 askedFor{};
    const auto source = [&](const Id128& applicationId, Id128& id) {
        askedFor = applicationId;
        for (size_t i = 0; i < id.size(); ++i) {
            id[i] = uint8_t(0xa0 + i);
        }
        return 0;
    };
    EXPECT_EQ(readPlatformUUID(source), "A0A1A2A3-A4A5-A6A7-A8A9-AAABACADAEAF");
    Id128 again{};
    readPlatformUUID([&](const Id128& applicationId, Id128&) {
        again = applicationId;
        return 0;
    });
    EXPECT_EQ(again, askedFor);
    EXPECT_NE(askedFor, Id128{});
}

TEST(PlatformUUID, IsNoneWhenThePlatformCannotDeriveIt) {
    for (const int error : {-ENOENT, -ENOMEDIUM, -EUCLEAN}) {
        EXPECT_EQ(readPlatformUUID([error](const Id128&, Id128&) { return error; }), std::nullopt);
    }
}

}  // namespace
}  // namespace cofferix
