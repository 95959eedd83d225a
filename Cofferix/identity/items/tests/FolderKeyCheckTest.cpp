#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "common/CommonError.h"
#include "identity/items/FolderKeyCheck.h"
#include "itemstest/ItemsHarness.h"

namespace itemstest {
namespace {

using cofferix::CommonError;
using cofferix::FolderKeyKind;
using cofferix::FolderKind;

// The folder keys of `me`, as a folder item made by the factory carries them, through the one
// checked opening that every reader of a folder key uses.
class FolderKeyCheck : public ItemsHarness {
public:
    cofferix::OpenedFolderKey open(const api::LockerItem& folder, FolderKeyKind kind,
                                   FolderKind where = FolderKind::folder) {
        const bool secret = kind == FolderKeyKind::secret;
        return cofferix::openCheckedFolderKey(
            *m_toolbox,
            {secret ? *folder.itemKey.encryptedSecretPrivateKey
                    : folder.itemKey.encryptedItemPrivateKey,
             secret ? *folder.itemKey.secretSignature : folder.itemKey.itemSignature,
             secret ? *folder.secretPublicKey : folder.publicKey},
            me.keys.secretKey, me.keys.publicKey, where, kind, m_log.logger());
    }
};

TEST_F(FolderKeyCheck, TheFoldersOwnKeysOpen) {
    const auto folder = makeItem({}, "folder");
    const auto item = open(folder, FolderKeyKind::item);
    EXPECT_EQ(m_toolbox->encodeBase64(item.publicKey), folder.publicKey);
    EXPECT_TRUE(std::ranges::equal(item.privateKey.bytes(), openItemPrivateKey(folder).bytes()));
    const auto secret = open(folder, FolderKeyKind::secret);
    EXPECT_EQ(m_toolbox->encodeBase64(secret.publicKey), folder.secretPublicKey);
    EXPECT_TRUE(
        std::ranges::equal(secret.privateKey.bytes(), openSecretPrivateKey(folder).bytes()));
}

TEST_F(FolderKeyCheck, AKeyThatIsNotTheFoldersOwnIsRefused) {
    const auto folder = makeItem({}, "folder");
    const auto other = makeItem({}, "folder");
    const auto stranger = newPerson();
    const auto flipLast = [this](std::string& text) {
        auto bytes = m_toolbox->decodeBase64(text, CXBase64Variant::standard).value();
        bytes.back() ^= 1;
        text = m_toolbox->encodeBase64(bytes);
    };
    struct Case {
        const char* name;
        FolderKeyKind kind;
        FolderKind where;
        std::function<void(api::LockerItem&)> damage;
        CommonError::Case expected;
        const char* logged;  // null: refused before any check, nothing logged
    };
    const Case cases[] = {
        {"another folder's public key", FolderKeyKind::item, FolderKind::folder,
         [&](auto& f) { f.publicKey = other.publicKey; }, CommonError::Case::failedToDecryptMessage,
         "Folder key pair check failed: the opened private key does not match the folder's "
         "public key"},
        {"another folder's secret public key", FolderKeyKind::secret, FolderKind::folder,
         [&](auto& f) { f.secretPublicKey = other.secretPublicKey; },
         CommonError::Case::failedToDecryptMessage,
         "the opened secret private key does not match the folder's secret public key"},
        {"the secret pair's sealed key for the item pair", FolderKeyKind::item, FolderKind::folder,
         [](auto& f) { f.itemKey.encryptedItemPrivateKey = *f.itemKey.encryptedSecretPrivateKey; },
         CommonError::Case::failedToDecryptMessage, "does not match the folder's public key"},
        {"another folder's item signature", FolderKeyKind::item, FolderKind::folder,
         [&](auto& f) { f.itemKey.itemSignature = other.itemKey.itemSignature; },
         CommonError::Case::failedToDecryptMessage,
         "Folder key pair check failed: the item signature does not verify"},
        {"one bit of the secret signature", FolderKeyKind::secret, FolderKind::folder,
         [&](auto& f) { flipLast(*f.itemKey.secretSignature); },
         CommonError::Case::failedToDecryptMessage, "the secret signature does not verify"},
        {"no signature", FolderKeyKind::item, FolderKind::folder,
         [](auto& f) { f.itemKey.itemSignature.clear(); },
         CommonError::Case::failedToDecryptMessage, "the item signature does not verify"},
        {"a root folder's swapped public key", FolderKeyKind::item, FolderKind::rootFolder,
         [&](auto& f) { f.publicKey = other.publicKey; }, CommonError::Case::failedToDecryptMessage,
         "Root folder key pair check failed: the opened private key does not match the root "
         "folder's public key"},
        {"sealed to another identity", FolderKeyKind::item, FolderKind::folder,
         [&](auto& f) {
             f.itemKey.encryptedItemPrivateKey =
                 m_toolbox->encodeBase64(m_toolbox->sealToSigningKey(
                     stranger.keys.publicKey, openItemPrivateKey(f).bytes()));
         },
         CommonError::Case::failedToDecryptMessage, nullptr},
        {"a sealed key that is not Base64", FolderKeyKind::item, FolderKind::folder,
         [](auto& f) { f.itemKey.encryptedItemPrivateKey = "%%"; },
         CommonError::Case::convertToBinFailed, nullptr},
        {"a public key that is not Base64", FolderKeyKind::item, FolderKind::folder,
         [](auto& f) { f.publicKey = "%%"; }, CommonError::Case::convertToBinFailed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto damaged = folder;
        c.damage(damaged);
        const auto logged = [&] { return m_log.count(c.logged ? c.logged : "check failed"); };
        const std::size_t before = logged();
        try {
            open(damaged, c.kind, c.where);
            ADD_FAILURE() << "a key was given out";
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), c.expected);
        }
        EXPECT_EQ(logged(), before + (c.logged ? 1 : 0));
    }
}

}  // namespace
}  // namespace itemstest
