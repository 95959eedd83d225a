/*
 * Holds a single line at the top of the row, one pixel thick until configure applies the record's
 * thickness. The height of the row itself is not set here.
 */
#include "uikit/lists/SeparatorCell.h"

#include <QVBoxLayout>

#include "uikit/decor/SeparatorView.h"
#include "uikit/lists/CellRecords.h"

namespace uikit {

SeparatorCell::SeparatorCell(QWidget* parent)
    : QWidget(parent), m_separatorView(new SeparatorView(this)) {
    setObjectName(QStringLiteral("SeparatorCell"));
    m_separatorView->setObjectName(QStringLiteral("separatorView"));
    m_separatorView->setAlpha(15);
    m_separatorView->setFixedHeight(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_separatorView, 0, Qt::AlignTop);
    column->addStretch(1);
}

void SeparatorCell::configure(const CellPresentable& record) {
    const auto* dto = record.as<SeparatorCellDTO>();
    if (!dto) {
        return;
    }
    // Thickness is rounded to whole pixels: 0.5 gives 1, while 0.4 gives 0 and no visible line.
    m_separatorView->setFixedHeight(qRound(dto->separatorHeight));
}

}  // namespace uikit
