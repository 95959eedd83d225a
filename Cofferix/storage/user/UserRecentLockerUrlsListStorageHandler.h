#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>

#include "cxinterface/CXSecretBytes.h"
#include "storage/user/UserEntryCipher.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

// The signed-in user's recently opened lockers, as folder URLs.
class UserRecentLockerUrlsListProviding {
public:
    virtual ~UserRecentLockerUrlsListProviding() = default;

    // The list stored for the signed-in user with the identity secret key (64 bytes), keeping
    // only the URLs whose file or folder exists, in stored order. Never fails: problems give an
    // empty list.
    virtual QList<QUrl> decrypt(const CXSecretBytes& key) const = 0;
    // Stores the list for the signed-in user; the completion runs exactly once, on the calling
    // thread, when the list was written or given up.
    virtual void encrypt(const CXSecretBytes& key, const QList<QUrl>& urls,
                         const std::function<void()>& completion) const = 0;
};

// Keeps the list in the user's entry of "recentLockers": the JSON array of the URLs' absolute
// texts. Holds no state of its own: every call reads the current user and the settings afresh.
// Safe from any thread.
class UserRecentLockerUrlsListStorageHandler final : public UserRecentLockerUrlsListProviding {
public:
    UserRecentLockerUrlsListStorageHandler(std::shared_ptr<PersistentStorage> storage,
                                           vexo::Logger& logger);

    // Logs "Failed to decrypt user recents: " when the key does not convert or the entry is not
    // a list of URL texts.
    QList<QUrl> decrypt(const CXSecretBytes& key) const override;
    // Logs "Failed to save user recents: " when the key does not convert or a URL is not an
    // absolute URL; writes nothing without a signed-in user.
    void encrypt(const CXSecretBytes& key, const QList<QUrl>& urls,
                 const std::function<void()>& completion) const override;

private:
    std::optional<QString> signedInUserId() const;

    const std::shared_ptr<PersistentStorage> m_storage;
    const UserEntryCipher m_entries;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
