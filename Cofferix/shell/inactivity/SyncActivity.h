#pragma once

#include <QObject>

#include "foundation/ServiceName.h"

namespace cofferix {

// Whether any of the user's lockers syncs, and the moment the last one stops.
class SyncActivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SyncActivity() override = default;

    // Safe from any thread.
    virtual bool anySyncing() const = 0;

signals:
    // On the GUI thread, when anySyncing() has turned false.
    void syncingStopped();
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, SyncActivity);
