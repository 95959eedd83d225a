/*
 * Proves the two-device fixture itself, without the share service: A makes a locker, the fixture's
 * own shareLocker() grants it to B, and B accepts, mounts and reads the file. Going back to A then
 * has to restore A's key and core session and leave B's closed.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "cxinterface/CXCxcoreInterface.h"
#include "identity/keychain/KeychainService.h"
#include "sharetest/TwoDevices.h"

namespace sharetest {
namespace {

using namespace cofferix;

// A failed listing counts as the locker being absent.
bool coreListsLocker(const std::string& uuid) {
    const auto lockers = CXCxcoreInterface::get()->lockerList();
    return !lockers.error &&
           std::any_of(lockers.lockers.begin(), lockers.lockers.end(),
                       [&](const auto& locker) { return locker.properties.itemId == uuid; });
}

using TwoDevicesFixture = TwoDevices;

TEST_F(TwoDevicesFixture, ALockerSharedWithBOpensOnBsDeviceAndAStaysItself) {
    // The length is given because the text contains a zero byte, where a plain C string would end.
    // 32 is the 31 written bytes and the closing zero.
    const QByteArray photo("\x89PNG\r\n\x1a\n not quite a picture \x00\xff", 32);
    use(*a);
    const std::string uuid = a->createCloudLocker(QStringLiteral("Photos"), {{"beach.bin", photo}});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(std::holds_alternative<QByteArray>(shareLocker(uuid, *a, *b, "Photos")));

    use(*b);
    const auto accepted = componenttest::await(b->acceptShare(uuid));
    ASSERT_TRUE(accepted.completed)
        << (accepted.commonError() ? accepted.commonError()->what() : "");
    const std::optional<QString> mounted = b->openSharedLocker(uuid);
    ASSERT_TRUE(mounted);
    QFile file(*mounted + QStringLiteral("/beach.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), photo);

    use(*a);
    // Both devices use one keychain, so a switch has to replace the key. Comparing with both
    // secret keys shows that A's came back and B's did not stay.
    const std::optional<CXSecretBytes> held = keychain->secretKey();
    ASSERT_TRUE(held);
    EXPECT_TRUE(std::ranges::equal(held->bytes(), a->person().keys.secretKey.bytes()));
    EXPECT_FALSE(std::ranges::equal(held->bytes(), b->person().keys.secretKey.bytes()));
    ASSERT_TRUE(a->core());
    EXPECT_TRUE(coreListsLocker(uuid));
    EXPECT_FALSE(b->core());
}

}  // namespace
}  // namespace sharetest
