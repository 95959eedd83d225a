#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/CXCoreSyncResult.h"

namespace cofferix {

class Locker;

// What the failed-files list shows: a locker's file results, in the sync result's order.
class SyncErrorFileListViewModelProtocol {
public:
    virtual ~SyncErrorFileListViewModelProtocol() = default;
    virtual const std::shared_ptr<Locker>& locker() const = 0;
    virtual void setLocker(std::shared_ptr<Locker> locker) = 0;
    virtual const std::optional<std::vector<CXCoreSyncFileResult>>& files() const = 0;
    virtual void setFiles(std::optional<std::vector<CXCoreSyncFileResult>> files) = 0;
};

// Both absent on a new list.
class SyncErrorFileListViewModel final : public SyncErrorFileListViewModelProtocol {
public:
    const std::shared_ptr<Locker>& locker() const override { return m_locker; }
    void setLocker(std::shared_ptr<Locker> locker) override { m_locker = std::move(locker); }
    const std::optional<std::vector<CXCoreSyncFileResult>>& files() const override {
        return m_files;
    }
    void setFiles(std::optional<std::vector<CXCoreSyncFileResult>> files) override {
        m_files = std::move(files);
    }

private:
    std::shared_ptr<Locker> m_locker;
    std::optional<std::vector<CXCoreSyncFileResult>> m_files;
};

}  // namespace cofferix
