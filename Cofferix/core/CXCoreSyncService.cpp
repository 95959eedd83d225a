#include "core/CXCoreSyncService.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "rx/Zip.h"

namespace cofferix {

namespace {

// Turns the core's per-file reports into changes of the whole percentage. The core calls it
// from its transfer threads, so the last value is guarded.
class CXCoreProgressListener final : public CXProgressListener {
public:
    CXCoreProgressListener(QString lockerId,
                           std::shared_ptr<SyncProgressListenerProtocol> syncListener)
        : m_lockerId(std::move(lockerId)), m_syncListener(std::move(syncListener)) {}

    void onComplete(const CXProgressReport&) override {}
    void onProgress(std::int32_t) override {}
    void onReport(const CXProgressReport& report) override {
        const double percent = report.progressPercent;
        // -2^63 and 2^63 exactly: anything outside has no whole 64-bit value.
        constexpr double kLow = -9223372036854775808.0;
        constexpr double kHigh = 9223372036854775808.0;
        if (!std::isfinite(percent) || percent < kLow || percent >= kHigh) {
            return;
        }
        const auto progress = static_cast<std::int64_t>(std::trunc(percent));
        {
            std::lock_guard lock(m_mutex);
            if (m_previousProgress == progress) {
                return;
            }
            m_previousProgress = progress;
            if (m_syncListener) {
                // Under the lock, so two threads never pass their values on out of order.
                m_syncListener->syncProgressChanged(progress);
            }
        }
    }

private:
    const QString m_lockerId;
    const std::shared_ptr<SyncProgressListenerProtocol> m_syncListener;
    std::mutex m_mutex;
    std::optional<std::int64_t> m_previousProgress;
};

}  // namespace

rx::Observable<CXCoreSyncResult> CXCoreSyncService::syncNoLoad(
    const QString& lockerId, const QString& lockerLocalPath,
    std::shared_ptr<SyncProgressListenerProtocol> syncListener) {
    auto listener = std::make_shared<CXCoreProgressListener>(lockerId, std::move(syncListener));
    return m_client->lockerSyncNoLoad(lockerId, lockerLocalPath, std::move(listener))
        .map([](const CXSyncResult& result) { return CXCoreSyncResult(result); });
}

rx::Observable<rx::Unit> CXCoreSyncService::pinSide(const QString& lockerId,
                                                    const QString& lockerLocalPath,
                                                    const std::vector<CloudFileModel>& files,
                                                    CXVexoPinState pinState) {
    if (files.empty()) {
        return rx::Observable<rx::Unit>::just(rx::Unit{});
    }
    QStringList nodeIds;
    for (const auto& file : files) {
        nodeIds.push_back(file.id);
    }
    return m_client->setPinState(lockerId, lockerLocalPath, nodeIds, pinState)
        .map([](const CXSetPinStateResult&) { return rx::Unit{}; });
}

rx::Observable<rx::Unit> CXCoreSyncService::setPinStates(
    const QString& lockerId, const QString& lockerLocalPath,
    const std::vector<CloudFileModel>& pinnedFiles,
    const std::vector<CloudFileModel>& unpinnedFiles) {
    return rx::zip(pinSide(lockerId, lockerLocalPath, pinnedFiles, CXVexoPinState::pinned),
                   pinSide(lockerId, lockerLocalPath, unpinnedFiles, CXVexoPinState::unpinned))
        .map([](const std::tuple<rx::Unit, rx::Unit>&) { return rx::Unit{}; });
}

rx::Observable<rx::Unit> CXCoreForceRevertFilesService::forceRevertFiles(
    const QString& lockerId, const QString& lockerLocalPath,
    const std::vector<CXCoreSyncFileResult>& files) {
    if (files.empty()) {
        return rx::Observable<rx::Unit>::just(rx::Unit{});
    }
    QStringList paths;
    for (const auto& file : files) {
        paths.push_back(file.path);
    }
    return m_client->forceRevertFiles(lockerId, lockerLocalPath, paths);
}

}  // namespace cofferix
