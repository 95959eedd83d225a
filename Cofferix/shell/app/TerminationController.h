#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/Termination.h"
#include "shell/app/TerminationDecision.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class LockersPort;
class SessionEvents;
class TerminationSignals;

// Carries out every quit request: asks decideTermination, and for "now" runs will-terminate and
// ends the main loop with status 0. SIGINT, SIGTERM, SIGHUP and the session's shutdown take the
// power-off path. While it runs it holds the session's shutdown delay and lets go of it once
// will-terminate has finished. GUI thread.
class TerminationController : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        // The inputs of the decision but the power-off flag, read at each request.
        std::function<TerminationInputs()> inputs;
        // The cancelled request of window mode.
        std::function<void()> moveIntoTray;
        // The confirmation alert; calls back once, true for quit.
        std::function<void(std::function<void(bool)>)> confirm;
        // Will-terminate's own steps before the lockers are unmounted; may be absent.
        std::function<void()> beforeUnmount;
        std::shared_ptr<LockersPort> lockers;
        std::shared_ptr<SessionEvents> session;  // may be absent
        vexo::Logger* logger = nullptr;
    };

    explicit TerminationController(Collaborators collaborators, QObject* parent = nullptr);
    ~TerminationController() override;

    // Reads the termination signals from now on and takes the session's shutdown delay.
    void start();
    void requestTermination(TerminationOrigin origin);
    void powerOff();
    bool isPoweringOff() const { return m_isPoweringOff; }
    bool hasTerminated() const { return m_terminated; }

    // The mount points of the lockers `lockers` reports as mounted or mounting.
    static std::vector<std::string> mountPointsOf(const LockersPort& lockers);
    // Leaves none of `points` mounted: one whose unmount the list has started is waited for, any
    // other (or one still there after the wait) is force-unmounted here, each for at most
    // `perLocker`. Blocks the caller.
    static void finishUnmounts(const LockersPort& lockers, const std::vector<std::string>& points,
                               std::chrono::milliseconds perLocker, vexo::Logger* logger);

signals:
    // Will-terminate has run; the main loop ends next.
    void terminated();

private:
    void terminateNow();

    Collaborators m_collaborators;
    std::unique_ptr<TerminationSignals> m_signals;
    bool m_isPoweringOff = false;
    bool m_terminated = false;
    bool m_asking = false;
};

}  // namespace cofferix
