#include "shell/app/TerminationController.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

#include "VexoLogger/Logger.h"
#include "include/lockerfs.h"
#include "mountwatch/MountInfo.h"
#include "shell/LockersPort.h"
#include "shell/app/TerminationSignals.h"
#include "shell/inactivity/SessionEvents.h"

namespace cofferix {

TerminationController::TerminationController(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {}

TerminationController::~TerminationController() = default;

void TerminationController::start() {
    m_signals = std::make_unique<TerminationSignals>();
    connect(m_signals.get(), &TerminationSignals::received, this, [this](int signalNumber) {
        if (m_collaborators.logger) {
            m_collaborators.logger->info("Signal " + std::to_string(signalNumber) +
                                         ": ending as on power off");
        }
        powerOff();
    });
    if (const auto& session = m_collaborators.session) {
        connect(session.get(), &SessionEvents::aboutToShutDown, this, [this] { powerOff(); });
        session->holdShutdownDelay();
    }
}

void TerminationController::powerOff() {
    m_isPoweringOff = true;
    requestTermination(TerminationOrigin::powerOff);
}

void TerminationController::requestTermination(TerminationOrigin origin) {
    if (m_terminated) {
        return;
    }
    TerminationInputs inputs =
        m_collaborators.inputs ? m_collaborators.inputs() : TerminationInputs{};
    inputs.isPoweringOff = m_isPoweringOff;
    inputs.forceQuit = inputs.forceQuit || forceQuit.load();
    inputs.quitChosen = inputs.quitChosen || origin == TerminationOrigin::mainMenu ||
                        origin == TerminationOrigin::trayPopover;
    const TerminationDecision decision = decideTermination(inputs);
    switch (decision.answer) {
        case TerminationAnswer::now:
            terminateNow();
            return;
        case TerminationAnswer::cancel:
            if (decision.moveIntoTray && m_collaborators.moveIntoTray) {
                m_collaborators.moveIntoTray();
            }
            return;
        case TerminationAnswer::ask:
            // One alert at a time; a second request while it is up is that same question.
            if (m_asking || !m_collaborators.confirm) {
                return;
            }
            m_asking = true;
            m_collaborators.confirm([this](bool quit) {
                m_asking = false;
                if (quit) {
                    terminateNow();
                }
            });
            return;
    }
}

void TerminationController::terminateNow() {
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    // Taken first: will-terminate's own steps start the list's unmounts, after which the list
    // no longer reports those lockers as mounted.
    const std::vector<std::string> points = m_collaborators.lockers
                                                ? mountPointsOf(*m_collaborators.lockers)
                                                : std::vector<std::string>();
    if (m_collaborators.beforeUnmount) {
        m_collaborators.beforeUnmount();
    }
    // Every locker, with or without a main window: a live mount would die with the process and
    // take unwritten data with it.
    if (m_collaborators.lockers) {
        finishUnmounts(*m_collaborators.lockers, points, std::chrono::seconds(5),
                       m_collaborators.logger);
    }
    if (m_collaborators.logger) {
        m_collaborators.logger->info("Will terminate: lockers unmounted");
    }
    emit terminated();
    if (const auto& session = m_collaborators.session) {
        session->releaseShutdownDelay();
    }
    QCoreApplication::exit(0);
}

std::vector<std::string> TerminationController::mountPointsOf(const LockersPort& lockers) {
    std::vector<std::string> points;
    for (const LockerStatus& locker : lockers.userLockers()) {
        if (locker.mount != LockerStatus::Mount::unmounted && !locker.mountPoint.isEmpty()) {
            points.push_back(locker.mountPoint.toStdString());
        }
    }
    return points;
}

namespace {

// The table lists the point with its links resolved; only its parent is resolved here, so that
// nothing asks the volume itself.
bool inOwnMountTable(const std::string& point) {
    const std::filesystem::path path(point);
    std::error_code ignored;
    const std::string listed =
        (std::filesystem::weakly_canonical(path.parent_path(), ignored) / path.filename()).string();
    const std::vector<mountwatch::MountEntry> table = mountwatch::MountInfo::readOwn();
    return std::any_of(table.begin(), table.end(), [&](const mountwatch::MountEntry& e) {
        return e.mountPoint == listed || e.mountPoint == point;
    });
}

// Runs the force unmount on a worker of its own; true when it came back within `wait`.
bool forceUnmountWithin(const std::string& point, std::chrono::milliseconds wait) {
    // A worker that outlives the wait keeps its own copy of the path and of the promise.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([point, done] {
        unmountLockerfsForce(point.data(), static_cast<int64_t>(point.size()));
        done->set_value();
    }).detach();
    return finished.wait_for(wait) == std::future_status::ready;
}

}  // namespace

void TerminationController::finishUnmounts(const LockersPort& lockers,
                                           const std::vector<std::string>& points,
                                           std::chrono::milliseconds perLocker,
                                           vexo::Logger* logger) {
    const std::vector<std::string> stillListed = mountPointsOf(lockers);
    for (const std::string& point : points) {
        const bool listUnmounting =
            std::find(stillListed.begin(), stillListed.end(), point) == stillListed.end();
        if (listUnmounting) {
            // The list's own unmount runs on a worker; a second one beside it would only fail.
            const auto until = std::chrono::steady_clock::now() + perLocker;
            while (inOwnMountTable(point) && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!inOwnMountTable(point)) {
                continue;
            }
        }
        if (!forceUnmountWithin(point, perLocker) && logger) {
            // The mount point carries the locker's name, the user's data: on a debug line only.
            logger->error("A locker did not unmount in time");
            logger->debug("A locker did not unmount in time: " + point);
        }
    }
}

}  // namespace cofferix
