#pragma once

#include <QPointer>

class QWidget;

namespace uikit {
class NavigationView;
}

namespace cofferix {

// The back and forward arrows of the identity flows ("toolbarBack", "toolbarForward"), flat and
// disabled until their flow enables them.
uikit::NavigationView* makeFlowNavigationView();

// The flow's layout: the arrows in a bar over the content, which takes the rest.
void layOutFlow(QWidget& flow, QWidget& navigationView, uikit::NavigationView& arrows,
                QWidget& contentView);

// Puts `screen` into `container`'s layout in place of `current`, which leaves its model at once
// (it may be the caller: its own button moved the step) and is deleted once the event loop is
// back, so exactly one screen exists.
void swapStepScreen(QWidget& container, QPointer<QWidget>& current, QWidget* screen);

}  // namespace cofferix
