#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace uikit {

// The content of a guided hint: a title, an explanation and up to two buttons.
struct ToolTip {
    QString title;
    QString subtitle;
    std::optional<QString> primaryButtonText;    // absent hides the prominent button
    std::optional<QString> secondaryButtonText;  // absent hides the link-like button
    std::function<void()> onPrimaryButtonClick;
    std::function<void()> onSecondaryButtonClick;
};

}  // namespace uikit
