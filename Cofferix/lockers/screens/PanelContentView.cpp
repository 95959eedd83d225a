/*
 * Fills an owner widget with one child view and returns that view with its own layout, ready for
 * the caller's controls.
 */
#include "lockers/screens/PanelContentView.h"

#include "uikit/style/Palette.h"

namespace cofferix {

// The owner must not have a layout yet, as Qt refuses a second one. Qt's parenting owns both
// results.
PanelContentView addPanelContentView(QWidget* owner, QBoxLayout::Direction direction, bool opaque) {
    auto* view = new QWidget(owner);
    view->setObjectName(QStringLiteral("contentView"));
    if (opaque) {
        view->setAutoFillBackground(true);
        QPalette colours = view->palette();
        colours.setColor(QPalette::Window, uikit::Palette::panelBackground());
        view->setPalette(colours);
    }
    auto* outer = new QBoxLayout(QBoxLayout::TopToBottom, owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(view);
    auto* inner = new QBoxLayout(direction, view);
    inner->setContentsMargins(0, 0, 0, 0);
    return {view, inner};
}

}  // namespace cofferix
