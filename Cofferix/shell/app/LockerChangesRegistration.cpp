/*
 * Wires the change, deletion and rename of lockers to the core client, the cloud reconciler and
 * the user's list, and builds the two actions that open the rename dialog and the deletion panel.
 * The register functions store the services in the dependency set, and the openers look them up
 * there. An opener resolves its services once, so they must be stored before it is made; one that
 * finds no service yields a closure that does nothing. The window, by contrast, is asked for each
 * time a closure runs.
 */
#include "shell/app/LockerChangesRegistration.h"

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "browser/files/BrowserItemRemoval.h"
#include "common/CommonError.h"
#include "core/CXCoreDeleteLockerService.h"
#include "core/CXCoreRenameLockerService.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "core/ports/VisibleFilesPort.h"
#include "foundation/DependencyResolver.h"
#include "foundation/DependencySet.h"
#include "lockers/changes/LockerChangeServices.h"
#include "lockers/changes/LockerDeletionFlow.h"
#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/changes/LockerRenameFlow.h"
#include "lockers/changes/LockerRenamer.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/ports/LocalChangeSyncRequesting.h"
#include "lockers/runtime/Locker.h"
#include "lockers/screens/LockerDeletionViewController.h"
#include "lockers/screens/LockerRenamePanel.h"
#include "shell/DialogPresenter.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

// The collaborators go in by position, so their order here is that of the struct's fields. The
// last three callbacks read, save and remove the default locker URL, and fetch the shared keychain
// store at each call.
std::shared_ptr<LockerChangeServices> makeLockerChangeServices(DependencySet& set) {
    return std::make_shared<LockerChangeServices>(LockerChangeServices::Collaborators{
        set.resolve<InactivityServiceProtocol>(), std::make_shared<SyncHiddenNamesFilter>(),
        std::make_shared<NoLocalChangeSync>(),
        [] { return KeychainStringStore::shared().defaultLockerURL(); },
        [](const QString& url) {
            KeychainStringStore::shared().saveString(KeychainValueKey::defaultLockerURL, url);
        },
        [] { KeychainStringStore::shared().remove(KeychainValueKey::defaultLockerURL); }});
}

void registerDeleteLockerService(DependencySet& set) {
    set.store<CXCoreDeleteLockerService>(CXCoreDeleteLockerService::make(
        set.require<CXCoreClientProtocol>(), std::make_shared<BrowserItemRemoval>(),
        set.require<CloudLockersListReconcilerPort>()));
}

void registerRenameLockerService(DependencySet& set) {
    const auto flow = std::make_shared<LockerRenameFlow>(LockerRenameFlow::Collaborators{
        set.require<CloudLockersListReconcilerPort>(), &Tracker::trackEvent, &vexo::appLogger()});
    // Attached before the service is stored, so that whoever resolves the rename gets a flow that
    // already has its list.
    flow->attach(set.require<UserLockersHandler>());
    set.store<CXCoreRenameLockerService>(
        std::make_shared<CXCoreRenameLockerService>(set.require<CXCoreClientProtocol>(), flow));
}

namespace {

// The closure shares ownership of the presenter. Without one an alert is dropped, and the button
// pressed is ignored, as these alerts only inform.
std::function<void(const uikit::AlertInformationDataProviding&)> alerts(
    std::shared_ptr<DialogPresenter> dialogs) {
    return [dialogs](const uikit::AlertInformationDataProviding& alert) {
        if (dialogs) {
            dialogs->showAlert(alert, [](DialogPresenter::AlertButton) {});
        }
    };
}

// Shared: the folder item is not the user's own, or other users hold keys to it.
bool isShared(const FolderItemsStorageProtocol* folderItems, const Locker& locker) {
    // A null storage and a storage without items both count as not shared.
    const auto items = folderItems ? folderItems->items() : nullptr;
    if (!items) {
        return false;
    }
    // Both ids are lowered, so "AB-1" and "ab-1" match. The first match decides, and a locker
    // without a folder item is not shared.
    const QString wanted = locker.uuid().toLower();
    for (const api::LockerItem& item : *items) {
        if (QString::fromStdString(item.id).toLower() == wanted) {
            // An own item with one key is not shared, and with two it is. An item of another owner
            // is shared whatever its keys.
            return !item.isOwner() || (item.keys && item.keys->size() > 1);
        }
    }
    return false;
}

}  // namespace

std::function<void(const std::shared_ptr<Locker>&)> lockerRenameOpener(
    DependencyResolver& resolver) {
    const auto windows = resolver.resolve<MainWindowAccessProviderProtocol>();
    const auto service = resolver.resolve<CXCoreRenameLockerService>();
    const auto showAlert = alerts(resolver.resolve<DialogPresenter>());
    // One renamer serves the dialogs opened through this closure.
    const auto renamer = service ? std::make_shared<LockerRenamer>(service) : nullptr;
    return [windows, renamer, showAlert](const std::shared_ptr<Locker>& locker) {
        // Asked for at each call, since the window may have been made or closed after the opener
        // was built.
        QWidget* window = windows ? windows->firstMainWindow() : nullptr;
        if (!window || !renamer || !locker) {
            return;
        }
        LockerRenamePanel::presentRenamePanel(
            window, locker,
            {[renamer](const RenameLockerHandlerParams& params,
                       std::function<void(const std::optional<QString>&)> done) {
                 renamer->rename(params, std::move(done));
             },
             showAlert});
    };
}

std::function<void(const std::shared_ptr<Locker>&)> lockerDeletionOpener(
    DependencyResolver& resolver) {
    const auto windows = resolver.resolve<MainWindowAccessProviderProtocol>();
    const auto service = resolver.resolve<CXCoreDeleteLockerService>();
    const auto folderItems = resolver.resolve<FolderItemsStorageProtocol>();
    // Held weakly, so that an opener kept by the user interface does not keep the list alive.
    const std::weak_ptr<UserLockersHandler> list = resolver.resolve<UserLockersHandler>();
    const auto dialogs = resolver.resolve<DialogPresenter>();
    const auto showError = [showAlert = alerts(dialogs)](const CommonError& error) {
        showAlert({error.errorDescription(), std::nullopt,
                   uikit::localizedString(QStringLiteral("close")), std::nullopt});
    };
    return [windows, service, folderItems, list, showError](const std::shared_ptr<Locker>& locker) {
        QWidget* window = windows ? windows->firstMainWindow() : nullptr;
        if (!window || !service || !locker) {
            return;
        }
        // Tracked after the checks and before the user confirms: it counts opened panels, not
        // finished deletions.
        Tracker::trackEvent(lockerEvent(EventAction::deleteLockerIntent, locker->type()));
        // The user's results store at this moment; none: nothing to forget.
        auto viewModel = std::make_shared<LockerDeletionViewModel>(
            LockerDeletionViewModel::Collaborators{
                PersistentStorage::shared()->syncMetadataStorage(), folderItems,
                std::make_shared<BrowserItemRemoval>(),
                [service](const QString& id, const QUrl& url) {
                    return service->deleteLocker(id, url);
                },
                showError, &vexo::appLogger()},
            locker, isShared(folderItems.get(), *locker));
        // Set before the panel is presented, so that the list's removal is in place before the
        // user can act. Whether the locker is shared was settled just above, once for this panel.
        viewModel->onDelete = removeDeletedLockerFromList(list, &Tracker::trackEvent);
        LockerDeletionViewController::present(window, viewModel, showError);
    };
}

}  // namespace cofferix
