/*
 * Shows the files that couldn't sync in a striped tree without header or selection. The outer view
 * owns the model, the tree and the cell delegate, and forwards arrow clicks from the cell to its
 * own delegate. The tree paints the stripes itself in drawRow, which depends on the scroll mode
 * and equal row heights set in its constructor.
 */
#include "lockers/screens/SyncErrorFilesOutlineView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/screens/FileStatusCell.h"
#include "lockers/screens/PanelContentView.h"
#include "uikit/style/Palette.h"

namespace cofferix {

namespace {

// Blends `top` over an opaque `base` by its alpha and returns an opaque colour. Black at 0.10 over
// #23262A keeps 90% of each channel: 35, 38, 42 become about 32, 34, 38.
QColor over(const QColor& base, const QColor& top) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(base.redF() * (1 - a) + top.redF() * a,
                            base.greenF() * (1 - a) + top.greenF() * a,
                            base.blueF() * (1 - a) + top.blueF() * a, 1);
}

}  // namespace

SyncErrorFilesOutline::SyncErrorFilesOutline(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("outlineView"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // drawRow multiplies the scroll bar's value by the row height, which is right only while that
    // value counts rows and not pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, backgroundColor());
    colours.setColor(QPalette::Window, backgroundColor());
    colours.setColor(QPalette::Text, uikit::Palette::white85());
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
}

QColor SyncErrorFilesOutline::backgroundColor() {
    return over(uikit::Palette::panelBackground(), QColor::fromRgbF(0, 0, 0, 0.10));
}

QColor SyncErrorFilesOutline::lightRowColor() {
    return over(backgroundColor(), QColor::fromRgbF(1, 1, 1, 0.07));
}

void SyncErrorFilesOutline::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Rows are all the same height, so the position gives the visible row's number.
    const int visibleRow =
        (option.rect.top() + verticalScrollBar()->value() * SyncErrorFilesOutlineView::rowHeight) /
        SyncErrorFilesOutlineView::rowHeight;
    if (isLightRow(visibleRow)) {
        // Filled from the viewport's left edge, so the stripe also covers the indentation, and
        // before the base call, which draws the row's content on top.
        painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                          lightRowColor());
    }
    QTreeView::drawRow(painter, option, index);
}

SyncErrorFilesOutlineView::SyncErrorFilesOutlineView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("filesView"));
    const PanelContentView content = addPanelContentView(this, QBoxLayout::TopToBottom, true);
    m_contentView = content.view;

    m_outlineView = new SyncErrorFilesOutline(m_contentView);
    m_model = new SyncErrorFileListModel(this);
    m_outlineView->setModel(m_model);
    // setItemDelegate() doesn't take ownership; the parent given here keeps the cell alive as long
    // as the view.
    m_cell = new FileStatusCell(this);
    m_cell->onArrowClicked = [this](const CXCoreSyncFileResult& file) {
        if (m_delegate) {
            m_delegate->didClickFile(file);
        }
    };
    m_outlineView->setItemDelegate(m_cell);
    content.layout->addWidget(m_outlineView);
}

void SyncErrorFilesOutlineView::reloadData() {
    m_model->reload();
}

void SyncErrorFilesOutlineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps a column from growing wider than the content: 472 wide allows 470. The lower bound of
    // 0 stops a width under 2 from giving a negative size.
    m_outlineView->header()->setMaximumSectionSize(std::max(0, m_contentView->width() - 2));
}

}  // namespace cofferix
