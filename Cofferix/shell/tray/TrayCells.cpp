/*
 * Draws the popover's text and separator rows and registers a factory for each kind of row it can
 * show. The list picks a factory by the record's cell identifier; a text row then takes its title
 * and action from the record in configure(). Hover events only flip a flag and ask for a repaint,
 * and paintEvent() draws the band from that flag.
 */
#include "shell/tray/TrayCells.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "cloudsync/screens/SyncStateCell.h"
#include "lockers/screens/MasterPasswordFieldCell.h"
#include "shell/tray/TrayRows.h"
#include "shell/tray/TrayWidgets.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/style/Palette.h"
#include "uikit/textfields/CapsLockObserver.h"

namespace cofferix {

namespace {
const QColor highlightColor(109, 104, 204);
}  // namespace

TrayBarTextCell::TrayBarTextCell(QWidget* parent)
    : QWidget(parent), m_titleLabel(new uikit::LockerLabel(this)) {
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_titleLabel);
}

// A record of another kind leaves the cell as it was, with its former title and action.
void TrayBarTextCell::configure(const uikit::CellPresentable& record) {
    const auto* text = record.as<TrayBarTextCellDTO>();
    if (!text) {
        return;
    }
    m_titleLabel->configure(trayBarTextItemTitle(text->type),
                            uikit::LockerLabelDTO::regular14White());
    m_onClick = text->onClick;
    // A cell given a new record may still carry the hover of its previous one, so the band is
    // cleared until the pointer enters again.
    m_highlighted = false;
    update();
}

void TrayBarTextCell::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    m_highlighted = true;
    update();
}

void TrayBarTextCell::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_highlighted = false;
    update();
}

// Acts on the press, not the release, and for any mouse button.
void TrayBarTextCell::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (m_onClick) {
        // The action may close the popover and so destroy this row.
        const std::function<void()> onClick = m_onClick;
        onClick();
    }
}

void TrayBarTextCell::paintEvent(QPaintEvent*) {
    if (m_highlighted) {
        QPainter painter(this);
        // The band is 20 high, the default height of TrayBarTextCellDTO; change both together or
        // the band no longer fills the row. The label is a child widget, so it paints on top.
        painter.fillRect(QRect(0, 0, width(), 20), highlightColor);
    }
}

TraySeparatorCell::TraySeparatorCell(QWidget* parent) : QWidget(parent) {}

void TraySeparatorCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With the default row height of 12 the line lies at y = 6.
    painter.fillRect(QRect(0, height() / 2, width(), 1), uikit::Palette::white15());
}

// The names must equal what the records' cellIdentifier() returns, such as "TrayBarTextCell", or
// the list cannot match a row to its factory.
void registerTrayCells(uikit::CellListDataSource& dataSource,
                       TrayClickBreadcrumb leaveClickBreadcrumb) {
    dataSource.registerCell(QStringLiteral("TrayBarTextCell"),
                            [](QWidget* parent) { return new TrayBarTextCell(parent); });
    dataSource.registerCell(QStringLiteral("TraySeparatorCell"),
                            [](QWidget* parent) { return new TraySeparatorCell(parent); });
    dataSource.registerCell(QStringLiteral("MasterPasswordFieldCell"),
                            [breadcrumb = std::move(leaveClickBreadcrumb)](QWidget* parent) {
                                return new MasterPasswordFieldCell(
                                    uikit::CapsLockObserver::shared(), breadcrumb, parent);
                            });
    dataSource.registerCell(QStringLiteral("SyncStateCell"),
                            [](QWidget* parent) { return new SyncStateCell(trayImage, parent); });
}

}  // namespace cofferix
