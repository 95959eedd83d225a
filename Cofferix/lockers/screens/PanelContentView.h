#pragma once

#include <QBoxLayout>
#include <QWidget>

namespace cofferix {

// The one content view a part of the read-only error panel shows, filling the part and resizing
// with it, with its own box layout (no margins).
struct PanelContentView {
    QWidget* view = nullptr;
    QBoxLayout* layout = nullptr;
};

// `opaque`: the content paints the panel's background, #23262A.
PanelContentView addPanelContentView(QWidget* owner, QBoxLayout::Direction direction, bool opaque);

}  // namespace cofferix
