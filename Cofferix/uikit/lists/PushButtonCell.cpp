/*
 * Shows one or two buttons in a row. configure styles them through styleFor, stores the callbacks
 * for the click handlers and records the wanted placement in two ConstraintPairs, which
 * applyLayout turns into the alignment of the row.
 */
#include "uikit/lists/PushButtonCell.h"

#include <QHBoxLayout>

#include "uikit/controls/LockerButton.h"

namespace uikit {

LockerButtonDTO PushButtonCell::styleFor(ButtonType type) {
    switch (type) {
        case ButtonType::primary:
            return LockerButtonDTO::primary();
        case ButtonType::secondary:
            return LockerButtonDTO::compactGrey();
        case ButtonType::link:
            break;
    }
    // Link leaves the switch and gets a style built field by field, while the other two types
    // return ready ones.
    LockerButtonDTO::Spec link;
    link.buttonType = LockerButtonDTO::ButtonType::MomentaryPushIn;
    link.fontSize = 11;
    link.fontColor = Palette::linkLavender();
    link.weight = FontWeight::Regular;
    link.maskedCorners = AllCorners;
    link.cornerRadius = 3.5;
    link.borderColor = Qt::transparent;
    link.underlineStyle = 1;
    return LockerButtonDTO(link);
}

PushButtonCell::PushButtonCell(QWidget* parent)
    : QWidget(parent),
      m_firstButton(new LockerButton(this)),
      m_secondButton(new LockerButton(this)),
      m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("PushButtonCell"));
    m_firstButton->setObjectName(QStringLiteral("firstButton"));
    m_secondButton->setObjectName(QStringLiteral("secondButton"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    // Added first, the second button stands to the left of the first one in a left-to-right
    // layout.
    m_row->addWidget(m_secondButton);
    m_row->addWidget(m_firstButton);
    // The handlers read the stored callback at click time, so configure can replace it without
    // connecting again, which would make one click run it several times.
    connect(m_firstButton, &QPushButton::clicked, this, [this] {
        if (m_onFirstButtonClick) {
            m_onFirstButtonClick();
        }
    });
    connect(m_secondButton, &QPushButton::clicked, this, [this] {
        if (m_onSecondButtonClick) {
            m_onSecondButtonClick();
        }
    });
    // Both pairs start at 250 against 750, so the second alternative wins and an unconfigured cell
    // has its buttons centred at the bottom.
    applyLayout();
}

void PushButtonCell::configure(const CellPresentable& record) {
    const auto* dto = record.as<PushButtonCellDTO>();
    if (!dto) {
        return;
    }
    m_firstButton->configure(dto->firstButtonTitle, styleFor(dto->firstButtonType));
    if (dto->secondButtonTitle) {
        m_secondButton->configure(*dto->secondButtonTitle, styleFor(dto->secondButtonType));
    }
    m_secondButton->setHidden(!dto->secondButtonTitle);
    // Both callbacks are overwritten even by empty ones, so a reused cell never runs those of its
    // previous record.
    m_onFirstButtonClick = dto->onFirstButtonClick;
    m_onSecondButtonClick = dto->onSecondButtonClick;
    m_sideOrCenter.setFirstWins(!dto->centerAlignment);
    m_middleOrBottom.setFirstWins(dto->firstButtonType != ButtonType::link);
    applyLayout();
}

void PushButtonCell::applyLayout() {
    const Qt::Alignment horizontal = m_sideOrCenter.firstWins() ? Qt::AlignRight : Qt::AlignHCenter;
    const Qt::Alignment vertical =
        m_middleOrBottom.firstWins() ? Qt::AlignVCenter : Qt::AlignBottom;
    m_row->setAlignment(horizontal | vertical);
}

}  // namespace uikit
