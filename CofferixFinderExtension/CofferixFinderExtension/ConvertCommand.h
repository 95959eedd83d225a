#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "CofferixFinderExtension/FinderSync.h"

namespace cofferixfinder {

// What the command `cofferix-convert` reads besides its arguments.
struct ConvertEnvironment {
    QByteArray home;
    // NAUTILUS_SCRIPT_SELECTED_URIS; none when it is not set.
    std::optional<QByteArray> selectedURIs;
    QString hostName;
    // The user's data folder ($XDG_DATA_HOME) and this helper's own absolute path, for
    // --install-user-actions.
    QString dataHome;
    QString helper;
};

// cofferix-convert PATH...          the selected paths (a Dolphin service menu)
// cofferix-convert --from-uris      the selection of a Nautilus script
// cofferix-convert --install-user-actions
// The exit status: 0 done, 1 refused or failed (one line on standard error), 2 usage.
int runConvertCommand(const QList<QByteArray>& arguments, const ConvertEnvironment& environment,
                      const FinderSync& finder);

}  // namespace cofferixfinder
