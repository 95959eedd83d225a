/*
 * Accepts dragged files as a copy and passes their local URLs to the owner's callback. The enter
 * handler decides whether a drag is taken, and the flag it sets steers the move and drop handlers
 * until a leave or a drop resets it through `endDrag`. The border is separate state: owners switch
 * it on, and the end of a drag switches it off.
 */
#include "browser/screens/DragAndDropView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace cofferix {

DragAndDropView::DragAndDropView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
}

void DragAndDropView::setEnableBorder(bool enable) {
    // `exchange` returns the former value, so a repaint is requested only on a real change.
    if (std::exchange(m_enableBorder, enable) != enable) {
        update();
    }
}

void DragAndDropView::dragEnterEvent(QDragEnterEvent* event) {
    // Called before the enabled flag is read, so the owner can still allow or refuse this very
    // drag from its callback.
    if (onDraggingEntered) {
        onDraggingEntered();
    }
    if (!m_isDragAndDropEnabled) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    m_isReceivingDrag = true;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragAndDropView::dragMoveEvent(QDragMoveEvent* event) {
    // Goes by the decision made on entering: disabling drops in mid-drag does not stop the current
    // one.
    if (!m_isReceivingDrag) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragAndDropView::dragLeaveEvent(QDragLeaveEvent*) {
    if (onDraggingDidExit) {
        onDraggingDidExit();
    }
    endDrag();
}

// Only a drop delivers: a drag cancelled over the view (Escape) ends with a leave.
void DragAndDropView::dropEvent(QDropEvent* event) {
    if (!m_isReceivingDrag) {
        endDrag();
        event->ignore();
        return;
    }
    QList<QUrl> files;
    if (const QMimeData* data = event->mimeData(); data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
                files << url;
            }
        }
    }
    // The state is reset before the owner is called, so its callback finds no drag in progress.
    endDrag();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onFilesDragAndDrop) {
        onFilesDragAndDrop(files);
    }
}

void DragAndDropView::endDrag() {
    m_isReceivingDrag = false;
    setEnableBorder(false);
    update();
}

void DragAndDropView::paintEvent(QPaintEvent*) {
    if (!m_enableBorder) {
        return;
    }
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()));
}

}  // namespace cofferix
