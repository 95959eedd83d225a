/*
 * Supplies the kit's services for tests from one shared set of doubles. reset() puts their state
 * back and registers them again, so a test may also have replaced a service. The set is a
 * function-local static, so the registered addresses stay valid between tests.
 */
#include "support/ShellDoubles.h"

namespace uikit::testing {

// An empty name holds no forbidden character and passes.
bool NineCharacterNameRules::hasForbiddenFileNameCharacters(const QString& name) const {
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : name) {
        if (forbidden.contains(c)) {
            return true;
        }
    }
    return false;
}

ShellDoubles& ShellDoubles::instance() {
    static ShellDoubles doubles;
    return doubles;
}

void ShellDoubles::reset() {
    settings.showFileExtension = false;
    logger.errors.clear();
    modalCoordinator.modalShown = false;
    KitServices::registerSettings(&settings);
    KitServices::registerLogger(&logger);
    KitServices::registerModalCoordinator(&modalCoordinator);
    KitServices::registerFileNameRules(&fileNameRules);
}

}  // namespace uikit::testing
