/*
 * Out-of-line parts of the recording fakes. The delegate methods turn each call into one line of
 * text in a shared list, so a test can compare the order of calls across several fakes. The
 * presenter methods keep the panel requests and callbacks, and answer the stored questions first
 * in, first out.
 */
#include "ShellFakes.h"

namespace cofferix::testing {

void RecordingMainViewModelDelegate::didChangeState(MainViewModelState state) {
    *m_events << QStringLiteral("didChangeState:") + toString(state);
}
void RecordingMainViewModelDelegate::didCompleteUnlock() {
    *m_events << QStringLiteral("didCompleteUnlock");
}

void RecordingMainViewModelDelegate::didLogOut() {
    *m_events << QStringLiteral("didLogOut");
}
void RecordingMainViewModelDelegate::didLockApplication() {
    *m_events << QStringLiteral("didLockApplication");
}
// Only the kind is recorded, and only noChange gets a suffix; all other choices read the same in
// the list.
void RecordingMainViewModelDelegate::presentUnlockScreen(const UnlockScreenChoice& choice) {
    *m_events << (choice.kind == UnlockScreenChoice::Kind::noChange
                      ? QStringLiteral("presentUnlockScreen:noChange")
                      : QStringLiteral("presentUnlockScreen"));
}
void RecordingMainViewModelDelegate::openMainWindow() {
    *m_events << QStringLiteral("openMainWindow");
}
void RecordingMainViewModelDelegate::showLockerMigration(MigrationFlowViewModel*,
                                                         const CXSecretBytes&, const CXSecretBytes&,
                                                         bool restart) {
    *m_events << (restart ? QStringLiteral("showLockerMigration:restart=true")
                          : QStringLiteral("showLockerMigration:restart=false"));
}

void RecordingDialogPresenter::chooseFolder(const PanelRequest& request,
                                            std::function<void(QString)> onChosen) {
    // Wraps the single-path callback to fit the list callback that panels share. An empty list
    // yields an empty QString through value(0), which is how a test plays a cancelled panel.
    panels.push_back({QStringLiteral("folder"), request,
                      [onChosen](const QStringList& paths) { onChosen(paths.value(0)); }});
}
void RecordingDialogPresenter::saveFile(const PanelRequest& request,
                                        std::function<void(QString)> onChosen) {
    panels.push_back({QStringLiteral("save"), request,
                      [onChosen](const QStringList& paths) { onChosen(paths.value(0)); }});
}

bool RecordingDialogPresenter::answer(Answer answer) {
    if (questions.empty()) {
        return false;
    }
    // The entry is moved out and erased before its callback runs, because the callback may ask
    // again and grow the vector. A nested answer() then reaches the next question, not this one.
    const Asked asked = std::move(questions.front());
    questions.erase(questions.begin());
    asked.onAnswer(answer);
    return true;
}

}  // namespace cofferix::testing
