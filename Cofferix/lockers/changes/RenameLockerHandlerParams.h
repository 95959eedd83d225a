#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/ports/LockerRenameFlowPort.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {

// One rename of a locker as the list asks for it: the folder before and after, the locker and
// the new name for the core.
struct RenameLockerHandlerParams {
    struct URLs {
        QUrl old;
        QUrl newURL;
        std::function<void()> actionIfInvalidCharacters;
    };
    URLs urls;
    std::shared_ptr<Locker> locker;
    QString newName;

    // The request the core's rename service hands to the rename flow.
    LockerRenameRequest request() const {
        return {locker ? locker->uuid() : QString(),
                newName,
                locker && locker->type() == LockerType::cloud,
                urls.old,
                urls.newURL,
                urls.actionIfInvalidCharacters};
    }
};

}  // namespace cofferix
