#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "common/analytics/EventAction.h"
#include "forceupdate/ForceUpdateState.h"

namespace cofferix {

// What the screen shows in one state; texts already translated.
struct ForceUpdateStateContent {
    QString title;
    QString description;
    QImage image;
    std::optional<QString> primaryButtonTitle;
    std::optional<QString> secondaryButtonTitle;
    bool showsActivity = false;

    static ForceUpdateStateContent forState(ForceUpdateState state);
};

// The usage event that reports the state's screen.
EventAction eventAction(ForceUpdateState state);

}  // namespace cofferix
