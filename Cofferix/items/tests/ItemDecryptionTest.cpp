/*
 * Items made by the fixture's factory are decrypted again, and the results or the error cases are
 * compared. The user `me` supplies the key pair that the items are opened with, and the handler
 * looks the stored user up on each call that needs one. Broken items are copies of a good one with
 * a single field changed, so each failure has one cause.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "AccountItemsFixture.h"
#include "api/records/DecodingError.h"
#include "api/records/StorageValue.h"

namespace itemstest {
namespace {

using cofferix::CommonError;

using ItemDecryption = AccountItemsFixture;

// Swaps the two characters in which the Base64 alphabets differ and keeps any padding: "a+b/c="
// becomes "a-b_c=".
std::string urlSafe(std::string text) {
    for (auto& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text;
}

TEST_F(ItemDecryption, OpensSettingsAndValuesOfTheFactory) {
    const api::StorageValues settings{{"launched_count", "7"}, {"is_file_added", "true"}};
    const auto item = makeItem(settings);

    const auto values = m_handler->decryptStorageValues(item, me.keys.secretKey);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].key, "is_file_added");
    EXPECT_EQ(m_handler->decryptItem(item, me.keys.secretKey).text(), decryptValue(item));
    EXPECT_EQ(m_handler->decryptValue(item, me.keys.publicKey, me.keys.secretKey).text(),
              decryptValue(item));

    // An empty list must come back as an empty list, not as an error.
    EXPECT_TRUE(m_handler->decryptStorageValues(makeItem({}), me.keys.secretKey).empty());
}

TEST_F(ItemDecryption, UrlSafeValueAndPublicKeyAreRead) {
    // A long value, so that its standard text surely holds a character the URL-safe one swaps.
    const std::string long_(400, 'g');
    auto item = makeItem({{"view_mode", long_}});
    const auto standard = item.value;
    // The handler asks for the standard variant when it decodes both fields, so this pins that
    // URL-safe text is accepted there too.
    item.value = urlSafe(item.value);
    item.publicKey = urlSafe(item.publicKey);
    // Without a swapped character the value would still be standard Base64 and the test would
    // prove nothing about it.
    ASSERT_NE(item.value, standard);
    const auto values = m_handler->decryptStorageValues(item, me.keys.secretKey);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value, long_);
}

TEST_F(ItemDecryption, FailuresTable) {
    const auto item = makeItem({{"view_mode", "grid"}});
    auto shortValue = item;
    // This is valid Base64 for 39 bytes, so the expected error comes from the decryption step and
    // not from malformed text. Both sealed boxes are intact and open first.
    shortValue.value = QByteArray(39, 'x').toBase64().toStdString();
    auto notBase64 = item;
    // '%' belongs to neither Base64 alphabet. The sealed item private key is untouched, so the
    // code gets as far as decoding this field.
    notBase64.publicKey = "%%%";
    const auto other = m_toolbox->generateSigningKeyPair();

    EXPECT_EQ(failure([&] { m_handler->decryptStorageValues(shortValue, me.keys.secretKey); }),
              CommonError::Case::decryptKeyFailed);
    EXPECT_EQ(failure([&] { m_handler->decryptStorageValues(notBase64, me.keys.secretKey); }),
              CommonError::Case::convertToBinFailed);
    // A wrong key pair fails at the first sealed box, with the toolbox's own error.
    EXPECT_EQ(failure([&] { m_handler->decryptValue(item, other.publicKey, other.secretKey); }),
              CommonError::Case::failedToDecryptMessage);

    // Must follow the cases above, which need the stored user. The item is still good here: both
    // methods fail at the user lookup, before any decryption, each with its own error.
    forgetUser();
    EXPECT_EQ(failure([&] { m_handler->decryptItem(item, me.keys.secretKey); }),
              CommonError::Case::userNotFound);
    EXPECT_EQ(failure([&] { m_handler->decryptStorageValues(item, me.keys.secretKey); }),
              CommonError::Case::identityPublicKeyNotFound);
}

TEST_F(ItemDecryption, AValueThatIsNoSettingsListIsADecodingError) {
    const auto item = m_factory.createItem(api::StorageValues{}, "option", "id-1", me.keyId,
                                           me.keys.publicKey, me.keys.secretKey);
    // A value that is a JSON object, not an array of pairs.
    auto objectItem = m_factory.createItem(cofferix::FolderItemValue{}, "folder", "id-2", me.keyId,
                                           me.keys.publicKey, me.keys.secretKey);
    // The control case: an empty list encrypted with the same keys opens without error, so the
    // failure below is due to the value's shape alone.
    EXPECT_NO_THROW(m_handler->decryptStorageValues(item, me.keys.secretKey));
    EXPECT_THROW(m_handler->decryptStorageValues(objectItem, me.keys.secretKey),
                 api::DecodingError);
}

}  // namespace
}  // namespace itemstest
