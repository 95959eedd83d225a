/*
 * Shows a line of text with an icon after it, both styled from the used share and the hover flag.
 * updateAppearance() derives everything from those two values; the constructor and each change of
 * hover call it, but setProgress() only stores, so its caller must call it too. A resize moves the
 * two children without restyling them, and a mouse press goes to the delegate if one is set.
 */
#include "cloudsync/screens/LowStorageAdditionalInfoView.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "cloudsync/quota/QuotaViewModel.h"
#include "cloudsync/screens/CloudSyncImages.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {
namespace {

constexpr double kRedFrom = 95;

// Draws the SVG at the screen's real resolution: at a pixel ratio of 2 the pixmap is 36 pixels
// wide and, once tagged with the ratio, still counts as 18.
QPixmap noticeIcon(const QString& name, qreal pixelRatio) {
    loadCloudSyncScreenResources();
    const int side = static_cast<int>(LowStorageAdditionalInfoView::kHeight * pixelRatio);
    QPixmap pixmap(side, side);
    // A new QPixmap holds undefined pixels, which would show through around the icon.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/cofferix/cloudsync/images/") + name +
                          QStringLiteral(".svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

}  // namespace

LowStorageAdditionalInfoView::LowStorageAdditionalInfoView(QWidget* parent)
    : QWidget(parent), m_storageLabel(new uikit::LockerLabel(this)), m_iconView(new QLabel(this)) {
    setObjectName(QStringLiteral("lowStorageAdditionalInfoView"));
    m_storageLabel->setObjectName(QStringLiteral("lowStorageLabel"));
    m_iconView->setObjectName(QStringLiteral("lowStorageIcon"));
    m_storageLabel->setAutoFillBackground(false);
    m_iconView->setScaledContents(true);
    // Comes before updateAppearance(), which looks up the label's text.
    loadCloudStorageStrings();
    updateAppearance();
}

void LowStorageAdditionalInfoView::updateAppearance() {
    const bool red = m_progress >= kRedFrom;
    const uikit::LockerLabelDTO style =
        m_isMouseOnHover ? (red ? uikit::LockerLabelDTO::regular12LightRedUnderlined()
                                : uikit::LockerLabelDTO::regular12LightAmberUnderlined())
                         : (red ? uikit::LockerLabelDTO::regular12Red()
                                : uikit::LockerLabelDTO::regular12Amber());
    m_storageLabel->configure(
        uikit::localizedString(QStringLiteral("left_sidebar_low_storage_label")), style);
    m_iconName = QString::fromLatin1(red ? "red" : "yellow") +
                 QString::fromLatin1(m_isMouseOnHover ? "_on_hover" : "_simple");
    m_iconView->setPixmap(noticeIcon(m_iconName, devicePixelRatioF()));
    // The new text and style can change the label's width, and the icon's place follows from it.
    layOut();
}

QSize LowStorageAdditionalInfoView::sizeHint() const {
    return {m_storageLabel->sizeHint().width() + kIconGap + kHeight, kHeight};
}

int LowStorageAdditionalInfoView::labelWidth() const {
    // The text's own width, cut to the room left after the gap and never negative: a 100 pixel
    // text in a 320 pixel view gives 100, a view 5 wide gives 0.
    return std::max(0, std::min(m_storageLabel->sizeHint().width(), width() - kIconGap));
}

void LowStorageAdditionalInfoView::layOut() {
    const int labelWidth = this->labelWidth();
    // Both children sit at the bottom edge: in a view 30 high they start at y 12.
    m_storageLabel->setGeometry(0, height() - kHeight, labelWidth, kHeight);
    m_iconView->setGeometry(labelWidth + kIconGap, height() - kHeight, kHeight, kHeight);
}

void LowStorageAdditionalInfoView::setHover(bool hover) {
    // An unchanged flag returns early, which spares rendering the SVG again.
    if (hover != m_isMouseOnHover) {
        m_isMouseOnHover = hover;
        updateAppearance();
    }
}

void LowStorageAdditionalInfoView::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    // Hover counts only in the active window, as the notice's tracking asks.
    if (window()->isActiveWindow()) {
        setHover(true);
    }
}

void LowStorageAdditionalInfoView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHover(false);
}

void LowStorageAdditionalInfoView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (m_delegate) {
        m_delegate->lowStorageViewClicked();
    }
}

void LowStorageAdditionalInfoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

}  // namespace cofferix
