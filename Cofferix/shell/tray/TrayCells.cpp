#include "shell/tray/TrayCells.h"

#include <QAbstractAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <limits>

#include "lockers/screens/MasterPasswordFieldCell.h"
#include "shell/tray/TrayRows.h"
#include "shell/tray/TrayWidgets.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/LayerAnimation.h"
#include "uikit/style/Fonts.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/style/Palette.h"
#include "uikit/support/DrawingRules.h"
#include "uikit/textfields/CapsLockObserver.h"

namespace cofferix {

namespace {
const QColor highlightColor(109, 104, 204);
constexpr int kSyncImageSide = 16;
constexpr qreal kSyncTitleKern = -0.3;
}  // namespace

SyncStateCell::SyncStateCell(QWidget* parent)
    : QWidget(parent), m_imageView(new QLabel(this)), m_titleLabel(new uikit::LockerLabel(this)) {
    setObjectName(QStringLiteral("syncStateCell"));
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_imageView->setFixedSize(kSyncImageSide, kSyncImageSide);
    m_titleLabel->setMinimumWidth(0);
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(m_imageView);
    layout->addWidget(m_titleLabel, 1);
}

void SyncStateCell::configure(const uikit::CellPresentable& record) {
    const auto* sync = record.as<SyncStateCellDTO>();
    if (!sync) {
        return;
    }
    m_imageView->setPixmap(trayImage(sync->image).pixmap(QSize(kSyncImageSide, kSyncImageSide)));
    m_imageView->setProperty("imageName", sync->image);
    m_title = sync->title;
    setAccessibleName(m_title);
    showTitle();
    if (sync->showAnimation && !m_isAnimationRunning) {
        // The status icons' endless clockwise spin.
        constexpr double endless = std::numeric_limits<double>::max();
        uikit::animateLayer(m_imageView, QVariant(), -endless, uikit::AnimationType::Rotation,
                            endless / 12);
        m_isAnimationRunning = true;
    } else if (!sync->showAnimation && m_isAnimationRunning) {
        delete uikit::layerAnimation(m_imageView, uikit::AnimationType::Rotation);
        m_imageView->setGraphicsEffect(nullptr);
        m_isAnimationRunning = false;
    }
}

void SyncStateCell::showTitle() {
    const uikit::LockerLabelDTO style = uikit::LockerLabelDTO::regular14White60();
    QFont font = uikit::systemFont(style.fontSize, style.weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, uikit::pointsToPixels(kSyncTitleKern));
    m_titleLabel->configure(
        QFontMetrics(font).elidedText(m_title, Qt::ElideRight, qMax(0, m_titleLabel->width())),
        style);
    m_titleLabel->setFont(font);
    m_titleLabel->setToolTip(m_title);
}

void SyncStateCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showTitle();
}

TrayBarTextCell::TrayBarTextCell(QWidget* parent)
    : QWidget(parent), m_titleLabel(new uikit::LockerLabel(this)) {
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_titleLabel);
}

void TrayBarTextCell::configure(const uikit::CellPresentable& record) {
    const auto* text = record.as<TrayBarTextCellDTO>();
    if (!text) {
        return;
    }
    m_titleLabel->configure(trayBarTextItemTitle(text->type),
                            uikit::LockerLabelDTO::regular14White());
    m_onClick = text->onClick;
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
        painter.fillRect(QRect(0, 0, width(), 20), highlightColor);
    }
}

TraySeparatorCell::TraySeparatorCell(QWidget* parent) : QWidget(parent) {}

void TraySeparatorCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() / 2, width(), 1), uikit::Palette::white15());
}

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
                            [](QWidget* parent) { return new SyncStateCell(parent); });
}

}  // namespace cofferix
