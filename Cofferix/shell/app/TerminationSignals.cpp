/*
 * Blocks a fixed set of termination signals in the calling thread and turns each one read from a
 * signalfd into a Qt signal. Blocking has to come first: an unblocked signal goes to its handler
 * or default action instead of the descriptor.
 */
#include "shell/app/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace cofferix {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
void unblockInChild() {
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

void blockTerminationSignals() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // pthread_atfork adds a handler at each call, so the static registers it once, however often
    // this function runs.
    static const bool installed = [] {
        pthread_atfork(nullptr, nullptr, &unblockInChild);
        return true;
    }();
    (void)installed;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    const sigset_t set = terminationSet();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void TerminationSignals::readPending() {
    signalfd_siginfo info{};
    // Drains what is pending; once nothing is left, SFD_NONBLOCK makes read return -1 and the loop
    // ends instead of blocking the GUI thread.
    while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        emit received(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace cofferix
