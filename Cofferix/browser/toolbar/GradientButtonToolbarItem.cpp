/*
 * Wraps a styled button in a QWidgetAction and turns a click into a call of the interaction with
 * the item's type and button. The type alone decides the object name and minimum size, both for
 * the button item and for the empty spacer.
 */
#include "browser/toolbar/GradientButtonToolbarItem.h"

#include <utility>

#include "uikit/controls/LockerButton.h"

namespace cofferix {
namespace {

uikit::LockerButtonDTO gradientButtonStyle() {
    return uikit::LockerButtonDTO({
        .buttonType = uikit::LockerButtonDTO::ButtonType::MomentaryPushIn,
        .fontSize = 12,
        .fontColor = Qt::white,
        .shouldUseShadows = true,
        .kernValue = 0,
        .backgroundColor = QColor(74, 79, 87),
        .maskedCorners = uikit::AllCorners,
        .cornerRadius = 6,
        .borderWidth = 0,
        .borderColor = Qt::black,
        .horizontalInset = 18,
        .verticalInset = 2,
        .handlesReturnKey = false,
        .alignment = uikit::LockerButtonDTO::Alignment::Center,
    });
}

}  // namespace

GradientButtonToolbarItem::GradientButtonToolbarItem(LockerToolbarItemType type, const QIcon& image,
                                                     ToolbarInteraction iteraction,
                                                     const std::optional<QString>& toolTip,
                                                     QObject* parent)
    : QWidgetAction(parent),
      m_item(type),
      m_iteraction(std::move(iteraction)),
      m_button(new uikit::LockerButton) {
    setObjectName(toolbarItemIdentifier(type));
    m_button->setObjectName(toolbarItemIdentifier(type));
    m_button->setIcon(image);
    m_button->configure(QString(), gradientButtonStyle(), toolTip);
    m_button->setMinimumSize(toolbarItemMinimumSize(type));
    // With `this` as the context object, the connection ends when the item is destroyed.
    connect(m_button, &QAbstractButton::clicked, this, [this] { clickAction(); });
    // The action takes ownership of the button here, which is why nothing in this class deletes
    // it.
    setDefaultWidget(m_button);
}

QString GradientButtonToolbarItem::toolTip() const {
    return m_button->toolTip();
}

// Writes both copies: QAction::toolTip is not virtual, so a caller holding a QAction pointer reads
// the action's own text and not the button's.
void GradientButtonToolbarItem::setToolTip(const QString& toolTip) {
    m_button->setToolTip(toolTip);
    QWidgetAction::setToolTip(toolTip);
}

void GradientButtonToolbarItem::clickAction() {
    // An item may be built with a null interaction, and its click then does nothing. Otherwise the
    // search query and view type of the result stay empty.
    if (m_iteraction) {
        m_iteraction({.toolbarItemType = m_item, .view = m_button});
    }
}

ToolbarSpace::ToolbarSpace(LockerToolbarItemType type, QObject* parent) : QWidgetAction(parent) {
    setObjectName(toolbarItemIdentifier(type));
    auto* view = new QWidget;
    view->setObjectName(toolbarItemIdentifier(type));
    view->setMinimumSize(toolbarItemMinimumSize(type));
    setDefaultWidget(view);
}

}  // namespace cofferix
