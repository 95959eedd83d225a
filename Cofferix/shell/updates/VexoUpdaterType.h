#pragma once

#include "foundation/ServiceName.h"

class QObject;

namespace cofferix {

class StandardUpdaterController;
class UpdateEngine;

// The software-update service the rest of the application calls. GUI thread.
class VexoUpdaterType {
public:
    virtual ~VexoUpdaterType() = default;

    // The standard flow and the forced flow's engine, each made on first use.
    virtual StandardUpdaterController& controller() = 0;
    virtual UpdateEngine& updater() = 0;
    // The check-for-updates menu action.
    virtual void checkForUpdates(QObject* sender = nullptr) = 0;
    // Once, when launching finishes.
    virtual void start() = 0;
    // An update installs (in either flow): the process then ends without questions.
    virtual bool isUpdateInProgress() const = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, VexoUpdaterType);
