#pragma once

#include <QTableView>
#include <functional>

namespace uikit {

class ModalViewsCoordinatorProtocol;

// A table that tells its owner of plain and secondary clicks and ignores secondary clicks, and
// so its context menu, while a modal view is shown. A Control-click is a plain click that extends
// the selection, as everywhere on Linux; the secondary press is the right button or the menu key.
class TableView : public QTableView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);

    std::function<void()> onLeftClick;
    std::function<void()> onRightClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void secondaryPress(QMouseEvent* event);
    bool swallowsMenu(QEvent* event) const;

    ModalViewsCoordinatorProtocol& m_modalCoordinator;
};

}  // namespace uikit
