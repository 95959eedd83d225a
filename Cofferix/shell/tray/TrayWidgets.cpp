/*
 * Puts the tray icon on the desktop and shows the popover window next to it. The status item
 * passes clicks on the icon to one stored handler. The window rebuilds its cells when the
 * controller reports changed rows, and its show and hide events tell the controller when it comes
 * and goes. Closing through close() and closing by a click outside are kept apart, because the
 * time of the latter decides what isShown() answers to the next click on the icon.
 */
#include "shell/tray/TrayWidgets.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/tray/TrayBarPopoverController.h"
#include "shell/tray/TrayCells.h"
#include "uikit/decor/PopoverBackgroundView.h"

// A static library's resources are registered explicitly, outside any namespace.
static void initTrayResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(tray);
        return true;
    }();
    (void)done;
}

namespace cofferix {

QIcon trayImage(const QString& imageName) {
    initTrayResources();
    return QIcon(QStringLiteral(":/cofferix/tray/images/%1.svg").arg(imageName));
}

std::unique_ptr<QtStatusItem> QtStatusItem::makeIfAvailable() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    return std::make_unique<QtStatusItem>();
}

QtStatusItem::QtStatusItem(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)) {
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is the plain click and Context the right click; double and middle clicks
                // are ignored, as is a click before a handler is set.
                if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) &&
                    m_onActivated) {
                    m_onActivated();
                }
            });
}

QtStatusItem::~QtStatusItem() = default;

void QtStatusItem::setImage(const QString& imageName) {
    m_icon->setIcon(trayImage(imageName));
    // The icon enters the tray with its first image, not at construction.
    m_icon->show();
}

void QtStatusItem::setToolTip(const QString& text) {
    m_icon->setToolTip(text);
}

QRect QtStatusItem::geometry() const {
    return m_icon->geometry();
}

void QtStatusItem::setActivationHandler(std::function<void()> onActivated) {
    m_onActivated = std::move(onActivated);
}

TrayPopoverWindow::TrayPopoverWindow(TrayBarPopoverController& controller,
                                     TrayClickBreadcrumb leaveClickBreadcrumb, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_controller(controller),
      m_rows(new QWidget(this)),
      m_rowsLayout(new QVBoxLayout(m_rows)) {
    setObjectName(QStringLiteral("trayPopover"));
    m_rows->setAutoFillBackground(true);
    QPalette colours = m_rows->palette();
    colours.setColor(QPalette::Window, QColor(51, 56, 61));
    m_rows->setPalette(colours);
    auto* background = new uikit::PopoverBackgroundView(this);
    // The background is not in the layout, so it is lowered beneath the rows here and sized by
    // hand in setContentSize().
    background->lower();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_rowsLayout->setContentsMargins(0, int(trayPopoverTopMargin), 0, int(trayPopoverBottomMargin));
    m_rowsLayout->setSpacing(0);
    registerTrayCells(m_dataSource, std::move(leaveClickBreadcrumb));
    m_controller.onRowsChanged = [this] { rebuildRows(); };
    m_background = background;
}

void TrayPopoverWindow::rebuildRows() {
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* cell = item->widget()) {
            // Deletion waits for the event loop, since a click inside this very cell may have led
            // here; until then hiding keeps the old cell from showing beside the new ones.
            cell->hide();
            cell->deleteLater();
        }
        delete item;
    }
    QList<uikit::CellPresentable> records(m_controller.items().begin(), m_controller.items().end());
    m_dataSource.setRecords(records);
    for (int row = 0; row < m_dataSource.numberOfRows(); ++row) {
        QWidget* cell = m_dataSource.viewForRow(row, m_rows);
        if (!cell) {
            cell = new QWidget(m_rows);
        }
        cell->setFixedHeight(int(m_dataSource.heightOfRow(row)));
        m_rowsLayout->addWidget(cell);
    }
}

bool TrayPopoverWindow::isShown() const {
    constexpr qint64 activationAfterCloseMs = 300;
    // After an outside click hides the popup, an icon activation 120 ms later still finds it
    // shown, while one 400 ms later finds it closed.
    return isVisible() || (m_closedByOutsideClick.isValid() &&
                           m_closedByOutsideClick.elapsed() < activationAfterCloseMs);
}

void TrayPopoverWindow::close() {
    // hide() runs hideEvent() before it returns, and the flag stops that event from starting the
    // outside-click timer.
    m_closing = true;
    hide();
    m_closing = false;
    // Needed even when the popup was hidden already: a timer left running would make the next
    // isShown() answer true.
    m_closedByOutsideClick.invalidate();
}

void TrayPopoverWindow::setContentSize(const QSizeF& size) {
    setFixedSize(size.toSize());
    m_background->setGeometry(rect());
    if (isVisible()) {
        place();
    }
}

void TrayPopoverWindow::showUnder(const QRect& anchor) {
    m_anchor = anchor;
    m_closedByOutsideClick.invalidate();
    place();
    show();
    raise();
    activateWindow();
}

void TrayPopoverWindow::place() {
    const QPoint pointer = QCursor::pos();
    // bottom() is the last row of pixels inside the anchor, hence the 1. Without an anchor the
    // popover opens at the pointer.
    QPoint origin = m_anchor.isEmpty()
                        ? pointer
                        : QPoint(m_anchor.center().x() - width() / 2, m_anchor.bottom() + 1);
    QScreen* screen = QGuiApplication::screenAt(m_anchor.isEmpty() ? pointer : m_anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Under an icon at the bottom edge there is no room below: open above it.
        if (!m_anchor.isEmpty() && origin.y() + height() > available.bottom()) {
            origin.setY(m_anchor.top() - height());
        }
        // With available x from 0 to 1919 and a width of 300, x stays within 0 to 1620. The inner
        // max keeps the upper bound from dropping below the lower, which std::clamp requires; a
        // popover wider than the screen starts at its left edge.
        origin.setX(std::clamp(origin.x(), available.left(),
                               std::max(available.left(), available.right() - width() + 1)));
        origin.setY(std::clamp(origin.y(), available.top(),
                               std::max(available.top(), available.bottom() - height() + 1)));
    }
    move(origin);
}

void TrayPopoverWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_controller.willAppear();
}

void TrayPopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_closing) {
        m_closedByOutsideClick.start();
    }
    m_controller.willDisappear();
}

}  // namespace cofferix
