/*
 * Decides what the forced-update screen shows and what its buttons lead to. State comes in through
 * updateState, which passes the content to the view and reports an event; button presses go out as
 * an answer to the driver's callback, an opened page or a quit. Answering does not change the
 * state: whoever receives the answer has to call updateState to move the screen on. Outside
 * effects pass through the collaborators, which the constructor completes, so the other methods
 * call them unchecked.
 */
#include "forceupdate/ForceUpdateViewModel.h"

#include <QDesktopServices>

#include "analytics/Tracker.h"
#include "foundation/DeploymentConfig.h"
#include "shell/Termination.h"

namespace cofferix {

// The path brings its own leading slash, so the configured base must end without one.
QUrl ForceUpdateViewModel::linuxDownloadPage() {
    return QUrl(DeploymentConfig::current().websiteBaseURL + QStringLiteral("/download/linux/"));
}

ForceUpdateViewModel::ForceUpdateViewModel(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    // Each default is filled in separately, so a caller can replace one collaborator and keep the
    // others.
    if (!m_collaborators.track) {
        m_collaborators.track = &Tracker::trackEvent;
    }
    if (!m_collaborators.openURL) {
        m_collaborators.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    }
    if (m_collaborators.downloadPage.isEmpty()) {
        m_collaborators.downloadPage = linuxDownloadPage();
    }
    if (!m_collaborators.quit) {
        // The flag skips the questions, not the clean-up of the termination.
        m_collaborators.quit = [] {
            // Set before the request, so the flag is already true when the termination starts.
            terminateNowFlag = true;
            requestTermination(TerminationOrigin::forceUpdate);
        };
    }
}

void ForceUpdateViewModel::report(EventAction action) const {
    m_collaborators.track(TrackableEvent{EventCategory::forceUpdate, action, QString(), 0,
                                         std::nullopt, std::nullopt, std::nullopt});
}

// The state is stored first, so code reached from showContent already reads the new one. Without a
// view the event is still reported, and setting the same state again shows and reports it again.
void ForceUpdateViewModel::updateState(ForceUpdateState state) {
    m_currentState = state;
    if (m_view) {
        m_view->showContent(ForceUpdateStateContent::forState(state));
    }
    report(eventAction(state));
}

void ForceUpdateViewModel::answer(ForceUpdateStateAction action) {
    // Calling an empty std::function throws, so a press without a callback is dropped here.
    if (completionButtonAction) {
        // The callback may replace itself.
        const auto callback = completionButtonAction;
        callback(action);
    }
}

void ForceUpdateViewModel::primaryAction() {
    switch (m_currentState) {
        case ForceUpdateState::update:
            answer(ForceUpdateStateAction::update);
            break;
        case ForceUpdateState::downloading:
            break;
        case ForceUpdateState::error:
            // Both checks are needed: "download/linux/" is a valid URL but a relative one, and
            // only the second check stops it.
            if (m_collaborators.downloadPage.isValid() &&
                !m_collaborators.downloadPage.isRelative()) {
                m_collaborators.openURL(m_collaborators.downloadPage);
            }
            break;
        case ForceUpdateState::restart:
            answer(ForceUpdateStateAction::restart);
            break;
    }
}

void ForceUpdateViewModel::secondaryAction() {
    // Reported before the quit, which may end the application. This works in every state, as the
    // state is not consulted.
    report(EventAction::forceUpdateQuitApp);
    m_collaborators.quit();
}

}  // namespace cofferix
