#include "analytics/Tracker.h"

#include <QtGlobal>
#include <cmath>
#include <map>

#include "VexoLogger/Logger.h"
#include "analytics/AnalyticsHit.h"
#include "core/CXCoreSyncResult.h"
#include "dispatch/Queue.h"
#include "net/ReachabilityHandler.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

struct TrackerState {
    std::optional<Tracker::Collaborators> collaborators;
    std::unique_ptr<net::ReachabilityHandler> reachability;
    std::vector<TrackableEvent> queue;
};

TrackerState& state() {
    if (!dispatch::isMainThread()) {
        qFatal("Tracker used off the GUI thread");
    }
    static TrackerState instance;
    return instance;
}

Tracker::Collaborators& collaborators() {
    auto& current = state().collaborators;
    if (!current) {
        current = Tracker::applicationCollaborators(AnalyticsSender::application({}));
    }
    return *current;
}

vexo::LogCall call(const char* function) {
    return vexo::LogCall{.function = function};
}

void track(EventCategory category, EventAction action, const QString& label, std::int64_t value,
           std::optional<std::int64_t> cm1 = std::nullopt,
           std::optional<QString> cd2 = std::nullopt) {
    Tracker::trackEvent(TrackableEvent{category, action, label, value, cm1, std::move(cd2), {}});
}

}  // namespace

void Tracker::configure(Collaborators given) {
    auto& current = state();
    current.reachability.reset();
    current.queue.clear();
    current.collaborators = std::move(given);
}

Tracker::Collaborators Tracker::applicationCollaborators(std::shared_ptr<AnalyticsSender> sender) {
    return Collaborators{PersistentStorage::shared(), std::move(sender),
                         [] { return std::make_unique<net::ReachabilityHandler>(); },
                         [] { return std::optional<PresentedLockerKind>(); }, &vexo::appLogger()};
}

vexo::Logger& Tracker::logger() {
    return *collaborators().logger;
}

net::ReachabilityHandler& Tracker::reachabilityHandler() {
    auto& current = state();
    if (!current.reachability) {
        current.reachability = collaborators().makeReachabilityHandler();
        current.reachability->prepareToObserveReachability();
    }
    return *current.reachability;
}

const std::vector<TrackableEvent>& Tracker::queuedEvents() {
    return state().queue;
}

void Tracker::trackEvent(const TrackableEvent& event) {
    const bool screen = isScreen(event.action);
    if (screen) {
        logger().info("Screen: " + rawValue(event.action).toStdString(),
                      call("trackEvent(event:)"));
    }
    if (collaborators().settings->get(defaultsKeys::disableEvents)) {
        return;
    }
    const auto& monitor = reachabilityHandler().reachablity;
    if (monitor && !monitor->isReachable()) {
        state().queue.push_back(event);
        return;
    }
    collaborators().sender->sendAnalyticsEvent(rawValue(event.category), rawValue(event.action),
                                               screen, event.label, event.value, event.cm1,
                                               event.cd2, event.cd3);
}

void Tracker::sendQueuedEvents() {
    const std::vector<TrackableEvent> pending = state().queue;
    for (const TrackableEvent& event : pending) {
        trackEvent(event);
    }
    // What went back into the queue during the pass goes too.
    state().queue.clear();
}

void Tracker::trackCurrentLockerEvent(EventAction action, const QString& label,
                                      const std::optional<QString>& cd2) {
    const auto locker =
        collaborators().presentedLocker ? collaborators().presentedLocker() : std::nullopt;
    if (!locker) {
        return;
    }
    const EventCategory category = *locker == PresentedLockerKind::cloud
                                       ? EventCategory::cloudFileManagement
                                       : EventCategory::fileManagement;
    track(category, action, label, 0, std::nullopt, cd2);
}

void Tracker::trackViewModeSelection(ViewModeLabel label, double value) {
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value < -limit || value >= limit) {
        logger().warning("Skipped a view mode selection of value " + std::to_string(value),
                         call("trackViewModeSelection(_:value:)"));
        return;
    }
    track(EventCategory::fileManagement, EventAction::viewModeSelection, rawValue(label),
          static_cast<std::int64_t>(value));
}

void Tracker::trackSyncCompletion(const CXCoreSyncResult& result) {
    std::map<QString, std::int64_t> failures;
    std::int64_t uploads = 0;
    std::int64_t downloads = 0;
    for (const CXCoreSyncFileResult& file : result.files) {
        if (file.error) {
            ++failures[file.error->errorDescription()];
        }
        uploads += file.operationPerformed == CXCoreSyncFileOperation::upload;
        downloads += file.operationPerformed == CXCoreSyncFileOperation::download;
    }
    for (const auto& [text, count] : failures) {
        track(EventCategory::cloudFileManagement, EventAction::syncFileFail, text, 0, count);
    }
    if (result.syncCompleted) {
        track(EventCategory::cloudFileManagement, EventAction::syncLockerSuccess,
              QString::number(uploads), downloads);
        return;
    }
    const QString text = result.error ? result.error->errorDescription() : QString();
    track(EventCategory::cloudFileManagement, EventAction::syncLockerFail, text, 0);
    logger().error("Handle sync completion with error " + text.toStdString(),
                   call("trackSyncCompletion(with:)"));
}

}  // namespace cofferix
