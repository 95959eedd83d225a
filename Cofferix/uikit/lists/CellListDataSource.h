#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "uikit/lists/CellPresentable.h"

class QWidget;

namespace uikit {

// Turns an array of content records into the rows of a single-column list: row count, row
// heights and, for each row, a cell made from the cell type its record names, configured from
// the record. Screens register every cell type they may show.
class CellListDataSource {
public:
    using CellFactory = std::function<QWidget*(QWidget* parent)>;

    // Registers the kit's general-purpose cells.
    CellListDataSource();

    void registerCell(const QString& cellIdentifier, CellFactory factory);
    void setRecords(QList<CellPresentable> records) { m_records = std::move(records); }

    int numberOfRows() const { return int(m_records.size()); }
    qreal heightOfRow(int row) const;
    // A new cell configured for the row, owned by `parent`; null past the end or for a cell
    // type that was never registered.
    QWidget* viewForRow(int row, QWidget* parent) const;

private:
    QList<CellPresentable> m_records;
    QHash<QString, CellFactory> m_factories;
};

}  // namespace uikit
