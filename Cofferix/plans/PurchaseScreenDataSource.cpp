/*
 * Feeds the benefit table and covers its rows with widgets. The records are loaded once, during
 * construction, and the cells are built from them there, so the row count stays fixed afterwards.
 * The model itself paints no text: it answers only the accessibility role.
 */
#include "plans/PurchaseScreenDataSource.h"

#include <QHeaderView>

#include "plans/PurchaseScreenCell.h"
#include "uikit/lists/TableView.h"

namespace cofferix {

PurchaseScreenDataSource::PurchaseScreenDataSource(uikit::TableView* tableView)
    : QAbstractTableModel(tableView),
      m_tableView(tableView),
      m_cellDTOs(PurchaseScreenDTO::benefits()) {
    // Has to come before the loop, because the view accepts index widgets only for indexes of its
    // current model.
    m_tableView->setModel(this);
    m_tableView->verticalHeader()->setDefaultSectionSize(PurchaseScreenCell::kHeight);
    for (int row = 0; row < rowCount(); ++row) {
        m_tableView->setIndexWidget(index(row, 0), viewForRow(row));
    }
}

int PurchaseScreenDataSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cellDTOs.size());
}

int PurchaseScreenDataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant PurchaseScreenDataSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::AccessibleTextRole) {
        return {};
    }
    return m_cellDTOs[std::size_t(index.row())].title;
}

PurchaseScreenCell* PurchaseScreenDataSource::viewForRow(int row) const {
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    // Made without a parent; setIndexWidget hands it to the table, while any other caller must
    // take ownership.
    auto* cell = new PurchaseScreenCell;
    cell->configure(m_cellDTOs[std::size_t(row)]);
    return cell;
}

}  // namespace cofferix
