#pragma once

#include <QString>
#include <QUrl>

namespace cofferix {

// The sync orchestration's start of one cloud locker's sync after a local change. Main thread.
class LocalChangeSyncRequesting {
public:
    virtual ~LocalChangeSyncRequesting() = default;
    virtual void syncLockerAfterLocalChange(const QString& lockerUuid, const QUrl& url) = 0;
};

// Until the sync orchestration registers its starter: a request does nothing.
class NoLocalChangeSync final : public LocalChangeSyncRequesting {
public:
    void syncLockerAfterLocalChange(const QString&, const QUrl&) override {}
};

// The sync results store's forgetting of one locker's last outcome. Main thread.
class SyncMetadataRemoving {
public:
    virtual ~SyncMetadataRemoving() = default;
    virtual void removeMetadata(const QString& lockerUuid) = 0;
};

}  // namespace cofferix
