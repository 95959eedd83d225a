#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "plans/PurchaseScreenDTO.h"

namespace uikit {
class TableView;
}

namespace cofferix {

class PurchaseScreenCell;

// The benefit table's rows: one column, a PurchaseScreenCell over each row.
class PurchaseScreenDataSource final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Becomes the table's model and puts a cell over each of the three rows.
    explicit PurchaseScreenDataSource(uikit::TableView* tableView);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The row's title for assistive technology; the cell shows the rest.
    QVariant data(const QModelIndex& index, int role) const override;

    // A new cell configured with the row's record; null for a row outside the records.
    PurchaseScreenCell* viewForRow(int row) const;

    const std::vector<PurchaseScreenDTO>& cellDTOs() const { return m_cellDTOs; }
    uikit::TableView* tableView() const { return m_tableView; }

private:
    uikit::TableView* m_tableView;
    std::vector<PurchaseScreenDTO> m_cellDTOs;
};

}  // namespace cofferix
