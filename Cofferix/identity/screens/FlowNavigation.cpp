/*
 * Builds the arrow bar and layout of a flow, and replaces one step screen by the next. A step that
 * is a FlowStepScreen gets willDisappear() before it is taken out, so its model is released
 * without waiting for the deferred deletion.
 */
#include "identity/screens/FlowNavigation.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "identity/screens/ScreenCollaborators.h"
#include "uikit/navigation/NavigationView.h"

namespace cofferix {

namespace {

QPushButton* navigationButton(const QString& objectName, QStyle::StandardPixmap icon) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setIcon(button->style()->standardIcon(icon));
    button->setEnabled(false);
    return button;
}

}  // namespace

uikit::NavigationView* makeFlowNavigationView() {
    return new uikit::NavigationView(
        navigationButton(QStringLiteral("toolbarBack"), QStyle::SP_ArrowBack),
        navigationButton(QStringLiteral("toolbarForward"), QStyle::SP_ArrowForward),
        uikit::NavigationViewLocation::other);
}

void layOutFlow(QWidget& flow, QWidget& navigationView, uikit::NavigationView& arrows,
                QWidget& contentView) {
    // The margins take 4 above and 4 below, which leaves the arrows 28 - 8 = 20 pixels of height.
    navigationView.setFixedHeight(28);
    auto* navigation = new QHBoxLayout(&navigationView);
    navigation->setContentsMargins(12, 4, 12, 4);
    navigation->addWidget(&arrows);
    auto* content = new QVBoxLayout(&contentView);
    content->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(&flow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&navigationView);
    layout->addWidget(&contentView, 1);
}

// `container` must already have a layout, and `screen` must not be the current one, which is
// scheduled for deletion here. On the first step `current` is null and only the adding half runs.
void swapStepScreen(QWidget& container, QPointer<QWidget>& current, QWidget* screen) {
    if (QWidget* old = current.data()) {
        if (auto* step = dynamic_cast<FlowStepScreen*>(old)) {
            step->willDisappear();
        }
        container.layout()->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    current = screen;
    // Adding to the layout also makes `container` the parent of `screen`.
    container.layout()->addWidget(screen);
    screen->show();
}

}  // namespace cofferix
