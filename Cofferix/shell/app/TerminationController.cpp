#include "shell/app/TerminationController.h"

#include <QCoreApplication>
#include <future>
#include <thread>

#include "VexoLogger/Logger.h"
#include "include/lockerfs.h"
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

void TerminationController::requestTermination(TerminationOrigin) {
    if (m_terminated) {
        return;
    }
    TerminationInputs inputs =
        m_collaborators.inputs ? m_collaborators.inputs() : TerminationInputs{};
    inputs.isPoweringOff = m_isPoweringOff;
    inputs.forceQuit = inputs.forceQuit || forceQuit.load();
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
    if (m_collaborators.beforeUnmount) {
        m_collaborators.beforeUnmount();
    }
    // Every locker, with or without a main window: a live mount would die with the process and
    // take unwritten data with it.
    if (m_collaborators.lockers) {
        forceUnmountLockers(*m_collaborators.lockers, std::chrono::seconds(5),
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

void TerminationController::forceUnmountLockers(const LockersPort& lockers,
                                                std::chrono::milliseconds perLocker,
                                                vexo::Logger* logger) {
    for (const LockerStatus& locker : lockers.userLockers()) {
        if (locker.mount == LockerStatus::Mount::unmounted || locker.mountPoint.isEmpty()) {
            continue;
        }
        const std::string path = locker.mountPoint.toStdString();
        // A worker that outlives the wait keeps its own copy of the path and of the promise.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        std::thread([path, done] {
            unmountLockerfsForce(path.data(), static_cast<int64_t>(path.size()));
            done->set_value();
        }).detach();
        if (finished.wait_for(perLocker) != std::future_status::ready && logger) {
            logger->error("A locker did not unmount in time: " + path);
        }
    }
}

}  // namespace cofferix
