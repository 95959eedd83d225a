#include "uikit/tooltips/ToolTipViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"

namespace uikit {

ToolTipViewController::ToolTipViewController(ToolTip toolTipDTO, QWidget* parent)
    : QWidget(parent),
      m_toolTipDTO(std::move(toolTipDTO)),
      m_titleLabel(LockerLabel::makeWrapping(this)),
      m_subtitleLabel(LockerLabel::makeWrapping(this)),
      m_primaryButton(new LockerButton(this)),
      m_secondaryButton(new LockerButton(this)) {
    setObjectName(QStringLiteral("ToolTipViewController"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_secondaryButton->setObjectName(QStringLiteral("secondaryButton"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(m_titleLabel);
    column->addWidget(m_subtitleLabel);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_secondaryButton);
    buttons->addWidget(m_primaryButton);
    column->addSpacing(6);
    column->addLayout(buttons);

    connect(m_primaryButton, &QPushButton::clicked, this, [this] {
        if (m_onPrimaryButtonClick) {
            m_onPrimaryButtonClick();
        }
    });
    connect(m_secondaryButton, &QPushButton::clicked, this, [this] {
        if (m_onSecondaryButtonClick) {
            m_onSecondaryButtonClick();
        }
    });
    fill();
}

void ToolTipViewController::fill() {
    m_titleLabel->configure(m_toolTipDTO.title, LockerLabelDTO::regular14White85());
    m_subtitleLabel->configure(m_toolTipDTO.subtitle, LockerLabelDTO::regular12White60());
    if (m_toolTipDTO.secondaryButtonText) {
        m_secondaryButton->configure(*m_toolTipDTO.secondaryButtonText,
                                     LockerButtonDTO::textLink());
    }
    m_secondaryButton->setVisible(m_toolTipDTO.secondaryButtonText.has_value());
    if (m_toolTipDTO.primaryButtonText) {
        m_primaryButton->configure(*m_toolTipDTO.primaryButtonText,
                                   LockerButtonDTO::primaryLarge());
    }
    m_primaryButton->setVisible(m_toolTipDTO.primaryButtonText.has_value());
    m_onPrimaryButtonClick = m_toolTipDTO.onPrimaryButtonClick;
    m_onSecondaryButtonClick = m_toolTipDTO.onSecondaryButtonClick;
}

}  // namespace uikit
