/*
 * Test doubles for the add flow's collaborators. They do no work of their own: calls are kept in
 * public lists and counters that a test reads afterwards.
 */
#pragma once

#include <memory>
#include <vector>

#include "browser/actions/LoaderPresenting.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "storage/accountsettings/AppSettingsNetworkingService.h"

namespace cofferix::actionstest {

// Every sync request in order.
class RecordingSyncRequests final : public CloudLockerSyncRequesting {
public:
    struct Request {
        std::shared_ptr<Locker> locker;
        bool showPendingStatus;
        // Only the number of files is kept, so a test can't tell which files were passed.
        std::size_t filesToRevert;
        bool priority;
    };
    void requestLockerSync(const std::shared_ptr<Locker>& locker, bool showPendingStatus,
                           const std::vector<CXCoreSyncFileResult>& filesToRevert,
                           bool priority) override {
        requests.push_back({locker, showPendingStatus, filesToRevert.size(), priority});
    }
    std::vector<Request> requests;
};

class CountingAppSettings final : public AppSettingsNetworkingServiceProtocol {
public:
    void incrementLaunchCount() override {}
    void markFileAdded() override { ++marked; }
    int marked = 0;
};

// Shows nothing; a press of cancel as soon as it opens when asked to.
class RecordingLoader final : public LoaderPresenting {
public:
    void showLoader(const LoaderDTO& dto, OnProgress, std::function<void()> onCancel) override {
        // Recorded before the cancel below, which runs inside this call: the caller's cancel
        // handling starts before showLoader() has returned to it.
        shown.push_back(dto);
        if (cancelAtOnce) {
            onCancel();
        }
    }
    void showLoaderAfterDelay(const LoaderDTO& dto, OnProgress, std::function<void()>) override {
        // The cancel callback is dropped here, so cancelAtOnce has no effect on a delayed loader.
        delayed.push_back(dto);
    }
    void hideLoader() override { ++hidden; }
    std::vector<LoaderDTO> shown;
    std::vector<LoaderDTO> delayed;
    int hidden = 0;
    bool cancelAtOnce = false;
};

}  // namespace cofferix::actionstest
