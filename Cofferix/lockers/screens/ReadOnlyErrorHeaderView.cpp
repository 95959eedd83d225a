/*
 * Stacks two wrapping labels, title above description, in a transparent content view, and leaves
 * their text and style to the panel.
 */
#include "lockers/screens/ReadOnlyErrorHeaderView.h"

#include "lockers/screens/PanelContentView.h"
#include "uikit/controls/LockerLabel.h"

namespace cofferix {

ReadOnlyErrorHeaderView::ReadOnlyErrorHeaderView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("headerView"));
    const PanelContentView content = addPanelContentView(this, QBoxLayout::TopToBottom, false);
    m_contentView = content.view;
    QBoxLayout* column = content.layout;
    column->setSpacing(6);
    // The labels get no text here; until configure() is called on them through the accessors, the
    // header has nothing to show.
    m_topTitle = uikit::LockerLabel::makeWrapping(m_contentView);
    m_topTitle->setObjectName(QStringLiteral("topTitle"));
    m_descriptionLabel = uikit::LockerLabel::makeWrapping(m_contentView);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    column->addWidget(m_topTitle);
    column->addWidget(m_descriptionLabel);
}

}  // namespace cofferix
