/*
 * Lays out two buttons made by the caller and passes their clicks on to a delegate. Each click
 * runs the matching public method, so calling that method directly has the same effect as a click.
 * The delegate is looked up anew at every press, so it can be set, changed or gone at any time.
 */
#include "uikit/navigation/NavigationView.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace uikit {

NavigationView::NavigationView(QAbstractButton* backButton, QAbstractButton* forwardButton,
                               NavigationViewLocation location, QWidget* parent)
    : QWidget(parent),
      m_backButton(backButton),
      m_forwardButton(forwardButton),
      m_location(location) {
    setObjectName(QStringLiteral("navigationView"));
    const int width = location == NavigationViewLocation::toolbar ? widthConstantInToolbar
                                                                  : widthConstantInOtherPlaces;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(offsetConstant);
    for (QAbstractButton* button : {m_backButton, m_forwardButton}) {
        // Reparenting is what hands the buttons to this view, which deletes them with itself.
        button->setParent(this);
        button->setFixedWidth(width);
        // The width is fixed above; the height follows the view.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    // Takes up the spare width, so the buttons stay together at the leading edge.
    layout->addStretch(1);
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { backButtonPressed(); });
    connect(m_forwardButton, &QAbstractButton::clicked, this, [this] { forwardButtonPressed(); });
}

void NavigationView::backButtonPressed() {
    if (NavigationViewDelegate* delegate = m_delegate.get()) {
        delegate->didPressBackButton();
    }
}

void NavigationView::forwardButtonPressed() {
    if (NavigationViewDelegate* delegate = m_delegate.get()) {
        delegate->didPressForwardButton();
    }
}

}  // namespace uikit
