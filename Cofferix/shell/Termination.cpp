/*
 * Keeps one termination handler for the process and passes quit requests to it.
 */
#include "shell/Termination.h"

#include <QCoreApplication>

namespace cofferix {

namespace {

std::function<void(TerminationOrigin)>& handler() {
    static std::function<void(TerminationOrigin)> installed;
    return installed;
}

}  // namespace

void requestTermination(TerminationOrigin origin) {
    if (handler()) {
        handler()(origin);
        return;
    }
    QCoreApplication::quit();
}

void setTerminationHandler(std::function<void(TerminationOrigin)> handler_) {
    // An empty function uninstalls the handler, and requests end the main loop again.
    handler() = std::move(handler_);
}

}  // namespace cofferix
