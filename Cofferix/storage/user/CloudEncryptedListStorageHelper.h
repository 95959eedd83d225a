#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "storage/records/CloudFileModel.h"
#include "storage/user/UserEntryCipher.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;
class SecretKeyGate;

// One user's two lists of cloud files, each in the user's entry of its own map: the onloaded list
// (type true) under "onloadedFilesList", the offloaded list (type false) under
// "offloadedFilesList". The plain text of an entry is the JSON array of the list's records.
// Every call reads the settings afresh; safe from any thread.
class CloudEncryptedListStorageHelper
    : public std::enable_shared_from_this<CloudEncryptedListStorageHelper> {
public:
    static constexpr bool onloadedList = true;
    static constexpr bool offloadedList = false;

    static std::shared_ptr<CloudEncryptedListStorageHelper> create(
        QString userId, std::shared_ptr<SecretKeyGate> gate,
        std::shared_ptr<PersistentStorage> storage, vexo::Logger& logger);

    // The stored list, read on the calling thread with the identity secret key; empty when
    // nothing usable is stored. Logs "Failed to decrypt onload list, error: " (or "offload") when
    // the key does not convert or the entry does not hold a list; an entry that does not open
    // under the key reads as empty without a line.
    std::vector<CloudFileModel> decrypt(bool type, const CXSecretBytes& secretKey) const;

    // Asks the gate for the key, delivered on the main queue, then stores the list, replacing
    // the user's earlier one; this helper is held weakly meanwhile, and once it has gone nothing
    // is stored. Logs "Failed to save onload list, error: " (or "offload") when the key does not
    // convert. Returns at once.
    void save(std::vector<CloudFileModel> list, bool ofType);

    const QString& userId() const { return m_userId; }

private:
    CloudEncryptedListStorageHelper(QString userId, std::shared_ptr<SecretKeyGate> gate,
                                    std::shared_ptr<PersistentStorage> storage,
                                    vexo::Logger& logger);
    const UserEntryCipher& entries(bool type) const { return type ? m_onloaded : m_offloaded; }
    void store(const std::vector<CloudFileModel>& list, bool type, const CXSecretBytes& key) const;

    const std::shared_ptr<SecretKeyGate> m_gate;
    const QString m_userId;
    const UserEntryCipher m_onloaded;
    const UserEntryCipher m_offloaded;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
