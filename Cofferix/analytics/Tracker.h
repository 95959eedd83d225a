#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/analytics/EventLabels.h"
#include "common/analytics/TrackableEvent.h"

namespace vexo {
class Logger;
}
namespace cofferix::net {
class ReachabilityHandler;
}

namespace cofferix {

class AnalyticsSender;
class PersistentStorage;
struct CXCoreSyncResult;

// The kind of the locker the browser shows.
enum class PresentedLockerKind { local, cloud };

// The one entry point of usage events. Process-wide state, no lock: every call is made on the
// GUI thread (checked; another thread stops the process).
class Tracker {
public:
    struct Collaborators {
        std::shared_ptr<PersistentStorage> settings;
        std::shared_ptr<AnalyticsSender> sender;
        // Makes the handler on first use, before observation starts.
        std::function<std::unique_ptr<net::ReachabilityHandler>()> makeReachabilityHandler;
        // The locker shown now; none while no locker is shown.
        std::function<std::optional<PresentedLockerKind>()> presentedLocker;
        vexo::Logger* logger = nullptr;
    };

    // Sets the collaborators and forgets the queue and the handler. Call at start before the
    // first event (and in tests between cases). Without it the application's defaults serve.
    static void configure(Collaborators collaborators);
    // The application's collaborators: the shared settings, the process's reachability monitor
    // and no locker shown.
    static Collaborators applicationCollaborators(std::shared_ptr<AnalyticsSender> sender);

    static void trackEvent(const TrackableEvent& event);
    // Tracks every queued event again, in order, then empties the queue.
    static void sendQueuedEvents();
    static void trackCurrentLockerEvent(EventAction action, const QString& label,
                                        const std::optional<QString>& cd2 = std::nullopt);
    // A NaN, an infinity or a number outside the 64-bit range is skipped with a warning.
    static void trackViewModeSelection(ViewModeLabel label, double value);
    static void trackSyncCompletion(const CXCoreSyncResult& result);

    // Made on first use, observing from then on. Its onConnectionOn is the launch's to set.
    static net::ReachabilityHandler& reachabilityHandler();
    static const std::vector<TrackableEvent>& queuedEvents();
    static vexo::Logger& logger();
};

}  // namespace cofferix
