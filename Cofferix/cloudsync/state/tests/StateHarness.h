#pragma once

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "cloudsync/state/LockerSyncStateHandler.h"
#include "cxinterface/CXSecretBytes.h"
#include "lockers/testing/ServingGate.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {
void PrintTo(const SyncState& state, std::ostream* out);
}

namespace statetest {

inline const QString kLocker = QStringLiteral("6f1c2a9e-3b4d-4e5f-8a7b-0c1d2e3f4a5b");
inline const QString kOther = QStringLiteral("9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d");

cofferix::CXCoreError executionError(cofferix::CXCoreErrorType type);
cofferix::CXCoreSyncFileResult fileResult(const char* id,
                                          std::optional<cofferix::CXCoreError> error = {});

// The real settings file in a folder of its own, a user's key served by the unlock's gate, the
// user's results store in the settings and file databases per locker.
class StateHarness {
public:
    StateHarness();

    // A store of the user made as the unlock makes it, with `key` or the harness's key; held by
    // the settings when `held`.
    std::shared_ptr<cofferix::LockerSyncMetadataStorage> makeStore(
        const QString& userId = QStringLiteral("1"), const CXSecretBytes* withKey = nullptr,
        bool held = true);
    // The handler's sources over this harness; `watchNetwork`: over the process's monitor, else
    // without a monitor.
    cofferix::LockerSyncStateHandler::Sources sources(bool watchNetwork = false);
    std::unique_ptr<cofferix::LockerSyncStateHandler> makeHandler(const QString& lockerId = kLocker,
                                                                  bool watchNetwork = false);
    // A file database of the locker holding one record per state text.
    void storeRecords(const QString& lockerId, const std::vector<QString>& states);
    // The user's entry of "syncMetadataV2" opened with the key; none when it does not open.
    std::optional<QByteArray> openedEntry(const QString& userId = QStringLiteral("1")) const;

    QTemporaryDir folder;
    apitest::LogCapture log;
    std::shared_ptr<cofferix::PersistentStorage> settings;
    CXSecretBytes key;
    std::shared_ptr<lockerstest::ServingGate> gate = std::make_shared<lockerstest::ServingGate>();
    std::optional<QString> presented;
    std::map<QString, std::shared_ptr<cofferix::RealmHelper>> records;
};

}  // namespace statetest
