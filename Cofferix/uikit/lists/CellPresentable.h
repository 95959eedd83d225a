#pragma once

#include <QString>
#include <any>
#include <utility>

namespace uikit {

// A content record of a list row, of any record type that answers `rowHeight()` (points) and
// `cellIdentifier()` (the class name of the cell that shows it).
class CellPresentable {
public:
    template <class Record>
    CellPresentable(Record record)  // NOLINT: any record is presentable
        : m_height(record.rowHeight()),
          m_cellIdentifier(record.cellIdentifier()),
          m_record(std::move(record)) {}

    qreal height() const { return m_height; }
    const QString& cellIdentifier() const { return m_cellIdentifier; }
    // The record when it is of that type, otherwise null.
    template <class Record>
    const Record* as() const {
        return std::any_cast<Record>(&m_record);
    }

private:
    qreal m_height;
    QString m_cellIdentifier;
    std::any m_record;
};

// A cell view of a list row. A cell sets itself up only from a record of its own kind and
// ignores any other.
class CellPresenting {
public:
    virtual ~CellPresenting() = default;
    virtual void configure(const CellPresentable& record) = 0;
};

}  // namespace uikit
