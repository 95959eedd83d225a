#include "shell/MainWindowCoordinator.h"

#include "foundation/AppDependencies.h"
#include "lockers/list/UserLockersHandler.h"
#include "shell/MainWindow.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {

namespace {

// The window over the stored default folder, the user's locker list and the key validator.
MainWindowCollaborators applicationWindowCollaborators(DependencyResolver& resolver) {
    const std::weak_ptr<UserLockersHandler> lockers =
        resolver.resolveIfRegistered<UserLockersHandler>();
    MainWindowCollaborators collaborators;
    collaborators.defaultLockerURL = [] {
        return KeychainStringStore::shared().defaultLockerURL();
    };
    collaborators.addLockersListListener = [lockers](QObject* context,
                                                     std::function<void()> listener) {
        if (const auto list = lockers.lock()) {
            QObject::connect(list.get(), &UserLockersHandler::userLockersListChanged, context,
                             std::move(listener));
        }
    };
    collaborators.keyGate = resolver.resolveIfRegistered<SecretKeyGate>();
    collaborators.presentFirstLocker = [lockers] {
        if (const auto list = lockers.lock()) {
            list->presentFirstLocker();
        }
    };
    return collaborators;
}

}  // namespace

MainWindow* MainWindowCoordinator::openMainWindow(MainViewModel& viewModel) {
    DependencyResolver& resolver = AppDependencies::shared();
    auto coordinator = resolver.resolve<ModalViewsCoordinatorProtocol>();
    auto* window = new MainWindow(viewModel, std::move(coordinator), m_screens,
                                  applicationWindowCollaborators(resolver));
    window->show();
    return window;
}

}  // namespace cofferix
