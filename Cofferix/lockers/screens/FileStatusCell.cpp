/*
 * Draws the rows of the sync error list and handles clicks on their arrows. Header rows show only
 * a title, while file rows show a page glyph, the name and an arrow. Painting and click handling
 * take the arrow's place from the same arrowRect(), so what is drawn and what reacts stay
 * together. A click on it passes the row's file to onArrowClicked.
 */
#include "lockers/screens/FileStatusCell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "lockers/readonly/SyncErrorFileListModel.h"
#include "uikit/style/Fonts.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/style/Palette.h"

namespace cofferix {

namespace {

constexpr int kRowHeight = 24;
constexpr int kGlyph = 14;
constexpr int kGap = 6;

// A model without this role yields an invalid QVariant, which reads as false, so the row is
// treated as a file.
bool isHeader(const QModelIndex& index) {
    return index.data(SyncErrorFileListModel::IsHeaderRole).toBool();
}

void drawFileGlyph(QPainter& painter, const QRectF& rect) {
    // A page with a folded corner.
    const qreal fold = rect.width() * 0.3;
    QPainterPath page;
    page.moveTo(rect.left() + 1, rect.top());
    page.lineTo(rect.right() - fold, rect.top());
    page.lineTo(rect.right() - 1, rect.top() + fold);
    page.lineTo(rect.right() - 1, rect.bottom());
    page.lineTo(rect.left() + 1, rect.bottom());
    page.closeSubpath();
    painter.setPen(QPen(uikit::Palette::white60(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(page);
}

void drawArrowGlyph(QPainter& painter, const QRectF& rect) {
    const QPointF centre = rect.center();
    // For the 14 px glyph this is 3.5: the arms start 3.5 above and below the centre and meet 1.75
    // to the right of it.
    const qreal half = rect.height() / 4;
    painter.setPen(QPen(uikit::Palette::white85(), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(centre.x() - half / 2, centre.y() - half),
                     QPointF(centre.x() + half / 2, centre.y()));
    painter.drawLine(QPointF(centre.x() + half / 2, centre.y()),
                     QPointF(centre.x() - half / 2, centre.y() + half));
}

}  // namespace

FileStatusCell::FileStatusCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRect FileStatusCell::iconRect(const QModelIndex& index, const QRect& row) {
    if (isHeader(index)) {
        return {};
    }
    // In a row from y 0 with height 24, the centre is 11 in whole pixels, so the glyph starts at
    // 4.
    return {row.left() + 2, row.center().y() - kGlyph / 2, kGlyph, kGlyph};
}

QRect FileStatusCell::arrowRect(const QModelIndex& index, const QRect& row) {
    if (isHeader(index)) {
        return {};
    }
    // A row from x 0 with width 200 has right() 199, so the arrow starts at 199 - 14 - 6 = 179.
    return {row.right() - kGlyph - kGap, row.center().y() - kGlyph / 2, kGlyph, kGlyph};
}

void FileStatusCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect text = option.rect.adjusted(2, 0, -2, 0);
    const QString title = index.data(Qt::DisplayRole).toString();
    if (isHeader(index)) {
        painter->setFont(uikit::systemFont(12, uikit::FontWeight::Medium));
        painter->setPen(uikit::Palette::white85());
    } else {
        drawFileGlyph(*painter, iconRect(index, option.rect));
        const QRect arrow = arrowRect(index, option.rect);
        drawArrowGlyph(*painter, arrow);
        // In that same row the icon covers 2 to 15, so the text runs from 21 to 173 and never
        // touches a glyph.
        text.setLeft(iconRect(index, option.rect).right() + kGap);
        text.setRight(arrow.left() - kGap);
        const uikit::LockerLabelDTO style = uikit::LockerLabelDTO::regular12White85();
        painter->setFont(uikit::systemFont(style.fontSize, style.weight));
        painter->setPen(style.fontColor);
    }
    // Cutting in the middle keeps both the start of the name and its extension visible.
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(title, Qt::ElideMiddle, text.width()));
    painter->restore();
}

QSize FileStatusCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

bool FileStatusCell::editorEvent(QEvent* event, QAbstractItemModel* model,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* list = qobject_cast<const SyncErrorFileListModel*>(model);
        // The cast gives null for any other model, including a proxy, and the click then goes to
        // the base class. Header rows have an empty arrow rectangle, which contains no point.
        if (mouse->button() == Qt::LeftButton && list &&
            arrowRect(index, option.rect).contains(mouse->pos())) {
            if (const auto file = list->file(index); file && onArrowClicked) {
                onArrowClicked(*file);
            }
            // The click counts as handled even when the row has no file or no handler is set.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace cofferix
