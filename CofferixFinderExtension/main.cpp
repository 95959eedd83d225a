// cofferix-convert: the file managers' "Convert to locker", which hands the selected folders to
// Cofferix (see ConvertCommand.h).
#include <QCoreApplication>
#include <QStandardPaths>
#include <QSysInfo>

#include "CofferixFinderExtension/ConvertCommand.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The paths as the file manager's bytes: a name need not be UTF-8.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
    cofferixfinder::ConvertEnvironment environment{
        qgetenv("HOME"),
        qEnvironmentVariableIsSet("NAUTILUS_SCRIPT_SELECTED_URIS")
            ? std::optional(qgetenv("NAUTILUS_SCRIPT_SELECTED_URIS"))
            : std::nullopt,
        QSysInfo::machineHostName(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QCoreApplication::applicationFilePath()};
    return cofferixfinder::runConvertCommand(arguments, environment, cofferixfinder::FinderSync());
}
