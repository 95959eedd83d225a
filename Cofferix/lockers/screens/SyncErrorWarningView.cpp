#include "lockers/screens/SyncErrorWarningView.h"

#include "lockers/screens/PanelContentView.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

SyncErrorWarningView::SyncErrorWarningView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("warningView"));
    const PanelContentView content = addPanelContentView(this, QBoxLayout::TopToBottom, true);
    m_contentView = content.view;
    m_textLabel = uikit::LockerLabel::makeWrapping(m_contentView);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->configure(uikit::localizedString(QStringLiteral("read_only_error_view_warning")),
                           uikit::LockerLabelDTO::regular11White60());
    content.layout->addWidget(m_textLabel);
}

}  // namespace cofferix
