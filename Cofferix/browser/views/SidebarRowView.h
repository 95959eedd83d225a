#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace cofferix {

// The widget behind one row of the left sidebar: it paints the row's background from its two
// flags (files dragged over it win over the selection) and holds the selection indicator the
// sidebar places in it. The sidebar calls updateBackground() after it changes a flag.
class SidebarRowView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarRowView(QWidget* parent = nullptr);

    bool isDragAndDropBackgroundEnabled = false;
    qreal selectionIndicatorWidth = 4;
    QColor selectionIndicatorColor = QColor(127, 122, 238);
    QColor selectionColor = QColor(255, 255, 255, 26);
    QColor dragAndDropBackgroundColor = QColor(109, 104, 204);
    QPointer<QWidget> selectionIndicator;
    bool isSelectedRow = false;

    void updateBackground();
    // The colour the background is painted with now; transparent when there is none.
    QColor backgroundColor() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background = Qt::transparent;
};

}  // namespace cofferix
