/*
 * Shows a check box record in a two-column grid, the title on the left and the check box above its
 * subtitle on the right. configure copies texts, state and callback from the record, and a later
 * click runs that callback through checkboxAction.
 */
#include "uikit/lists/CheckboxCell.h"

#include <QGridLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/lists/CellRecords.h"

namespace uikit {

CheckboxCell::CheckboxCell(QWidget* parent)
    : QWidget(parent),
      m_titleLabel(new LockerLabel(this)),
      m_checkbox(new LockerButton(this)),
      m_subtitleLabel(LockerLabel::makeWrapping(this)) {
    setObjectName(QStringLiteral("CheckboxCell"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_checkbox->setObjectName(QStringLiteral("checkbox"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_titleLabel, 0, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_checkbox, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_subtitleLabel, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    connect(m_checkbox, &QPushButton::clicked, this, &CheckboxCell::checkboxAction);
}

void CheckboxCell::configure(const CellPresentable& record) {
    const auto* dto = record.as<CheckboxCellDTO>();
    if (!dto) {
        return;
    }
    // An absent text is not cleared but hidden below, so a reused cell may still hold the old one
    // unseen.
    if (dto->title) {
        m_titleLabel->configure(dto->title, LockerLabelDTO::regular13White85());
    }
    if (dto->subtitle) {
        m_subtitleLabel->configure(dto->subtitle, LockerLabelDTO::regular11White60());
    }
    m_titleLabel->setHidden(!dto->title);
    m_subtitleLabel->setHidden(!dto->subtitle);
    m_checkbox->configure(dto->checkboxText, LockerButtonDTO::checkbox());
    // setChecked does not emit clicked, so configuring the cell runs no callback.
    m_checkbox->setChecked(dto->checkboxState != 0);
    m_onCheckboxClick = dto->checkboxValueChanged;
}

void CheckboxCell::checkboxAction() {
    if (m_onCheckboxClick) {
        // The button has already toggled when clicked is emitted, so this passes the new state.
        m_onCheckboxClick(m_checkbox->isChecked());
    }
}

}  // namespace uikit
