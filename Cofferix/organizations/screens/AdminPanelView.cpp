/*
 * Draws a clickable row of icon, label and arrow whose look hangs on one hover flag. Enter and
 * leave events set the flag and reapply the images and the label style, while paintEvent takes the
 * background from the same flag. A resize places the children again and renders the arrow anew,
 * because its size follows the row's height. A mouse press is passed to the delegate.
 */
#include "organizations/screens/AdminPanelView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "organizations/screens/OrganizationImages.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

constexpr int kAdminImageLeading = 14;
constexpr int kAdminImageSide = 18;
constexpr int kArrowTrailing = 7;
constexpr int kAdminLabelGap = 5;
constexpr int kAdminLabelHeight = 16;

QLabel* makeAdminPanelImage(QWidget* parent, const QString& name) {
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setAccessibleName(name);
    return view;
}

}  // namespace

AdminPanelView::AdminPanelView(QWidget* parent)
    : QWidget(parent),
      m_adminImageView(makeAdminPanelImage(this, QStringLiteral("adminImage"))),
      m_adminLabel(new uikit::LockerLabel(this)),
      m_arrowImageView(makeAdminPanelImage(this, QStringLiteral("arrowImage"))) {
    // The strings have to be registered before the lookups below.
    loadOrganizationScreenResources();
    setObjectName(QStringLiteral("adminPanel"));
    setAccessibleName(uikit::localizedString(QStringLiteral("left_sidebar_admin_panel_label")));
    m_adminLabel->setObjectName(QStringLiteral("adminPanelLabel"));
    // The text can be neither selected nor activated, as the whole row acts as one button.
    m_adminLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    setCursor(Qt::PointingHandCursor);
    applyAppearance();
    placeSubviews();
}

QColor AdminPanelView::backgroundColor() const {
    return m_isMouseOnHover ? QColor(0x2E, 0x31, 0x35) : QColor(0x23, 0x26, 0x2A);
}

QString AdminPanelView::adminImageName() const {
    return m_isMouseOnHover ? QStringLiteral("admin_white") : QStringLiteral("admin_gray");
}

QString AdminPanelView::arrowImageName() const {
    return m_isMouseOnHover ? QStringLiteral("arrow_white") : QStringLiteral("arrow_gray");
}

// The image names, label style and background all read m_isMouseOnHover, so callers change the
// flag before they call this.
void AdminPanelView::applyAppearance() {
    const qreal ratio = devicePixelRatioF();
    m_adminImageView->setPixmap(
        organizationImage(adminImageName(), QSize(kAdminImageSide, kAdminImageSide), ratio));
    // The arrow is a square as tall as the row; the lower bound keeps the requested picture at one
    // pixel or more while the height is still zero.
    const int arrowSide = qMax(1, height());
    m_arrowImageView->setPixmap(
        organizationImage(arrowImageName(), QSize(arrowSide, arrowSide), ratio));
    m_adminLabel->configure(
        uikit::localizedString(QStringLiteral("left_sidebar_admin_panel_label")),
        m_isMouseOnHover ? uikit::LockerLabelDTO::medium12Lavender()
                         : uikit::LockerLabelDTO::medium12White());
    // The background is painted by this widget and not by its children, so new pixmaps alone would
    // leave the old colour behind them.
    update();
}

// For a row of 200 × 40 the icon sits at x 14, y 11, and the arrow at x 200 - 7 - 40 = 153. The
// label then runs from 14 + 18 + 5 = 37 to 153 - 5 = 148, so it is 111 wide, at y 12.
void AdminPanelView::placeSubviews() {
    const int side = height();
    m_adminImageView->setGeometry(kAdminImageLeading, (height() - kAdminImageSide) / 2,
                                  kAdminImageSide, kAdminImageSide);
    m_arrowImageView->setGeometry(width() - kArrowTrailing - side, 0, side, side);
    // QRect::right() is the last column inside the rectangle, hence the added 1.
    const int labelLeft = m_adminImageView->geometry().right() + 1 + kAdminLabelGap;
    const int labelRight = m_arrowImageView->x() - kAdminLabelGap;
    // In a row too narrow for all three parts the label shrinks to zero width instead of getting a
    // negative one.
    m_adminLabel->setGeometry(labelLeft, (height() - kAdminLabelHeight) / 2,
                              qMax(0, labelRight - labelLeft), kAdminLabelHeight);
}

void AdminPanelView::enterEvent(QEvent* event) {
    m_isMouseOnHover = true;
    applyAppearance();
    QWidget::enterEvent(event);
}

void AdminPanelView::leaveEvent(QEvent* event) {
    m_isMouseOnHover = false;
    applyAppearance();
    QWidget::leaveEvent(event);
}

// Acts on the press, not the release, and for any mouse button. The event is accepted even without
// a delegate, so it does not go on to the parent widget.
void AdminPanelView::mousePressEvent(QMouseEvent* event) {
    if (auto* target = adminPanelViewDelegate.get()) {
        target->didClickAdminPanel();
    }
    event->accept();
}

void AdminPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

void AdminPanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSubviews();
    applyAppearance();
}

}  // namespace cofferix
