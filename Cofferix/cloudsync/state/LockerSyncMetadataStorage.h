#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cloudsync/state/LockerSyncMetadata.h"
#include "cxinterface/CXSecretBytes.h"
#include "lockers/ports/LocalChangeSyncRequesting.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "storage/user/UserEntryCipher.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;
class SecretKeyGate;

// The signed-in user's last sync outcome per locker: the full results of this store's runs in
// memory, and per locker its success flag and error message, stored encrypted in the user's
// entry under "syncMetadataV2". Ids are compared without regard to case; each list holds one
// entry per locker, the newest last. Keeps no key: the load uses the one it is made with and
// every save asks the gate. Main thread only.
class LockerSyncMetadataStorage final
    : public LockerSyncResultsStoring,
      public SyncMetadataRemoving,
      public std::enable_shared_from_this<LockerSyncMetadataStorage> {
public:
    struct Collaborators {
        std::shared_ptr<SecretKeyGate> privateKeyValidatorService;
        std::shared_ptr<PersistentStorage> settings;
        // The uuid of the locker the main window presents; none without one.
        std::function<std::optional<QString>()> presentedLockerUuid;
        vexo::Logger* logger = nullptr;
    };

    // Loads the user's stored outcomes with the Ed25519 secret key. An entry that does not open
    // reads as none, silently; a key that does not convert or a content that is no list of
    // outcomes reads as none and logs "Failed to decrypt sync metadata".
    static std::shared_ptr<LockerSyncMetadataStorage> create(QString userId,
                                                             const CXSecretBytes& key,
                                                             Collaborators collaborators);

    // Replaces the locker's entries in both lists and saves.
    void update(const CXCoreSyncResult& result, const QString& lockerId) override;
    // Forgets the locker in both lists and saves.
    void removeMetadata(const QString& lockerId) override;

    // The failing files of the presented locker's last run here; none without a presented locker
    // or a run of it.
    std::optional<std::vector<CXCoreSyncFileResult>> failedFileResults() const;

    // Asks the gate for the key on the main queue, then stores the stored list as it is then; a
    // store that is gone by then stores nothing. Logs "Failed to save sync metadata: " when the
    // key does not convert.
    void saveMetadataToEncryptedStorage();

    const QString& userId() const { return m_userId; }
    const std::vector<LockerSyncMetadataDefaults>& lockersMetadataDefaults() const {
        return m_lockersMetadataDefaults;
    }
    const std::vector<LockerSyncMetadata>& lockerSyncMetadataRam() const {
        return m_lockerSyncMetadataRam;
    }

private:
    LockerSyncMetadataStorage(QString userId, Collaborators collaborators);
    void load(const CXSecretBytes& key);
    void store(const CXSecretBytes& key) const;
    void logError(const std::string& line) const;

    Collaborators m_collaborators;
    QString m_userId;
    std::vector<LockerSyncMetadataDefaults> m_lockersMetadataDefaults;
    std::vector<LockerSyncMetadata> m_lockerSyncMetadataRam;
    UserEntryCipher m_entries;
};

}  // namespace cofferix
