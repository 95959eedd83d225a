#pragma once

#include <memory>

#include "reachability/ReachabilityMonitor.h"

namespace analyticstest {

// A reachability monitor over a kernel of the test's own: one usable link, whose default route
// the test adds and removes. The monitor reports each change from its reader thread as it
// would for the real routing table.
class SwitchableNetwork {
public:
    explicit SwitchableNetwork(bool online);
    ~SwitchableNetwork();

    const std::shared_ptr<reachability::ReachabilityMonitor>& monitor() const { return m_monitor; }
    // Changes the route and waits until the monitor has seen it.
    void setOnline(bool online);

    struct Kernel;

private:
    std::shared_ptr<Kernel> m_kernel;
    std::shared_ptr<reachability::ReachabilityMonitor> m_monitor;
};

}  // namespace analyticstest
