/*
 * Brings the monitor's reports from its own thread to the main queue and calls the owner's
 * closures there. Construction subscribes at once, and each report finds the handler through a
 * weak anchor that the destructor drops.
 */
#include "net/ReachabilityHandler.h"

#include "VexoLogger/Logger.h"
#include "dispatch/MainQueue.h"

namespace cofferix::net {

namespace {

std::shared_ptr<reachability::ReachabilityMonitor> sharedMonitor() {
    std::error_code error;
    return reachability::ReachabilityMonitor::shared(error);
}

}  // namespace

ReachabilityHandler::ReachabilityHandler()
    : ReachabilityHandler(sharedMonitor(), vexo::appLogger()) {}

// The anchor has to exist before the body subscribes, because the report closure takes its weak
// pointer from it.
ReachabilityHandler::ReachabilityHandler(std::shared_ptr<reachability::ReachabilityMonitor> monitor,
                                         vexo::Logger& logger)
    : reachablity(std::move(monitor)),
      m_logger(logger),
      m_anchor(std::make_shared<Anchor>(Anchor{this})) {
    prepareToObserveReachability();
}

ReachabilityHandler::~ReachabilityHandler() {
    // Waits for a report being posted on the monitor's thread; posted ones find no anchor.
    m_subscription.release();
    m_anchor.reset();
}

void ReachabilityHandler::prepareToObserveReachability() {
    // Without a monitor nothing is subscribed and neither closure is called.
    if (!reachablity) {
        return;
    }
    if (const auto error = reachablity->startNotifier()) {
        m_logger.error("Failed to start Reachability " + error.message());
        return;
    }
    auto post = [anchor = std::weak_ptr<Anchor>(m_anchor)](bool on) {
        dispatch::main().post([anchor, on] {
            const auto alive = anchor.lock();
            if (!alive) {
                return;
            }
            // A copy: the closure may destroy its handler.
            const auto closure =
                on ? alive->handler->onConnectionOn : alive->handler->onConnectionOff;
            if (closure) {
                closure();
            }
        });
    };
    m_subscription = reachablity->subscribe([post] { post(true); }, [post] { post(false); });
}

}  // namespace cofferix::net
