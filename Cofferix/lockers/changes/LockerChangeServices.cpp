/*
 * Passes the reactions to a locker change on to collaborators, any of which may be absent. A call
 * without its target does nothing or gives a neutral answer, so callers need no checks of their
 * own. The list is locked anew on each call, which makes list calls harmless before attach and
 * after the list is gone. Errors from saving or removing the default URL stop here, while one from
 * loading it reaches the caller.
 */
#include "lockers/changes/LockerChangeServices.h"

#include "core/ports/VisibleFilesPort.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/ports/LocalChangeSyncRequesting.h"
#include "shell/InactivityServiceProtocol.h"

namespace cofferix {

LockerChangeServices::LockerChangeServices(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

bool LockerChangeServices::anyLockerSyncing() const {
    const auto list = m_list.lock();
    // Without a list the answer is false, the same as for a list in which nothing syncs.
    return list && list->anyLockerSyncing();
}

void LockerChangeServices::inputOutputOperationPerformed() {
    if (m_collaborators.inactivity) {
        m_collaborators.inactivity->inputOutputOperationPerformed() = true;
    }
}

QStringList LockerChangeServices::visibleFiles(const QStringList& paths) const {
    // Without the port the hidden-names filter still applies, so the paths are not passed through
    // unfiltered.
    return m_collaborators.visibleFiles ? m_collaborators.visibleFiles->filterVisibleFileUrls(paths)
                                        : SyncHiddenNamesFilter().filterVisibleFileUrls(paths);
}

void LockerChangeServices::syncLockerAfterLocalChange(const QString& lockerUuid, const QUrl& url) {
    if (m_collaborators.syncRequests) {
        m_collaborators.syncRequests->syncLockerAfterLocalChange(lockerUuid, url);
    }
}

void LockerChangeServices::removeLocker(const QUrl& containerURL) {
    // The locked pointer keeps the list alive until the call returns, even if its last other owner
    // lets go meanwhile.
    if (const auto list = m_list.lock()) {
        list->removeLocker(containerURL);
    }
}

void LockerChangeServices::mountLockerAndMarkItAsPresented(const QUrl& containerURL,
                                                           LockerType type, int retryCount) {
    if (const auto list = m_list.lock()) {
        list->mountLockerAndMarkItAsPresented(containerURL, std::nullopt, type, retryCount);
    }
}

std::optional<QUrl> LockerChangeServices::defaultLockerURL() const {
    return m_collaborators.loadDefaultLockerURL ? m_collaborators.loadDefaultLockerURL()
                                                : std::nullopt;
}

void LockerChangeServices::saveDefaultLockerURL(const QUrl& url) {
    if (!m_collaborators.storeDefaultLockerURL) {
        return;
    }
    try {
        // The fully encoded form keeps special characters escaped, for example a space as %20, so
        // the text can be parsed back into the same URL.
        m_collaborators.storeDefaultLockerURL(url.toString(QUrl::FullyEncoded));
    } catch (...) {
        // The default stays as it was; the locker itself has moved either way.
    }
}

void LockerChangeServices::removeDefaultLockerURL() {
    if (!m_collaborators.eraseDefaultLockerURL) {
        return;
    }
    try {
        m_collaborators.eraseDefaultLockerURL();
    } catch (...) {
        // A removal failure is ignored: the stored URL names no locker any more.
    }
}

}  // namespace cofferix
