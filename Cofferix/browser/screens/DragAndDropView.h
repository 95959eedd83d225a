#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace cofferix {

// A container that takes files dropped on it (from the file manager or from the application)
// and hands their URLs to its owner, optionally drawing a highlight border while a drag is over
// it. What a drop means is the owner's business. Main thread only.
class DragAndDropView : public QWidget {
    Q_OBJECT
public:
    // Border width in points; half of it falls inside the bounds.
    static constexpr qreal borderWidth = 10;

    explicit DragAndDropView(QWidget* parent = nullptr);

    // Set by owners; cleared by the view when a drag leaves or is dropped.
    bool enableBorder() const { return m_enableBorder; }
    void setEnableBorder(bool enable);
    // A drag that may be dropped is over the view.
    bool isReceivingDrag() const { return m_isReceivingDrag; }
    bool isDragAndDropEnabled() const { return m_isDragAndDropEnabled; }
    void setDragAndDropEnabled(bool enabled) { m_isDragAndDropEnabled = enabled; }

    // The dropped local files in the drag's order, also when there are none.
    std::function<void(const QList<QUrl>&)> onFilesDragAndDrop;
    // Run whether or not drops are enabled.
    std::function<void()> onDraggingEntered;
    std::function<void()> onDraggingDidExit;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void endDrag();

    bool m_enableBorder = false;
    bool m_isReceivingDrag = false;
    bool m_isDragAndDropEnabled = true;
};

}  // namespace cofferix
