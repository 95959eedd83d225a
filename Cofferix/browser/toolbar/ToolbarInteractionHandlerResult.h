#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "browser/models/ViewType.h"
#include "browser/toolbar/LockerToolbarItemType.h"

namespace cofferix {

// What the user acted on in the toolbar, handed to the toolbar's interaction handler.
struct ToolbarInteractionHandlerResult {
    LockerToolbarItemType toolbarItemType;
    std::optional<QString> searchQuery;
    // The control that was used; none once it is gone.
    QPointer<QWidget> view;
    std::optional<ViewType> viewType;
};

using ToolbarInteraction = std::function<void(const ToolbarInteractionHandlerResult&)>;

}  // namespace cofferix
