/*
 * Creates a view model and a panel for each call and opens the panel as a window-modal sheet over
 * the main controller.
 */
#include "lockers/screens/ReadOnlyErrorViewCoordinator.h"

#include "lockers/readonly/ReadOnlyErrorViewModel.h"
#include "lockers/screens/ReadOnlyErrorViewController.h"

namespace cofferix {

ReadOnlyErrorViewCoordinator::ReadOnlyErrorViewCoordinator(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

// Also returns null without a locker. makeDecryptionHandler must be set, as it is called
// unchecked.
ReadOnlyErrorViewController* ReadOnlyErrorViewCoordinator::showReadOnlyError(
    const std::shared_ptr<Locker>& locker, std::vector<CXCoreSyncFileResult> files,
    std::weak_ptr<SyncErrorViewFileDelegate> fileDelegate) {
    if (!mainController || !locker) {
        return nullptr;
    }
    auto viewModel = std::make_shared<ReadOnlyErrorViewModel>(
        locker, std::move(files),
        ReadOnlyErrorViewModel::Collaborators{
            m_collaborators.syncStarter, m_collaborators.fileOperationsCounter,
            m_collaborators.makeDecryptionHandler(), std::move(fileDelegate), m_collaborators.track,
            m_collaborators.logger});
    auto* controller = new ReadOnlyErrorViewController(std::move(viewModel), mainController);
    // The flag and modality must be set before open(), which returns at once without waiting for a
    // choice. With WA_DeleteOnClose the returned pointer is valid only until the panel closes, so
    // callers shouldn't keep it unguarded.
    controller->setWindowFlag(Qt::Sheet);
    controller->setWindowModality(Qt::WindowModal);
    controller->setAttribute(Qt::WA_DeleteOnClose);
    controller->open();
    return controller;
}

}  // namespace cofferix
