/*
 * Shows a title beside a column of radio buttons made from the record's options. configure empties
 * the column and creates a button for each option, whose click handler carries the option's index
 * to radioButtonAction and on to the record's callback. m_radioSelected is set by configure only.
 */
#include "uikit/lists/RadioCell.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/controls/RadioButtonDTO.h"

namespace uikit {

RadioCell::RadioCell(QWidget* parent)
    : QWidget(parent),
      m_titleLabel(new LockerLabel(this)),
      m_radioButtonStackView(new QWidget(this)),
      m_stack(new QVBoxLayout(m_radioButtonStackView)) {
    setObjectName(QStringLiteral("RadioCell"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_radioButtonStackView->setObjectName(QStringLiteral("radioButtonStackView"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(6);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_titleLabel, 1, Qt::AlignRight | Qt::AlignTop);
    row->addWidget(m_radioButtonStackView, 1);
}

QList<LockerButton*> RadioCell::radioButtons() const {
    QList<LockerButton*> buttons;
    for (int i = 0; i < m_stack->count(); ++i) {
        // Items that hold no LockerButton are left out, as the cast gives null for them.
        if (auto* button = qobject_cast<LockerButton*>(m_stack->itemAt(i)->widget())) {
            buttons << button;
        }
    }
    return buttons;
}

void RadioCell::configure(const CellPresentable& record) {
    const auto* dto = record.as<RadioButtonDTO>();
    if (!dto) {
        return;
    }
    // takeAt only detaches an item, so the widget and the item are deleted separately, the widget
    // first because it is reached through the item.
    while (QLayoutItem* item = m_stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_titleLabel->configure(dto->title, LockerLabelDTO::regular13White85());
    m_radioSelected = dto->radioSelected;
    m_onRadioSelection = dto->onRadioSelection;
    for (int i = 0; i < dto->radioOptions.size(); ++i) {
        auto* button = new LockerButton(m_radioButtonStackView);
        button->setObjectName(QStringLiteral("radio%1").arg(i));
        button->setFixedHeight(qRound(m_height));
        button->configure(dto->radioOptions[i], LockerButtonDTO::radio());
        // With a selection of 1 only the button radio1 is checked; an empty optional equals no
        // index, so nothing is checked.
        button->setChecked(m_radioSelected == i);
        // The index is captured by value, so each button keeps its own after the loop ends.
        connect(button, &QPushButton::clicked, this, [this, i] { radioButtonAction(i); });
        m_stack->addWidget(button);
    }
}

void RadioCell::radioButtonAction(int tag) {
    if (m_onRadioSelection) {
        m_onRadioSelection(tag);
    }
}

}  // namespace uikit
