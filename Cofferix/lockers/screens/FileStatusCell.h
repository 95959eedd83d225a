#pragma once

#include <QStyledItemDelegate>
#include <functional>

#include "core/CXCoreSyncResult.h"

namespace cofferix {

// A row of the failed-files list: a file's icon, name and arrow button; a group header shows its
// text alone. The arrow of a file row hands the row's file to `onArrowClicked`.
class FileStatusCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileStatusCell(QObject* parent = nullptr);

    std::function<void(const CXCoreSyncFileResult&)> onArrowClicked;

    // Where the icon and the arrow of a row are drawn within `row`; empty for a header.
    static QRect iconRect(const QModelIndex& index, const QRect& row);
    static QRect arrowRect(const QModelIndex& index, const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace cofferix
