/*
 * Gives the inactivity tests a service wired to doubles, settings in a temporary folder and a main
 * queue whose fake clock moves only through advance.
 */
#include "InactivityHarness.h"

#include "VexoLogger/Logger.h"

namespace inactivitytest {

Harness::Harness()
    : settings(std::make_shared<cofferix::PersistentStorage>(
          cofferix::SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger())) {}

std::unique_ptr<cofferix::InactivityService> Harness::makeService(
    std::shared_ptr<cofferix::SessionEvents> sessionEvents) {
    // The service gets a lambda over this harness and a pointer to its locker, so the harness must
    // outlive it. signedIn is read anew at each call of the lambda.
    auto service =
        std::make_unique<cofferix::InactivityService>(cofferix::InactivityService::Collaborators{
            settings, [this] { return signedIn; },
            sessionEvents ? std::move(sessionEvents) : events, sync});
    service->setAppLockingDelegate(&locker);
    return service;
}

void Harness::advance(double seconds) {
    clock.advance(
        std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace inactivitytest
