#pragma once

#include <QUrl>
#include <functional>

#include "common/analytics/TrackableEvent.h"
#include "forceupdate/ForceUpdateState.h"
#include "forceupdate/ForceUpdateStateContent.h"

namespace cofferix {

// The screen as its view model sees it.
class ForceUpdateViewControllerType {
public:
    virtual ~ForceUpdateViewControllerType() = default;
    virtual void showContent(const ForceUpdateStateContent& content) = 0;
};

// The state of the forced-update screen and what its two buttons do. None of its actions
// dismisses the screen. GUI thread.
class ForceUpdateViewModel {
public:
    struct Collaborators {
        // Reports a usage event; the tracker's by default.
        std::function<void(const TrackableEvent&)> track;
        // Opens a page in the browser; QDesktopServices by default.
        std::function<void(const QUrl&)> openURL;
        // The page the error state's button opens; the web site's Linux download page by
        // default. An invalid or relative URL makes that button do nothing.
        QUrl downloadPage;
        // Ends the application without its questions: terminateNowFlag, then the shell's
        // requestTermination, by default.
        std::function<void()> quit;
    };

    explicit ForceUpdateViewModel(Collaborators collaborators = {});

    ForceUpdateState currentState() const { return m_currentState; }

    // The screen, held weakly: it sets itself when its view is loaded and clears itself when it
    // goes. Not owned.
    ForceUpdateViewControllerType* view() const { return m_view; }
    void setView(ForceUpdateViewControllerType* view) { m_view = view; }

    // Set by the update driver before it needs an answer; a later one replaces it.
    std::function<void(ForceUpdateStateAction)> completionButtonAction;

    // Records the state, shows its content when the screen exists, and reports its event.
    void updateState(ForceUpdateState state);
    // The main button of the current state.
    void primaryAction();
    // Quit: the event, then the quit.
    void secondaryAction();

    // <website>/download/linux/.
    static QUrl linuxDownloadPage();

private:
    void answer(ForceUpdateStateAction action);
    void report(EventAction action) const;

    ForceUpdateState m_currentState = ForceUpdateState::update;
    ForceUpdateViewControllerType* m_view = nullptr;
    Collaborators m_collaborators;
};

}  // namespace cofferix
