/*
 * Shows one record as an image and a title, with the image spinning on request. configure() stores
 * the title and the animation flag; the title is cut to the label's width there and again on each
 * resize. The spin is started from paintEvent(), so a cell that is never drawn runs no animation,
 * while configure() stops it directly.
 */
#include "cloudsync/screens/SyncStateCell.h"

#include <QAbstractAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <limits>
#include <utility>

#include "cloudsync/state/SyncStateCellDTO.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/LayerAnimation.h"
#include "uikit/style/Fonts.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/support/DrawingRules.h"

namespace cofferix {

namespace {
constexpr int kSyncImageSide = 16;
constexpr qreal kSyncTitleKern = -0.3;
}  // namespace

SyncStateCell::SyncStateCell(std::function<QIcon(const QString&)> imageNamed, QWidget* parent)
    : QWidget(parent),
      m_imageNamed(std::move(imageNamed)),
      m_imageView(new QLabel(this)),
      m_titleLabel(new uikit::LockerLabel(this)) {
    setObjectName(QStringLiteral("syncStateCell"));
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_imageView->setFixedSize(kSyncImageSide, kSyncImageSide);
    m_titleLabel->setMinimumWidth(0);
    // Ignored keeps a long title from widening the row: the layout alone sets the label's width,
    // and showTitle() cuts the text to it.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(m_imageView);
    layout->addWidget(m_titleLabel, 1);
}

void SyncStateCell::configure(const uikit::CellPresentable& record) {
    const auto* sync = record.as<SyncStateCellDTO>();
    // A record of another type leaves the cell as it was.
    if (!sync) {
        return;
    }
    m_title = sync->title;
    setAccessibleName(m_title);
    showTitle();
    // Without an image function the icon is empty, and so is the pixmap, which clears the previous
    // image.
    const QIcon image = m_imageNamed ? m_imageNamed(sync->image) : QIcon();
    m_imageView->setPixmap(image.pixmap(QSize(kSyncImageSide, kSyncImageSide)));
    // Kept beside the pixmap, which does not carry the name it was made from.
    m_imageView->setProperty("imageName", sync->image);
    m_shouldAnimate = sync->showAnimation;
    // The spin starts at the next drawing; a cleared one stops now.
    if (!m_shouldAnimate) {
        updateAnimation();
    }
    update();
}

void SyncStateCell::updateAnimation() {
    // Every paint comes through here, so the running flag is what keeps a second animation from
    // being started.
    if (m_shouldAnimate && !m_isAnimationRunning) {
        // One clockwise turn in 2π/12 s, for ever: the status icons' endless spin.
        constexpr double endless = std::numeric_limits<double>::max();
        // The speed is angle over duration, 12 radians a second, however large the two numbers
        // are.
        uikit::animateLayer(m_imageView, QVariant(), -endless, uikit::AnimationType::Rotation,
                            endless / 12);
        m_isAnimationRunning = true;
    } else if (!m_shouldAnimate && m_isAnimationRunning) {
        // The animation goes before the effect, as setGraphicsEffect(nullptr) deletes the effect
        // installed on the image.
        delete uikit::layerAnimation(m_imageView, uikit::AnimationType::Rotation);
        m_imageView->setGraphicsEffect(nullptr);
        m_isAnimationRunning = false;
    }
}

void SyncStateCell::showTitle() {
    const uikit::LockerLabelDTO style = uikit::LockerLabelDTO::regular14White60();
    QFont font = uikit::systemFont(style.fontSize, style.weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, uikit::pointsToPixels(kSyncTitleKern));
    // Measured with the same font, letter spacing included, that the label gets below; otherwise
    // the cut would miss the real width. The font is set after configure(), so the style applied
    // there cannot replace it.
    m_titleLabel->configure(
        QFontMetrics(font).elidedText(m_title, Qt::ElideRight, qMax(0, m_titleLabel->width())),
        style);
    m_titleLabel->setFont(font);
    m_titleLabel->setToolTip(m_title);
}

void SyncStateCell::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    updateAnimation();
}

void SyncStateCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showTitle();
}

}  // namespace cofferix
