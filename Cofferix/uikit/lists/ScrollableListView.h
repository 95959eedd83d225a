#pragma once

#include <QList>
#include <QWidget>

#include "uikit/support/WeakRef.h"

class QScrollArea;
class QVBoxLayout;

namespace uikit {

// What the item views of a ScrollableListView implement.
class ScrollableListViewItem {
public:
    virtual ~ScrollableListViewItem() = default;
};

// The owner of a ScrollableListView: the number of items and the view of each.
class ScrollableListViewDataSource {
public:
    virtual ~ScrollableListViewDataSource() = default;
    virtual int numberOfItems() const = 0;
    virtual QWidget* itemView(int index) = 0;
};

// A vertically scrolling column of item views, without a table: the column starts at the top
// and grows downwards, scrolling when taller than the list; no scroll bar is shown.
class ScrollableListView : public QWidget {
    Q_OBJECT
public:
    explicit ScrollableListView(QWidget* parent = nullptr);

    void setDataSource(ScrollableListViewDataSource* dataSource) { m_dataSource = dataSource; }
    // Replaces the column by the data source's item views, each as wide as the column.
    void reloadData();
    // The views of the column that are list items, in order.
    QList<QWidget*> arrangedViews() const;
    // Appends one view to the column.
    void addArrangedView(QWidget* view);

    QWidget* stackView() const { return m_stackView; }
    QScrollArea* scrollView() const { return m_scrollView; }

private:
    WeakRef<ScrollableListViewDataSource> m_dataSource;
    QScrollArea* m_scrollView;
    QWidget* m_stackView;
    QVBoxLayout* m_stack;
};

}  // namespace uikit
