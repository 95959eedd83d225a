#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "shell/tray/TrayCells.h"
#include "shell/tray/TrayPorts.h"
#include "uikit/lists/CellListDataSource.h"

class QSystemTrayIcon;
class QVBoxLayout;

namespace cofferix {

class TrayBarPopoverController;

// A tray image by name, from the application's tray resources.
QIcon trayImage(const QString& imageName);

// The tray icon: StatusNotifierItem over D-Bus when a watcher runs, an XEmbed tray otherwise.
// It has no context menu, so right clicks reach the popover too.
class QtStatusItem : public QObject, public StatusItemPort {
    Q_OBJECT
public:
    // Null when the desktop has no tray: then there is no icon at all.
    static std::unique_ptr<QtStatusItem> makeIfAvailable();
    explicit QtStatusItem(QObject* parent = nullptr);
    ~QtStatusItem() override;

    void setImage(const QString& imageName) override;
    void setToolTip(const QString& text) override;
    QRect geometry() const override;
    void setActivationHandler(std::function<void()> onActivated) override;

    QSystemTrayIcon& icon() const { return *m_icon; }

private:
    QSystemTrayIcon* m_icon;
    std::function<void()> m_onActivated;
};

// The popover: a frameless popup under the icon that closes on a click outside.
class TrayPopoverWindow : public QWidget, public TrayPopoverPort {
    Q_OBJECT
public:
    // `leaveClickBreadcrumb` is told of the clicks on the rows' buttons; it may be empty.
    explicit TrayPopoverWindow(TrayBarPopoverController& controller,
                               TrayClickBreadcrumb leaveClickBreadcrumb = {},
                               QWidget* parent = nullptr);

    // A click on the icon first closes the popup as a click outside; the icon's activation that
    // follows at once must then leave it closed instead of opening it again.
    bool isShown() const override;
    void showUnder(const QRect& anchor) override;
    void close() override;
    void setContentSize(const QSizeF& size) override;

    QWidget* rowsView() const { return m_rows; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildRows();
    void place();

    TrayBarPopoverController& m_controller;
    uikit::CellListDataSource m_dataSource;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_background = nullptr;
    QRect m_anchor;
    QElapsedTimer m_closedByOutsideClick;
    bool m_closing = false;
};

}  // namespace cofferix
