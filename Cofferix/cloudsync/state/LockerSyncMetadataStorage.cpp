/*
 * Keeps each locker's last sync result in two lists: full results in memory, and short outcomes
 * that are also written encrypted to the user's settings entry. Creation decodes the entry once;
 * after that, `update` and `removeMetadata` change the lists and ask for a save. A save is
 * asynchronous: the key gate hands over the key on the main queue, and only then is the short list
 * turned into JSON and written. Key conversion and decoding errors are logged here and do not
 * reach the caller.
 */
#include "cloudsync/state/LockerSyncMetadataStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {

namespace {

bool sameId(const QString& a, const QString& b) {
    return a.toUpper() == b.toUpper();
}

// One bad element rejects the whole list: with two good outcomes and one malformed, the exception
// discards all three.
std::vector<LockerSyncMetadataDefaults> decodeOutcomes(const CXSecretBytes& plain) {
    std::vector<LockerSyncMetadataDefaults> outcomes;
    for (const QJsonValue& element : entryJsonArray(plain)) {
        auto outcome = element.isObject() ? LockerSyncMetadataDefaults::fromJson(element.toObject())
                                          : std::nullopt;
        if (!outcome) {
            throw EntryContentError("an element of the stored list is not a sync outcome");
        }
        outcomes.push_back(std::move(*outcome));
    }
    return outcomes;
}

}  // namespace

// `m_entries` reads the settings from the member, since the parameter has been moved from by then;
// this relies on `m_collaborators` being declared before it.
LockerSyncMetadataStorage::LockerSyncMetadataStorage(QString userId, Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_userId(std::move(userId)),
      m_entries(m_collaborators.settings, defaultsKeys::syncMetadata) {}

std::shared_ptr<LockerSyncMetadataStorage> LockerSyncMetadataStorage::create(
    QString userId, const CXSecretBytes& key, Collaborators collaborators) {
    // The constructor is private, which rules out `make_shared`. The object must be owned by a
    // shared pointer, because saving relies on `weak_from_this()`.
    std::shared_ptr<LockerSyncMetadataStorage> store(
        new LockerSyncMetadataStorage(std::move(userId), std::move(collaborators)));
    store->load(key);
    return store;
}

void LockerSyncMetadataStorage::logError(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->error(line);
    }
}

void LockerSyncMetadataStorage::load(const CXSecretBytes& key) {
    try {
        const CXSecretBytes entryKey = m_entries.entryKey(key);
        // An entry under another key or with changed bytes reads as none, silently.
        const auto plain =
            m_entries.read(m_userId, entryKey, UserEntryCipher::MapReading::bytesOnly);
        if (plain) {
            // Assigned only after the complete list has decoded, so a failure leaves the list
            // empty, not half filled.
            m_lockersMetadataDefaults = decodeOutcomes(*plain);
        }
    } catch (const CommonError&) {
        logError("Failed to decrypt sync metadata");
    } catch (const EntryContentError&) {
        logError("Failed to decrypt sync metadata");
    }
}

void LockerSyncMetadataStorage::update(const CXCoreSyncResult& result, const QString& lockerId) {
    // Erasing before appending keeps one entry per locker and moves it to the end, even when the
    // id arrives in another case.
    std::erase_if(m_lockersMetadataDefaults, [&](const LockerSyncMetadataDefaults& entry) {
        return sameId(entry.lockerId, lockerId);
    });
    m_lockersMetadataDefaults.push_back(
        {lockerId, result.syncCompleted,
         result.error ? std::optional<QString>(result.error->errorDescription()) : std::nullopt});
    // The short list is already complete here, and it is the only one a save writes; the full
    // result below is lost on restart.
    saveMetadataToEncryptedStorage();
    std::erase_if(m_lockerSyncMetadataRam, [&](const LockerSyncMetadata& entry) {
        return sameId(entry.lockerId, lockerId);
    });
    m_lockerSyncMetadataRam.push_back({lockerId, result});
}

void LockerSyncMetadataStorage::removeMetadata(const QString& lockerId) {
    std::erase_if(m_lockerSyncMetadataRam, [&](const LockerSyncMetadata& entry) {
        return sameId(entry.lockerId, lockerId);
    });
    std::erase_if(m_lockersMetadataDefaults, [&](const LockerSyncMetadataDefaults& entry) {
        return sameId(entry.lockerId, lockerId);
    });
    // Saves even if neither list held the locker.
    saveMetadataToEncryptedStorage();
}

std::optional<std::vector<CXCoreSyncFileResult>> LockerSyncMetadataStorage::failedFileResults()
    const {
    const std::optional<QString> presented =
        m_collaborators.presentedLockerUuid ? m_collaborators.presentedLockerUuid() : std::nullopt;
    if (!presented) {
        return std::nullopt;
    }
    const auto last = std::ranges::find_if(m_lockerSyncMetadataRam, [&](const auto& entry) {
        return entry.lockerId.toLower() == presented->toLower();
    });
    if (last == m_lockerSyncMetadataRam.end()) {
        return std::nullopt;
    }
    // An empty list means the last run had no failing file, which differs from none, where no run
    // is known.
    std::vector<CXCoreSyncFileResult> failing;
    for (const CXCoreSyncFileResult& file : last->metadata.files) {
        if (file.error) {
            failing.push_back(file);
        }
    }
    return failing;
}

void LockerSyncMetadataStorage::saveMetadataToEncryptedStorage() {
    // Without a gate there is no key, so the outcomes stay in memory only.
    if (!m_collaborators.privateKeyValidatorService) {
        return;
    }
    // The weak pointer keeps a waiting key request from prolonging the store's life. Two quick
    // updates cause two requests, and each writes the list current at its reply, so an older list
    // cannot overwrite a newer one.
    m_collaborators.privateKeyValidatorService->requestSecretKey(
        dispatch::main(), [weak = weak_from_this()](const CXSecretBytes& key) {
            if (const auto self = weak.lock()) {
                self->store(key);
            }
        });
}

void LockerSyncMetadataStorage::store(const CXSecretBytes& key) const {
    try {
        // The list as it is now, not as it was when the save was asked for.
        QJsonArray array;
        for (const LockerSyncMetadataDefaults& entry : m_lockersMetadataDefaults) {
            array.append(entry.toJson());
        }
        const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
        // Derived anew for each save from the key just received; a failed conversion throws before
        // anything is written.
        const CXSecretBytes entryKey = m_entries.entryKey(key);
        // A cipher that gives nothing stores nothing, silently.
        (void)m_entries.write(m_userId, entryKey, byteSpan(json));
    } catch (const CommonError& error) {
        logError("Failed to save sync metadata: " + error.errorDescription().toStdString());
    }
}

}  // namespace cofferix
