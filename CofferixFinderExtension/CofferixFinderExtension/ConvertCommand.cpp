#include "CofferixFinderExtension/ConvertCommand.h"

#include <cstdio>

#include "CofferixFinderExtension/Selection.h"
#include "CofferixFinderExtension/UserActions.h"

namespace cofferixfinder {

namespace {

void printError(const QString& line) {
    std::fprintf(stderr, "cofferix-convert: %s\n", qUtf8Printable(line));
}

}  // namespace

int runConvertCommand(const QList<QByteArray>& arguments, const ConvertEnvironment& environment,
                      const FinderSync& finder) {
    if (arguments == QList<QByteArray>{"--install-user-actions"}) {
        const ScriptInstall install =
            installNautilusScript(environment.dataHome, environment.helper);
        if (install.outcome == ScriptOutcome::failed) {
            printError(install.error);
            return 1;
        }
        return 0;
    }
    Selection selection;
    if (arguments == QList<QByteArray>{"--from-uris"}) {
        if (!environment.selectedURIs) {
            printError(
                QStringLiteral("NAUTILUS_SCRIPT_SELECTED_URIS is not set: nothing converted"));
            return 1;
        }
        selection =
            selectionFromURIs(*environment.selectedURIs, environment.home, environment.hostName);
    } else {
        // Every path is absolute: anything else that starts with a dash is a mistyped option.
        if (arguments.isEmpty() || arguments.first().startsWith('-')) {
            std::fputs("usage: cofferix-convert PATH... | --from-uris | --install-user-actions\n",
                       stderr);
            return 2;
        }
        selection = selectionFromPaths(arguments, environment.home);
    }
    if (selection.refusal) {
        printError(*selection.refusal);
        return 1;
    }
    finder.convertAction(selection.paths);
    return 0;
}

}  // namespace cofferixfinder
