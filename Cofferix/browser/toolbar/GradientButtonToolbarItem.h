#pragma once

#include <QIcon>
#include <QWidgetAction>
#include <optional>

#include "browser/toolbar/ToolbarInteractionHandlerResult.h"

namespace uikit {
class LockerButton;
}

namespace cofferix {

// A toolbar button with an image on the toolbar's rounded fill; a click reports its type and
// the button to the interaction. The item owns the button until a toolbar takes it.
class GradientButtonToolbarItem : public QWidgetAction {
    Q_OBJECT
public:
    GradientButtonToolbarItem(LockerToolbarItemType type, const QIcon& image,
                              ToolbarInteraction iteraction,
                              const std::optional<QString>& toolTip = std::nullopt,
                              QObject* parent = nullptr);

    LockerToolbarItemType item() const { return m_item; }
    uikit::LockerButton* button() const { return m_button; }

    // The button's tooltip (shadowing QAction's, which the button would not show).
    QString toolTip() const;
    void setToolTip(const QString& toolTip);

    void clickAction();

private:
    LockerToolbarItemType m_item;
    ToolbarInteraction m_iteraction;
    uikit::LockerButton* m_button;
};

// An empty item that only takes room: the type's width by the toolbar's height.
class ToolbarSpace : public QWidgetAction {
    Q_OBJECT
public:
    explicit ToolbarSpace(LockerToolbarItemType type, QObject* parent = nullptr);
};

}  // namespace cofferix
