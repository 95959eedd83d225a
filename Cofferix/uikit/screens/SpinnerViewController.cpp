#include "uikit/screens/SpinnerViewController.h"

#include <QGridLayout>
#include <QPainter>

#include "uikit/progress/SpinnerIndicator.h"
#include "uikit/screens/ScreenBackground.h"

namespace uikit {

SpinnerViewController::SpinnerViewController(QWidget* parent)
    : QWidget(parent), m_spinner(new SpinnerIndicator(this)) {
    setObjectName(QStringLiteral("SpinnerViewController"));
    m_spinner->setObjectName(QStringLiteral("spinner"));
    auto* centre = new QGridLayout(this);
    centre->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    m_spinner->startAnimation();
}

void SpinnerViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintScreenBackground(painter, rect());
}

}  // namespace uikit
