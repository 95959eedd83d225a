#pragma once

#include <QApplication>
#include <QString>

#include "uikit/alerts/AlertViewController.h"
#include "uikit/controls/LockerLabel.h"

namespace cofferix::testing {

// The alert of that title that shows now, if any.
inline uikit::AlertViewController* shownAlert(const QString& title) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = dynamic_cast<uikit::AlertViewController*>(widget);
        if (alert && alert->isVisible() && alert->titleLabel()->text() == title) {
            return alert;
        }
    }
    return nullptr;
}

}  // namespace cofferix::testing
