/*
 * Fills a settings row from a record. The constructor builds the widgets once, and configure()
 * then rewrites their text, visibility and click handler for each record, so a row can be reused.
 * Centring is kept in m_centering, which applyLayout() turns into layout settings, so it has to
 * run after that state changes.
 */
#include "uikit/lists/TextCell.h"

#include <QHBoxLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"

namespace uikit {

TextCell::TextCell(QWidget* parent)
    : QWidget(parent),
      m_titleLabel(new LockerLabel(this)),
      m_subtitleLabel(new LockerLabel(this)),
      m_primaryButton(new LockerButton(this)),
      m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("TextCell"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_titleLabel);
    m_row->addWidget(m_subtitleLabel);
    m_row->addWidget(m_primaryButton);
    connect(m_primaryButton, &QPushButton::clicked, this, [this] {
        // A record may bring no handler, and calling an empty std::function throws.
        if (m_onButtonClick) {
            m_onButtonClick();
        }
    });
    applyLayout();
}

void TextCell::configure(const CellPresentable& record) {
    const auto* dto = record.as<TextCellDTO>();
    // A record of another type leaves the row as it was.
    if (!dto) {
        return;
    }
    m_titleLabel->configure(dto->title, LockerLabelDTO::regular13White85());
    if (dto->subtitle) {
        m_subtitleLabel->configure(dto->subtitle, LockerLabelDTO::regular13White85());
        m_subtitleLabel->setToolTip(dto->subtitleToolTip.value_or(QString()));
    }
    m_titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An absent subtitle only hides the label; its former text and tooltip stay in it until a
    // record with a subtitle replaces them.
    m_subtitleLabel->setHidden(!dto->subtitle);
    m_primaryButton->setHidden(!dto->buttonTitle);
    m_centering.setFirstWins(dto->isLogOutState);
    if (dto->buttonTitle) {
        m_primaryButton->configure(*dto->buttonTitle, LockerButtonDTO::compactGreySmall());
    }
    // Assigned even when empty, so the previous record's handler can't run for this one.
    m_onButtonClick = dto->onButtonClick;
    applyLayout();
}

void TextCell::applyLayout() {
    // Not centred: the title column ends at the middle, the value starts after it.
    m_row->setAlignment(m_centering.firstWins() ? Qt::AlignHCenter : Qt::Alignment());
    m_row->setStretchFactor(m_titleLabel, m_centering.firstWins() ? 0 : 1);
}

}  // namespace uikit
