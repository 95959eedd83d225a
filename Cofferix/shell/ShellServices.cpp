#include "shell/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "VexoLogger/Logger.h"
#include "foundation/AppDependencies.h"
#include "shell/KitBridges.h"
#include "shell/ModalViewsCoordinator.h"
#include "uikit/strings/Localization.h"

static void initApplicationResources() {
    Q_INIT_RESOURCE(cofferix);
}

namespace cofferix {

void installKitServices() {
    static ShellKitLogger logger;
    static StoredKitSettings settings(PersistentStorage::shared());
    static ShellFileNameRules fileNameRules;
    static const std::shared_ptr<ModalViewsCoordinatorProtocol> coordinator =
        dependencyResolver().resolve<ModalViewsCoordinatorProtocol>();
    uikit::KitServices::registerLogger(&logger);
    uikit::KitServices::registerSettings(&settings);
    uikit::KitServices::registerFileNameRules(&fileNameRules);
    uikit::KitServices::registerModalCoordinator(coordinator.get());
}

void loadApplicationStrings() {
    initApplicationResources();
    QFile file(QStringLiteral(":/cofferix/strings/Localizable.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("The application's string table is missing");
    }
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QString> entries;
    for (auto it = table.begin(); it != table.end(); ++it) {
        entries.insert(it.key(), it.value().toString());
    }
    uikit::StringTable::main().add(entries);
}

}  // namespace cofferix
