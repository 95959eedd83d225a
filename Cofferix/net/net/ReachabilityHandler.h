#pragma once

#include <functional>
#include <memory>

#include "reachability/ReachabilityMonitor.h"

namespace vexo {
class Logger;
}

namespace cofferix::net {

// Tells its owner, on the main queue, when the machine's default route comes and goes. Made,
// used and destroyed on the main queue; after destruction no closure runs, also for a report
// already posted.
class ReachabilityHandler {
public:
    // Over the process's one monitor.
    ReachabilityHandler();
    // Over the given monitor; none stands for a monitor that could not be made.
    ReachabilityHandler(std::shared_ptr<reachability::ReachabilityMonitor> monitor,
                        vexo::Logger& logger);
    ~ReachabilityHandler();
    ReachabilityHandler(const ReachabilityHandler&) = delete;
    ReachabilityHandler& operator=(const ReachabilityHandler&) = delete;

    // Starts the monitor's notifications and installs the reports; logs when starting fails.
    void prepareToObserveReachability();

    // Spelt so. Absent when the monitor could not be made.
    std::shared_ptr<reachability::ReachabilityMonitor> reachablity;
    std::function<void()> onConnectionOn;
    std::function<void()> onConnectionOff;

private:
    // Reports posted to the main queue hold it weakly and find the handler through it.
    struct Anchor {
        ReachabilityHandler* handler;
    };

    vexo::Logger& m_logger;
    std::shared_ptr<Anchor> m_anchor;
    reachability::ReachabilityMonitor::Subscription m_subscription;
};

}  // namespace cofferix::net
