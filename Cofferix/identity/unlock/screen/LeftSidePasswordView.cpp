/*
 * Builds the panel beside the password fields: a painted gradient fills the widget and the lock
 * image sits in its middle. The outer layout has no margins, so the gradient reaches the edges;
 * the inner one lies on the gradient view.
 */
#include "identity/unlock/screen/LeftSidePasswordView.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "uikit/style/Gradients.h"

namespace cofferix {
namespace {

// The dark backdrop behind the artwork.
class GradientView final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient is computed from the current rectangle at each paint, so it follows a resize.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF area(rect());
        painter.fillRect(
            area, uikit::Gradients::layerGradient(area, {QColor(24, 25, 29), QColor(38, 41, 46)}));
    }
};

}  // namespace

LeftSidePasswordView::LeftSidePasswordView(QWidget* parent)
    : QWidget(parent), m_gradientView(new GradientView(this)), m_outerImageView(new QLabel) {
    setObjectName(QStringLiteral("leftSidePasswordView"));
    m_gradientView->setObjectName(QStringLiteral("gradientView"));
    m_outerImageView->setObjectName(QStringLiteral("outerImageView"));
    m_outerImageView->setPixmap(
        QIcon(QStringLiteral(":/cofferix/unlock/images/lock.svg")).pixmap(QSize(220, 220)));
    m_outerImageView->setFixedSize(220, 220);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_gradientView);
    auto* inner = new QVBoxLayout(m_gradientView);
    inner->addStretch();
    // The label was created without a parent; adding it here makes the gradient view its owner.
    inner->addWidget(m_outerImageView, 0, Qt::AlignCenter);
    inner->addStretch();
}

}  // namespace cofferix
