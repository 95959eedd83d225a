/*
 * Fills a vertical stack inside a frameless scroll area with views from a data source. Setting the
 * source shows nothing by itself: reloadData empties the stack, asks for the view at each index
 * and appends it through addArrangedView.
 */
#include "uikit/lists/ScrollableListView.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace uikit {

ScrollableListView::ScrollableListView(QWidget* parent)
    : QWidget(parent),
      m_scrollView(new QScrollArea(this)),
      m_stackView(new QWidget),
      m_stack(new QVBoxLayout(m_stackView)) {
    setObjectName(QStringLiteral("ScrollableListView"));
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_stackView->setObjectName(QStringLiteral("stackView"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_scrollView);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setAutoFillBackground(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the stack follow the width of the viewport, and with it the item views.
    m_scrollView->setWidgetResizable(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    // Spare height gathers below the views; without this a short column would be spread over the
    // whole list.
    m_stack->setAlignment(Qt::AlignTop);
    m_stackView->setAutoFillBackground(false);
    // The stack view was created without a parent because the scroll area takes ownership here;
    // its layout must be set before this call.
    m_scrollView->setWidget(m_stackView);
}

void ScrollableListView::addArrangedView(QWidget* view) {
    m_stack->addWidget(view);
}

void ScrollableListView::reloadData() {
    // This also deletes views that were added through addArrangedView directly, and it happens
    // even when there is no data source.
    while (QLayoutItem* item = m_stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* dataSource = m_dataSource.get();
    if (!dataSource) {
        return;
    }
    for (int i = 0; i < dataSource->numberOfItems(); ++i) {
        addArrangedView(dataSource->itemView(i));
    }
}

QList<QWidget*> ScrollableListView::arrangedViews() const {
    QList<QWidget*> views;
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget* view = m_stack->itemAt(i)->widget();
        if (dynamic_cast<ScrollableListViewItem*>(view)) {
            views << view;
        }
    }
    return views;
}

}  // namespace uikit
